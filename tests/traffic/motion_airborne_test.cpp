/*
 * Tests how an aircraft in the air turns its samples into motion and into commands for the
 * simulator. stepSamples and airborneStep work out rates per tick from the queued samples, and
 * moveOneTick applies them, also running the climb after take-off and the flare. The configure
 * methods choose flaps, throttle, gear and lights from height and vertical speed. Pitch and bank
 * are in radians, with nose up negative, and a vertical rate in feet per tick is the vertical
 * speed in feet per minute divided by 6000.
 */
#include "core/geometry.h"
#include "motion_recorder.h"
#include "traffic/airborne_motion.h"
#include "traffic/live_aircraft.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace apx {
namespace {

using test::liveAircraftOf;
using test::MotionRecorder;
using test::sampleAt;

// Radians per degree: multiplying by it gives radians, and dividing by it gives degrees.
constexpr double deg = 0.017453292519943295;

// The context refers to the recorder, so the recorder must be declared first. Its calls are kept
// as text, in which count looks for exact matches.
struct Airborne : ::testing::Test {
    MotionRecorder recorder;
    MotionContext context{recorder};

    // An aircraft in the air flying north from sample to sample.
    LiveAircraft cruising(double altitude, double heightAboveGround, int32_t category = Large)
    {
        LiveAircraft aircraft = liveAircraftOf(category, sampleAt({52.0, 4.0}, 0, 250, altitude));
        aircraft.samples.push_back(sampleAt({52.05, 4.0}, 3000, 250, altitude));
        aircraft.heightAboveGround = heightAboveGround;
        aircraft.movementState = MovementState::Airborne;
        return aircraft;
    }

    // Queues one more sample 0.05 degrees farther north, then sets the clock to the front sample
    // so that it is due when the queue is stepped. The altitude belongs to the new last sample, so
    // the aircraft meets it later than this step.
    void stepTo(LiveAircraft& aircraft, double altitude, int32_t playTick)
    {
        const LatLon last = aircraft.samples.back().position;
        aircraft.samples.push_back(sampleAt({last.lat + 0.05, last.lon}, playTick, 250, altitude));
        context.tick = aircraft.samples.front().playTick;
        aircraft.stepSamples(context);
    }

    size_t count(const std::string& call) const
    {
        return static_cast<size_t>(std::count(recorder.calls.begin(), recorder.calls.end(), call));
    }
};

TEST_F(Airborne, LightsChangeOnlyWhenTheAircraftCrossesTenThousandFeet)
{
    LiveAircraft aircraft = cruising(9999, 9000);
    context.tick = 0;
    aircraft.stepSamples(context);
    stepTo(aircraft, 9999, 6000);
    // Two steps below ten thousand feet have sent the command once; sending it on each step would
    // give a count of two.
    EXPECT_EQ(count("lights 1111111"), 1u);
    aircraft.samples.back().altitude = 10000;
    stepTo(aircraft, 10000, 9000);
    stepTo(aircraft, 10500, 12000);
    EXPECT_EQ(count("lights 1100001"), 1u);
    EXPECT_EQ(count("lights 1111111"), 1u);
    EXPECT_EQ(count("throttle 3"), 1u);
    EXPECT_EQ(count("flaps 0"), 1u);
    EXPECT_TRUE(aircraft.highLightsSet);
    EXPECT_FALSE(aircraft.lowLightsSet);
}

TEST_F(Airborne, PitchFollowsTheVerticalSpeedWithinTheCategoryRate)
{
    // The pitch is -3 degrees less 2.2 for each 600 ft/min of climb: 1200 gives -3 - 4.4 = -7.4.
    // The climb part stops at 8.8. In a descent the pitch rises instead: -1000 enters as 500,
    // giving about -1.17, and -9000 enters as 1500, giving 2.5.
    EXPECT_NEAR(gf_pitchForVerticalSpeed(1200) / deg, -7.4, 1e-9);
    EXPECT_NEAR(gf_pitchForVerticalSpeed(5000) / deg, -3 - 8.8, 1e-9);
    EXPECT_NEAR(gf_pitchForVerticalSpeed(-1000) / deg, -3 + 500.0 / 600 * 2.2, 1e-9);
    EXPECT_NEAR(gf_pitchForVerticalSpeed(-9000) / deg, -3 + 1500.0 / 600 * 2.2, 1e-9);

    LiveAircraft aircraft = cruising(5000, 5000);
    aircraft.samples[1].verticalSpeed = 1200;
    // Only 100 ticks remain to reach the climbing pitch, which calls for a faster change than the
    // category allows, so the rate ends at its limit. It is negative because the nose goes up.
    aircraft.samples[1].playTick = 100;
    context.tick = 0;
    aircraft.airborneStep(context);
    EXPECT_NEAR(aircraft.pitchRate, -gf_categoryPerformance(Large).pitchRateLimit, 1e-12);
}

TEST_F(Airborne, LowAboveTheGroundAndNotOnApproachTheAircraftKeepsClimbing)
{
    LiveAircraft low = cruising(800, 800);
    low.altitude = 800;
    // The next sample lies 100 ft lower, yet the rate becomes a climb of 0.2 ft per tick, or 1200
    // ft/min, so that low data does not pull the aircraft into the ground.
    low.samples[1].altitude = 700;
    context.tick = 0;
    low.stepSamples(context);
    EXPECT_DOUBLE_EQ(low.verticalRate, 0.2);

    LiveAircraft high = cruising(5000, 5000);
    // The data asks for about 1.33 ft per tick.
    high.samples[1].altitude = 9000; // 4000 ft in 3000 ticks is above the maximum
    high.stepSamples(context);
    EXPECT_DOUBLE_EQ(high.verticalRate, high.maxClimbRate);
}

TEST_F(Airborne, TheBankIsAgainstTheTurnAndWithinItsLimits)
{
    LiveAircraft aircraft = liveAircraftOf(Heavy, sampleAt({52.0, 4.0}, 0, 250, 5000));
    aircraft.setBankFromTurn(1.0, 100);
    EXPECT_DOUBLE_EQ(aircraft.bankRate, -gf_categoryPerformance(Heavy).bankRateLimit);
    // The bank already stands at 20 degrees against the turn, so the same turn adds no more.
    aircraft.bank = -20 * deg;
    aircraft.setBankFromTurn(1.0, 100);
    EXPECT_DOUBLE_EQ(aircraft.bankRate, 0.0);
    aircraft.bank = 0.0;
    // A small turn stays below the limit: 0.001 spread over 100 ticks gives 0.00001 per tick, with
    // the sign opposite to the turn.
    aircraft.setBankFromTurn(-0.001, 100);
    EXPECT_NEAR(aircraft.bankRate, 0.001 / 100, 1e-15);
}

TEST_F(Airborne, AfterRotationTheClimbRateIsReachedInSteps)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt({52.0, 4.0}, 0, 160, 0));
    aircraft.movementState = MovementState::TookOff;
    aircraft.rotationCountdown = 1;
    aircraft.pitch = aircraft.climbPitch;
    aircraft.verticalRate = 1.0;
    aircraft.heightAboveGround = 100;
    std::vector<double> climbs;
    // 305 ticks cover the first one without climb, the steps of 0.1, 0.2 and 0.5 ft, and five
    // ticks at the full rate of 1.0.
    for (int i = 0; i < 305; ++i) {
        const double before = aircraft.altitude;
        aircraft.moveOneTick(context);
        climbs.push_back(aircraft.altitude - before);
    }
    EXPECT_DOUBLE_EQ(climbs[0], 0.0);
    for (int i = 1; i <= 99; ++i)
        ASSERT_NEAR(climbs[i], 0.1, 1e-9) << i;
    for (int i = 100; i <= 199; ++i)
        ASSERT_NEAR(climbs[i], 0.2, 1e-9) << i;
    for (int i = 200; i <= 299; ++i)
        ASSERT_NEAR(climbs[i], 0.5, 1e-9) << i;
    EXPECT_NEAR(climbs[300], 1.0, 1e-9);
    EXPECT_NEAR(climbs[304], 1.0, 1e-9);
    EXPECT_EQ(count("gear up"), 1u);
    EXPECT_EQ(aircraft.movementState, MovementState::TookOff) << "below 800 ft above the ground";

    // Reaching 800 ft above the ground ends the take-off phase. The countdown stays at 1 and does
    // not run on to zero.
    aircraft.heightAboveGround = 800;
    aircraft.moveOneTick(context);
    EXPECT_EQ(aircraft.movementState, MovementState::Airborne);
    EXPECT_EQ(aircraft.previousMovementState, MovementState::TookOff);
    EXPECT_EQ(aircraft.rotationCountdown, 1);
    EXPECT_TRUE(recorder.called("throttle 3"));
}

TEST_F(Airborne, WhileRotatingThePitchRisesToTheRotationPitchAndTheAircraftLeavesTheGround)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt({52.0, 4.0}, 0, 160, 0));
    aircraft.movementState = MovementState::TookOff;
    aircraft.rotationCountdown = 3;
    aircraft.pitch = 0.0;
    // At half the rotation pitch per tick the target is reached in two ticks, within the countdown
    // of 3. The altitude must not change while the aircraft rotates.
    aircraft.pitchRate = aircraft.rotationPitch / 2;
    aircraft.onGround = true;
    aircraft.moveOneTick(context);
    EXPECT_FALSE(aircraft.onGround);
    aircraft.moveOneTick(context);
    EXPECT_DOUBLE_EQ(aircraft.pitch, aircraft.rotationPitch);
    EXPECT_DOUBLE_EQ(aircraft.altitude, 0.0);
}

TEST_F(Airborne, TheFlareRunsItsStagesByHeightAboveTheGround)
{
    // The airport elevation of 100 ft turns altitude 150 into 50 ft above the airport, where no
    // flare stage begins, and 139 into 39 ft, where the first one does.
    context.parkAirport = ParkAirportView{{52.0, 4.0}, 100.0, true, {}};
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt({52.0, 4.0}, 0, 140, 150));
    aircraft.approach = true;
    aircraft.onGround = false;
    aircraft.staticCgHeight = 10;
    aircraft.altitude = 150;
    aircraft.heightAboveGround = 60;
    aircraft.moveOneTick(context);
    EXPECT_EQ(aircraft.flareStage, 0) << "50 ft above the airport";
    EXPECT_DOUBLE_EQ(aircraft.heightAboveAirport, 50);

    aircraft.altitude = 139;
    aircraft.moveOneTick(context);
    EXPECT_EQ(aircraft.flareStage, 1);
    EXPECT_DOUBLE_EQ(aircraft.verticalRate, -0.1);
    EXPECT_EQ(aircraft.samples.front().verticalSpeed, -601);
    EXPECT_TRUE(recorder.called("fast scan"));

    struct Stage {
        double heightAboveGround;
        int32_t stage;
        double rate;
        double verticalSpeed;
    };
    // Later stages follow the height above the ground: 31 ft is still stage 1, while 30, 20 and 13
    // ft give stages 2, 3 and 4. Each rate matches its vertical speed over 6000, as in -450 / 6000
    // = -0.075; stage 1 stores -601 beside -0.1.
    for (const Stage& s : {Stage{31, 1, -0.1, -601}, Stage{30, 2, -0.075, -450}, Stage{20, 3, -0.05, -300},
                           Stage{13, 4, -0.025, -150}}) {
        aircraft.heightAboveGround = s.heightAboveGround;
        aircraft.moveOneTick(context);
        EXPECT_EQ(aircraft.flareStage, s.stage);
        EXPECT_DOUBLE_EQ(aircraft.verticalRate, s.rate);
        EXPECT_EQ(aircraft.samples.front().verticalSpeed, s.verticalSpeed);
        // Nose up is negative, so the flare may raise the nose to flarePitch but no further.
        EXPECT_GE(aircraft.pitch, flarePitch);
    }
    EXPECT_TRUE(recorder.called("throttle 0"));
    EXPECT_FALSE(aircraft.airportElevation);
}

TEST_F(Airborne, TheApproachBeginsWhenDescendingNearTheParkAirport)
{
    context.parkAirport = ParkAirportView{{52.1, 4.0}, 0.0, true, {}};
    for (int32_t category : {Large, Rotorcraft}) {
        // Calls of the previous category must go, since the throttle and flaps checks also expect
        // some calls to be absent.
        recorder.calls.clear();
        LiveAircraft aircraft = cruising(2000, 1500, category);
        aircraft.samples[0].verticalSpeed = -700;
        // A stand chosen earlier is given up when the approach begins, so number and position must
        // both come back as zero.
        aircraft.standNumber = 4;
        aircraft.standPosition = {1, 1};
        aircraft.configureApproach(context);
        EXPECT_TRUE(aircraft.approach);
        EXPECT_EQ(aircraft.standNumber, 0u);
        EXPECT_EQ(aircraft.standPosition.lat, 0.0);
        EXPECT_EQ(aircraft.earlyWindow, 3000);
        EXPECT_EQ(aircraft.lateWindow, 3000);
        EXPECT_TRUE(recorder.called("twin check"));
        EXPECT_TRUE(recorder.called("cabin 0"));
        EXPECT_EQ(recorder.called("throttle 1"), category == Large);
        EXPECT_EQ(recorder.called("throttle 4"), category == Rotorcraft);
        EXPECT_EQ(recorder.called("flaps 3"), category == Large);
    }

    // A climb on approach is a go-around.
    LiveAircraft aircraft = cruising(2000, 1500);
    aircraft.approach = true;
    aircraft.flareStage = 2;
    aircraft.samples[0].verticalSpeed = 800;
    aircraft.configureApproach(context);
    EXPECT_FALSE(aircraft.approach);
    EXPECT_TRUE(aircraft.climbConfigured);
    EXPECT_EQ(aircraft.flareStage, 0);
    EXPECT_TRUE(recorder.called("gear up"));
}

TEST_F(Airborne, EnRouteFlapsAndThrottleFollowHeightAndVerticalSpeed)
{
    struct Case {
        double heightAboveGround;
        double verticalSpeed;
        int32_t flapsBefore, throttleBefore;
        int32_t flapsAfter, throttleAfter;
    };
    // Flaps go out one step per call: at 1500 ft index 0 becomes 1 and index 1 becomes 2. At 2500
    // ft they go from 2 to 0 at once. A climb at 1500 ft leaves them in, and a descent lowers the
    // throttle index to 2.
    for (const Case& c : {Case{2500, 0, 2, 3, 0, 3}, Case{2200, 0, 0, 3, 1, 3}, Case{2200, 0, 1, 3, 1, 3},
                          Case{1500, 0, 1, 3, 2, 3}, Case{1500, 500, 0, 4, 0, 3}, Case{1500, -300, 0, 3, 1, 2}}) {
        SCOPED_TRACE(c.heightAboveGround);
        LiveAircraft aircraft = cruising(3000, c.heightAboveGround);
        aircraft.samples[0].verticalSpeed = c.verticalSpeed;
        aircraft.flapsIndex = c.flapsBefore;
        aircraft.throttleIndex = c.throttleBefore;
        aircraft.approach = aircraft.takingOff = true;
        aircraft.configureEnRoute(context);
        EXPECT_EQ(aircraft.flapsIndex, c.flapsAfter);
        EXPECT_EQ(aircraft.throttleIndex, c.throttleAfter);
        EXPECT_FALSE(aircraft.approach || aircraft.takingOff);
    }
}

TEST_F(Airborne, TouchdownInTheDataSetsTheDescentFromTheQnh)
{
    struct Case {
        double qnh;
        double heightAboveGround;
        double verticalSpeed;
    };
    // At 500 ft with a QNH of 1020 the descent is the -700 of the data less 42. At 80 ft, or with
    // 1013.5, the result does not depend on that -700.
    for (const Case& c : {Case{1020, 500, -700 - 42}, Case{1020, 80, -600}, Case{1013.5, 500, -601}}) {
        SCOPED_TRACE(c.qnh);
        context.qnh = c.qnh;
        LiveAircraft aircraft = cruising(600, c.heightAboveGround);
        aircraft.samples[0].verticalSpeed = -700;
        aircraft.samples[1].verticalSpeed = -700;
        // The first sample is airborne and the second is not, which is how touchdown shows in the
        // data.
        aircraft.samples[1].airborne = false;
        context.tick = 0;
        aircraft.stepSamples(context);
        EXPECT_DOUBLE_EQ(aircraft.verticalSpeed, c.verticalSpeed);
        EXPECT_DOUBLE_EQ(aircraft.verticalRate, c.verticalSpeed / 6000);
        EXPECT_TRUE(recorder.called("gear down"));
    }
}

TEST_F(Airborne, OneTickAppliesTheIncrementsAndKeepsHeadingAndLongitudeInRange)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt({52.0, 179.9999}, 0, 250, 5000));
    // Both values pass their limit in this tick. The heading goes 0.001 beyond a full circle and
    // wraps to 0.001, and longitude 180.0001 becomes -179.9999.
    aircraft.heading = twoPi - 0.001;
    aircraft.headingRate = 0.002;
    aircraft.lonStep = 0.0002;
    aircraft.verticalRate = 0.5;
    aircraft.pitchRate = -0.001;
    aircraft.moveOneTick(context);
    EXPECT_NEAR(aircraft.heading, 0.001, 1e-12);
    EXPECT_NEAR(aircraft.position.lon, -179.9999, 1e-9);
    EXPECT_DOUBLE_EQ(aircraft.altitude, 5000.5);
    EXPECT_DOUBLE_EQ(aircraft.pitch, -0.001);
}

} // namespace
} // namespace apx
