/*
 * Takes a live aircraft through its time on the ground, from push back or pull out over the
 * take-off run, rotation and landing roll to parking at a stand. The services class records each
 * event by name and, for the ground events, hands it back to the aircraft together with the shared
 * motion context, so a test can check both the calls and the resulting state. Some tests call one
 * event directly, others let runUntil play the samples tick by tick. The context pointer has to be
 * set before the first event, which the fixture's SetUp does. Times are in ticks of a hundredth of
 * a second.
 */
#include "core/geometry.h"
#include "motion_recorder.h"
#include "traffic/ground_curve.h"
#include "traffic/live_aircraft.h"
#include "traffic/sample_following.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace apx {
namespace {

using test::liveAircraftOf;
using test::MotionRecorder;
using test::offsetMetres;
using test::sampleAt;

constexpr LatLon origin{52.0, 4.0};
constexpr double deg = 0.017453292519943295;
using Calls = std::vector<std::string>;

// The recorder with the ground events run for real, as the traffic tick's services do.
class GroundEventServices : public MotionRecorder {
public:
    // Points to the fixture's context and is not owned. The overrides below dereference it
    // unchecked, so it must be set before an aircraft is stepped.
    MotionContext* context = nullptr;

    void pullOut(LiveAircraft& aircraft) override
    {
        // Recording comes first, so the event's name stands in the list ahead of the calls it
        // causes, as in "pull out", "lights 1101010".
        MotionRecorder::pullOut(aircraft);
        aircraft.pullOut(*context);
    }
    void pushBack(LiveAircraft& aircraft) override
    {
        MotionRecorder::pushBack(aircraft);
        aircraft.pushBack(*context);
    }
    // Not recorded: it runs at every moving ground sample.
    void groundSpeedStep(LiveAircraft& aircraft) override { aircraft.groundSpeedStep(*context); }
    void takeOffConfiguration(LiveAircraft& aircraft) override
    {
        MotionRecorder::takeOffConfiguration(aircraft);
        aircraft.takeOffConfiguration(*context);
    }
    void checkStandArrival(LiveAircraft& aircraft) override
    {
        // Recorded as "stand arrival", the name that the stand tests wait for and search the list
        // by.
        MotionRecorder::checkStandArrival(aircraft);
        aircraft.arriveAtStand(*context);
    }
};

double metresBetween(LatLon a, LatLon b) { return gf_distanceNm(a, b) * test::metresPerNm; }

// Degrees of a heading in radians, in [0, 360).
double headingDegrees(double radians) { return std::fmod(radians / deg + 360.0, 360.0); }

struct GroundEvents : ::testing::Test {
    GroundEventServices services;
    // Has to stay below services: members are built in the order of declaration, and this one is
    // built from services.
    MotionContext context{services};

    void SetUp() override
    {
        // Closes the circle: the context reaches the services, and the services need the context
        // to run the events.
        services.context = &context;
        context.tick = 1000;
    }

    // Parked at stand 5 at the origin, facing the stand heading, about to leave toward a sample
    // 100 m away in the given direction.
    LiveAircraft leavingStand(double standDegrees, double leaveDegrees)
    {
        // The parked sample is due at tick 1000, where SetUp puts the clock, so the first
        // stepSamples call already handles the departure.
        PositionSample parked = sampleAt(origin, 1000, 0);
        parked.stationary = true;
        LiveAircraft aircraft = liveAircraftOf(Large, parked);
        aircraft.heading = aircraft.standHeading = standDegrees * deg;
        aircraft.standPosition = origin;
        aircraft.standNumber = 5;
        aircraft.movementState = MovementState::AtStand;
        aircraft.leaveStand = true;
        const double d = leaveDegrees * deg;
        // The offsets are metres north and east, hence cosine first: 180 degrees gives 100 m
        // south. Whether the aircraft is pushed or pulls out depends on this direction compared
        // with the stand heading.
        aircraft.samples.push_back(sampleAt(offsetMetres(origin, 100 * std::cos(d), 100 * std::sin(d)), 7000, 8));
        return aircraft;
    }

    // The traffic tick's two motion calls, tick by tick, until done() holds or the last tick.
    bool runUntil(LiveAircraft& aircraft, int32_t lastTick, const std::function<bool()>& done)
    {
        // The clock lives in the context and goes on from where it stands, so a test that needs a
        // fresh start must reset it. When done() holds, the tick is left at the moment it
        // happened.
        for (; context.tick <= lastTick; ++context.tick) {
            // An aircraft that has left the simulator or run out of samples can't reach the goal
            // any more, so the run fails at once.
            if (aircraft.objectState != ObjectState::InSimulator || aircraft.samples.empty())
                return false;
            // Samples are stepped before the motion, so the aircraft moves along the new leg in
            // the same tick in which the old one ends.
            if (context.tick >= aircraft.samples.front().playTick)
                aircraft.stepSamples(context);
            // Asked between the step and the motion, so a test sees the state just as the event
            // left it.
            if (done())
                return true;
            // The list is checked again because stepSamples has run since the first check. An
            // aircraft whose front sample is stationary is not moved.
            if (!aircraft.samples.empty() && !aircraft.samples.front().stationary)
                aircraft.moveOneTick(context);
        }
        return false;
    }
};

TEST_F(GroundEvents, PushBackGoesStraightBackThenTurnsItsTailToTheChosenSideAndStartsTheEngines)
{
    struct Case {
        bool otherSide;
        // The tail goes to this side and the nose ends up pointing the other way: a push that ends
        // to the east (90) leaves the aircraft facing west (270).
        double sideBearing; // of the turn's end from the straight push's end, stand facing north
        double finalHeading;
    };
    for (const Case& c : {Case{false, 90, 270}, Case{true, 270, 90}}) {
        SCOPED_TRACE(c.otherSide);
        services.calls.clear();
        context.tick = 1000;
        // The next sample lies due south of an aircraft facing north, that is straight behind it,
        // which calls for a push back.
        LiveAircraft aircraft = leavingStand(0, 180);
        aircraft.pushBackAltSideValid = true;
        aircraft.pushBackAltSide = c.otherSide;

        aircraft.stepSamples(context);
        ASSERT_EQ(aircraft.movementState, MovementState::PushingBack);
        EXPECT_TRUE(services.called("push back"));
        EXPECT_TRUE(services.called("lights 1101010"));
        EXPECT_FALSE(services.called("event 221 0")) << "the engines start after the push";
        EXPECT_DOUBLE_EQ(aircraft.airspeed, -4.0) << "pushed at the taxi speed of its category";
        // The middle of the straight push, its end 2.5 stand radii (20 m) behind, the default end.
        ASSERT_EQ(aircraft.samples.size(), 3u);
        // Copied, because the list changes while the samples are played and the checks after the
        // run still need this point.
        const LatLon straightEnd = aircraft.samples[1].position;
        EXPECT_NEAR(metresBetween(origin, aircraft.samples[0].position), 25.0, 0.05);
        EXPECT_NEAR(metresBetween(origin, straightEnd), 50.0, 0.05);
        EXPECT_NEAR(headingDegrees(gf_initialBearing(origin, straightEnd)), 180.0, 0.01);
        // 4 knots is 2.058 m/s, so 50 m take 24.30 s, which is 2430 ticks.
        EXPECT_EQ(aircraft.samples[1].playTick, 1000 + 2430) << "50 m at 4 knots";
        const PositionSample& defaultEnd = aircraft.samples[2];
        // The turn moves the aircraft half a wingspan sideways. Both possible ends are worked out
        // at the start: east as the third sample, west kept apart in pushBackOtherSide.
        EXPECT_NEAR(metresBetween(straightEnd, defaultEnd.position), aircraft.halfSpan * test::metresPerNm, 0.05);
        EXPECT_NEAR(headingDegrees(gf_initialBearing(straightEnd, defaultEnd.position)), 90.0, 0.01);
        EXPECT_NEAR(headingDegrees(gf_initialBearing(straightEnd, aircraft.pushBackOtherSide.position)), 270.0, 0.01);
        // Both ends share one time, so choosing the other side doesn't change how long the turn
        // takes.
        EXPECT_EQ(aircraft.pushBackOtherSide.playTick, defaultEnd.playTick);

        // Taken by value before the run, since defaultEnd refers into the sample list.
        const LatLon chosenEnd = c.otherSide ? aircraft.pushBackOtherSide.position : defaultEnd.position;
        ASSERT_TRUE(runUntil(aircraft, 20000, [&] { return aircraft.movementState == MovementState::PushedBack; }));
        EXPECT_LT(metresBetween(aircraft.position, chosenEnd), 1.0);
        EXPECT_NEAR(headingDegrees(gf_initialBearing(straightEnd, chosenEnd)), c.sideBearing, 0.01);
        // The heading is only near the quarter turn when the push ends, hence the wide tolerance
        // of 3 degrees.
        EXPECT_NEAR(headingDegrees(aircraft.heading), c.finalHeading, 3.0) << "a quarter turn";
        EXPECT_TRUE(services.called("event 221 0"));
        EXPECT_EQ(aircraft.throttleIndex, 0);
        EXPECT_EQ(aircraft.flapsIndex, 1);
    }
}

TEST_F(GroundEvents, PushBackWithoutItsStandStaysAtTheStand)
{
    // Without a stand radius the length of the push can't be worked out, so the event must leave
    // state and samples as they were.
    services.standRadiusNm.reset();
    LiveAircraft aircraft = leavingStand(0, 180);
    // Called on the aircraft and not through the services, so even the name "push back" must be
    // missing from the calls.
    aircraft.pushBack(context);
    EXPECT_EQ(aircraft.movementState, MovementState::AtStand);
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(GroundEvents, PullOutTaxisOneWingspanForwardWithTheEnginesStarted)
{
    // The next sample lies only 10 degrees off the nose, so the aircraft can leave forwards. The
    // target checked below still lies along the stand heading of 90, not toward the sample at 80.
    LiveAircraft aircraft = leavingStand(90, 80);
    aircraft.stepSamples(context);

    // Unlike after a push back, event 221 comes at once, as no tug movement has to end first.
    EXPECT_EQ(services.calls, (Calls{"pull out", "lights 1101010", "event 221 0", "throttle 0", "flaps 1"}));
    EXPECT_EQ(aircraft.movementState, MovementState::Taxiing);
    EXPECT_EQ(aircraft.previousMovementState, MovementState::AtStand);
    EXPECT_FALSE(aircraft.leaveStand);
    ASSERT_EQ(aircraft.samples.size(), 1u) << "the later samples give way to the pull out";
    const PositionSample& target = aircraft.samples.front();
    const double wingspanMetres = 2 * aircraft.halfSpan * test::metresPerNm;
    EXPECT_NEAR(metresBetween(origin, target.position), wingspanMetres, 0.05);
    EXPECT_NEAR(headingDegrees(gf_initialBearing(origin, target.position)), 90.0, 0.01);
    EXPECT_EQ(target.playTick, 1000 + 1620) << "one wingspan at 4 knots";
    EXPECT_DOUBLE_EQ(aircraft.airspeed, 4.0);
    EXPECT_FALSE(target.stationary);
    EXPECT_FALSE(target.roll.has_value());
}

// An aircraft of the category taxiing east on its take-off run, from s0 toward s1.
LiveAircraft takeOffRun(int32_t category, double v0, const std::vector<PositionSample>& later)
{
    LiveAircraft aircraft = liveAircraftOf(category, sampleAt(origin, 1000, v0));
    aircraft.heading = pi / 2;
    aircraft.movementState = MovementState::Taxiing;
    aircraft.takingOff = true;
    // An index that no throttle case below expects, so a step that leaves it alone is noticed.
    aircraft.throttleIndex = 3;
    for (const PositionSample& sample : later)
        aircraft.samples.push_back(sample);
    return aircraft;
}

PositionSample runSample(double east, double speed, double verticalSpeed = 0, double altitude = 0)
{
    // Every run sample is due at tick 1500, 500 ticks after the start sample. The climb rate
    // expected in the rotation test rests on this distance.
    PositionSample sample = sampleAt(offsetMetres(origin, 0, east), 1500, speed, altitude);
    sample.verticalSpeed = verticalSpeed;
    return sample;
}

TEST_F(GroundEvents, TheThrottleFollowsTheSpeedOfTheTakeOffRun)
{
    struct Case {
        int32_t category;
        double v0;
        double v1;
        int32_t throttle;
    };
    // Either the speed now or the speed of the next sample can raise the throttle: 15 now or 20
    // next gives 1, 20 or 25 gives 2, 25 or 30 gives 4. The rotorcraft gets 4 already at 2 knots.
    for (const Case& c : {Case{Large, 10, 14, 0}, Case{Large, 15, 16, 1}, Case{Large, 10, 20, 1}, Case{Large, 20, 21, 2},
                          Case{Large, 10, 25, 2}, Case{Large, 25, 26, 4}, Case{Large, 10, 30, 4},
                          Case{Rotorcraft, 2, 3, 4}}) {
        SCOPED_TRACE(testing::Message() << c.v0 << " " << c.v1);
        LiveAircraft aircraft = takeOffRun(c.category, c.v0, {runSample(100, c.v1)});
        aircraft.groundSpeedStep(context);
        EXPECT_EQ(aircraft.throttleIndex, c.throttle);
        EXPECT_EQ(aircraft.movementState, MovementState::Taxiing);
        EXPECT_DOUBLE_EQ(aircraft.airspeed, c.v1);
    }
}

TEST_F(GroundEvents, RotationWaitsUntilTheLaterSamplesAreAirborneAndFastEnough)
{
    // Marks the cases that must stay on the ground. It is only copied and never calculated, so
    // comparing it exactly is sound.
    constexpr double noRotation = -1;
    const double climbRate = gf_categoryPerformance(Large).maxClimbRate;
    struct Case {
        const char* what;
        double v0;
        std::vector<PositionSample> later;
        double verticalRate;
    };
    // Rotation starts at 43 knots, not at 42. With a slow climb (200) ahead, each later sample
    // must be airborne and fast enough, so one at 139 knots or one at altitude 0 holds it back.
    // With a steep climb (1500) in every later sample, 100 knots are enough. The rate then follows
    // from the data, altitude 100 over 500 ticks being 0.2 a tick, or is the category's climb rate
    // if a sample is still on the ground.
    const std::vector<Case> cases{
        {"below 43 knots", 42, {runSample(300, 150, 200, 50)}, noRotation},
        {"slow climb ahead, airborne and fast", 43, {runSample(300, 150, 200, 50)}, climbRate},
        {"slow climb ahead, too slow for the category", 60,
         {runSample(300, 150, 200, 50), runSample(600, 139, 1500, 200)}, noRotation},
        {"slow climb ahead, one still on the ground", 60,
         {runSample(300, 150, 0), runSample(600, 160, 1500, 200)}, noRotation},
        {"every later sample climbs, all airborne", 60, {runSample(300, 100, 1500, 100)}, 100.0 / 500},
        {"every later sample climbs, not all airborne", 60, {runSample(300, 100, 1500, 0)}, climbRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.calls.clear();
        LiveAircraft aircraft = takeOffRun(Large, c.v0, c.later);
        aircraft.groundSpeedStep(context);
        if (c.verticalRate == noRotation) {
            EXPECT_EQ(aircraft.movementState, MovementState::Taxiing);
            continue;
        }
        EXPECT_EQ(aircraft.movementState, MovementState::TookOff);
        EXPECT_DOUBLE_EQ(aircraft.verticalRate, c.verticalRate);
        EXPECT_EQ(aircraft.rotationCountdown, aircraft.rotationTicks);
        // takeOffRun sets takingOff, so the run-up must not be done a second time.
        EXPECT_FALSE(services.called("take-off configuration")) << "already configured at the start of the run";
    }
}

TEST_F(GroundEvents, AHeavyAircraftRotatesToItsRotationPitchThenClimbsToItsClimbPitch)
{
    LiveAircraft aircraft = takeOffRun(Heavy, 160, {runSample(800, 170, 1500, 100)});
    aircraft.heightAboveGround = 0;
    aircraft.groundSpeedStep(context);
    ASSERT_EQ(aircraft.movementState, MovementState::TookOff);
    const double step = aircraft.pitchRate;
    // The rotation pitch is reached in 250 equal steps, which is why the first loop below runs 250
    // ticks.
    EXPECT_DOUBLE_EQ(step, aircraft.rotationPitch / 250);
    // Only the motion is run: the tick in the context stays at 1000, so no sample comes due and
    // the pitch alone is tested.
    for (int32_t t = 0; t < 250; ++t)
        aircraft.moveOneTick(context);
    EXPECT_FALSE(aircraft.onGround);
    // Allows an error of one step, with a little room for rounding.
    EXPECT_NEAR(aircraft.pitch, aircraft.rotationPitch, std::fabs(step) * 1.01);
    for (int32_t t = 0; t < 400; ++t)
        aircraft.moveOneTick(context);
    // The change to the climb pitch is spread over the next 400 ticks; the tolerance is about one
    // step of it.
    EXPECT_NEAR(aircraft.pitch, aircraft.climbPitch, std::fabs(aircraft.climbPitch - aircraft.rotationPitch) / 399);
}

TEST_F(GroundEvents, TakeOffConfigurationSetsTheRunUp)
{
    struct Case {
        int32_t category;
        const char* airline;
        Calls calls;
    };
    // The rotorcraft goes without event 219 and flaps, and an aircraft with no airline learns
    // nothing.
    for (const Case& c : {Case{Large, "BAW", {"throttle 0", "event 219 0", "flaps 1", "lights 1111110", "learn soft"}},
                          Case{Rotorcraft, "BAW", {"throttle 0", "lights 1111110", "learn soft"}},
                          Case{Large, "", {"throttle 0", "event 219 0", "flaps 1", "lights 1111110"}}}) {
        SCOPED_TRACE(c.airline);
        services.calls.clear();
        LiveAircraft aircraft = takeOffRun(c.category, 0, {runSample(100, 10)});
        aircraft.takingOff = false;
        aircraft.airline = c.airline;
        // Left over from an arrival; they are set here so that the check below can see them being
        // cleared.
        aircraft.approach = aircraft.standArg = aircraft.climbConfigured = true;
        // Called directly, so the list holds only what the event itself does and not its name.
        aircraft.takeOffConfiguration(context);
        EXPECT_EQ(services.calls, c.calls);
        EXPECT_TRUE(aircraft.takingOff);
        EXPECT_FALSE(aircraft.approach || aircraft.standArg || aircraft.climbConfigured);
        EXPECT_EQ(aircraft.lateWindow, 5000);
        EXPECT_EQ(aircraft.earlyWindow, 3000);
    }
}

TEST_F(GroundEvents, TouchAndGoRotatesOutOfTheLandingRoll)
{
    LiveAircraft aircraft = takeOffRun(Large, 120, {runSample(800, 150, 1500, 100)});
    // The aircraft is still landing and has had no run-up, so rotate has to do the take-off
    // configuration itself before it lifts the nose.
    aircraft.takingOff = false;
    aircraft.landingRoll = aircraft.approach = aircraft.standArg = true;
    aircraft.airline = "BAW";
    // Already 0, so no "throttle 0" is expected, unlike in the test above, where the index starts
    // at 3.
    aircraft.throttleIndex = 0;
    aircraft.flapsIndex = 3;
    // A curve and a turn rate left from the ground path. If rotate kept them, the aircraft would
    // go on turning while it climbs.
    aircraft.curve.build(origin, offsetMetres(origin, 0, 50), offsetMetres(origin, 50, 50));
    aircraft.headingRate = 0.01;

    aircraft.rotate(context);
    // The first four calls are the run-up; the last two set take-off power and event 219 for the
    // rotation.
    EXPECT_EQ(services.calls, (Calls{"event 219 0", "flaps 1", "lights 1111110", "learn soft", "throttle 4",
                                     "event 219 16383"}));
    EXPECT_EQ(aircraft.movementState, MovementState::TookOff);
    EXPECT_FALSE(aircraft.landingRoll || aircraft.approach || aircraft.standArg);
    EXPECT_FALSE(aircraft.curve.active());
    EXPECT_EQ(aircraft.headingRate, 0.0);
}

TEST_F(GroundEvents, TheLandingRollStopsSpoilersAndThrottlesAndEndsOffTheRunway)
{
    struct Case {
        int32_t category;
        double v0;
        double offRunway; // degrees
        Calls calls;
    };
    // The roll is tidied up at 90 knots, not at 91, and it ends from 15 degrees off the runway
    // heading to either side: 14.999 keeps it, -15.001 and 20 end it. The light aircraft has no
    // spoiler call, the rotorcraft no flaps or event 219, and on leaving the runway the rotorcraft
    // goes to throttle 4 where the others go to 0.
    const std::vector<Case> cases{
        {Large, 91, 0, {}},
        {Large, 90, 14.999, {"event 219 0", "spoilers throttles 0 0", "flaps 1"}},
        {Light, 60, 0, {"event 219 0", "flaps 1"}},
        {Rotorcraft, 60, 0, {"spoilers throttles 0 0"}},
        {Large, 30, -15.001, {"flaps 0", "throttle 0", "event 219 0", "spoilers throttles 0 0", "lights 1101011"}},
        {Rotorcraft, 30, 20, {"throttle 4", "spoilers throttles 0 0", "lights 1101011"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << " " << c.v0 << " " << c.offRunway);
        services.calls.clear();
        LiveAircraft aircraft = takeOffRun(c.category, c.v0, {runSample(200, c.v0 - 10)});
        aircraft.takingOff = false;
        aircraft.landingRoll = true;
        // Not zero, so that the reset to 0 at the end of the roll can be told from a value never
        // touched.
        aircraft.runwayHeading = 0.5;
        aircraft.heading = 0.5 + c.offRunway * deg;
        // Differs from both indexes expected after the turn-off, 0 and 4, so either one shows up
        // as a call.
        aircraft.throttleIndex = 1;
        aircraft.flapsIndex = 3;
        aircraft.groundSpeedStep(context);
        EXPECT_EQ(services.calls, c.calls);
        const bool turnedOff = std::fabs(c.offRunway) >= 15;
        EXPECT_EQ(aircraft.landingRoll, !turnedOff);
        EXPECT_EQ(aircraft.runwayHeading, turnedOff ? 0.0 : 0.5);
    }
}

TEST_F(GroundEvents, ALandingRollEndsWhenTheAircraftHasTurnedOffTheRunway)
{
    // Rolling out north, slowing down, then turning right onto a taxiway.
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, 120));
    aircraft.movementState = MovementState::Taxiing;
    aircraft.landingRoll = true;
    aircraft.runwayHeading = aircraft.heading = 0;
    aircraft.flapsIndex = 3;
    const LatLon exit = offsetMetres(origin, 700, 0);
    // The first two legs run straight north and only slow down; the turn to the right begins at
    // the exit, 700 m up the runway.
    aircraft.samples.push_back(sampleAt(offsetMetres(origin, 400, 0), 1500, 80));
    aircraft.samples.push_back(sampleAt(exit, 2200, 30));
    aircraft.samples.push_back(sampleAt(offsetMetres(exit, 40, 40), 2600, 20));
    aircraft.samples.push_back(sampleAt(offsetMetres(exit, 40, 140), 3400, 15));
    aircraft.samples.push_back(sampleAt(offsetMetres(exit, 40, 240), 4200, 15));

    // The state is checked at the very tick the roll ends, so the two limits below show that the
    // turn was really under way by then.
    ASSERT_TRUE(runUntil(aircraft, 6000, [&] { return !aircraft.landingRoll; }));
    EXPECT_GE(std::fabs(gf_wrapAngle(aircraft.heading)) / deg, 15.0);
    EXPECT_GT(gf_localOffset(exit, aircraft.position).east, 10.0) << "off the runway";
    // The lights come last, after flaps, throttle and spoilers.
    EXPECT_EQ(services.calls.back(), "lights 1101011");
    EXPECT_TRUE(services.called("spoilers throttles 0 0")) << "stopped once at 90 knots or less";
    EXPECT_EQ(aircraft.flapsIndex, 0);
    EXPECT_EQ(aircraft.throttleIndex, 0);
}

struct StandArrival : GroundEvents {
    // The 17 comes back as "soft slot 17" in the calls expected on arrival.
    static constexpr WeekTime now = makeWeekTime(3, 17);
    const LatLon stand = offsetMetres(origin, 0, 20);

    // Taxiing toward stand 5, which lies 20 m east.
    LiveAircraft toStand()
    {
        LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, 0));
        aircraft.airline = "BAW";
        aircraft.standPosition = stand;
        aircraft.standHeading = pi / 2;
        aircraft.standNumber = 5;
        aircraft.movementState = MovementState::ToStand;
        return aircraft;
    }

    void SetUp() override
    {
        // Has to run first, as it gives the services their context.
        GroundEvents::SetUp();
        context.weekTime = now;
        context.steadyClock = 123456789;
    }
};

TEST_F(StandArrival, DrivingIntoAStandAddsTheLegAndAHalfSecondStop)
{
    LiveAircraft aircraft = toStand();
    // This bank and the heading flag below must be carried over to the new leg, where the bank
    // appears as its roll.
    aircraft.bank = 0.01;
    aircraft.samples.front().headingUsable = true;
    aircraft.extrapolationSteps = 4;
    aircraft.driveToStand(stand, pi / 2);

    ASSERT_EQ(aircraft.samples.size(), 3u);
    EXPECT_EQ(aircraft.samples[0].groundSpeed, 4.0);
    const PositionSample& drive = aircraft.samples[1];
    const PositionSample& still = aircraft.samples[2];
    // 20 m at 2.058 m/s take 9.72 s, which is 972 ticks.
    EXPECT_EQ(drive.playTick, 1000 + 972) << "20 m at 4 knots";
    EXPECT_EQ(drive.groundSpeed, 4.0);
    EXPECT_EQ(drive.trueAirspeed, 4.0);
    EXPECT_DOUBLE_EQ(drive.track, 90.0);
    EXPECT_EQ(drive.roll, 0.01);
    EXPECT_TRUE(drive.headingUsable);
    EXPECT_FALSE(drive.stationary || drive.airborne);
    // The stop follows 50 ticks later at the same place, and its stationary mark is what lets the
    // arrival be recognised.
    EXPECT_EQ(still.playTick, drive.playTick + 50);
    EXPECT_TRUE(still.stationary);
    EXPECT_EQ(still.groundSpeed, 0.0);
    EXPECT_TRUE(gf_samePosition(still.position, stand));
    EXPECT_DOUBLE_EQ(aircraft.targetHeading, pi / 2);
    EXPECT_EQ(aircraft.extrapolationSteps, 0) << "a new path ends the extrapolation";
    EXPECT_EQ(aircraft.earlyWindow, 3000);

    // Already at the stand: at least a second to get there.
    LiveAircraft there = toStand();
    // With no distance to drive, the time would come out as zero; the lower limit of 100 ticks
    // applies, and the next sample is already stationary.
    there.samples.front().position = stand;
    there.driveToStand(stand, pi / 2);
    EXPECT_EQ(there.samples[1].playTick, 1000 + 100);
    EXPECT_TRUE(there.samples[1].stationary);
}

TEST_F(StandArrival, AnAircraftWhoseDataEndsAtItsStandParksAndLearnsTheStandUse)
{
    LiveAircraft aircraft = toStand();
    aircraft.driveToStand(stand, pi / 2);
    // Here the arrival has to come from playing the samples; nothing in the test calls it.
    ASSERT_TRUE(runUntil(aircraft, 4000, [&] { return services.called("stand arrival"); }));

    EXPECT_EQ(aircraft.movementState, MovementState::AtStand);
    EXPECT_LT(metresBetween(aircraft.position, stand), 0.1);
    const Calls expected{"stand arrival", "stand occupied 5", "mark cargo stand", "parked state",
                         "twin check",    "real option 5",    "soft slot 17",     "check max park 0"};
    // Earlier calls may stand in the list, so the comparison starts at the arrival.
    const auto arrival = std::find(services.calls.begin(), services.calls.end(), "stand arrival");
    // Guards the iterator sum below, which would run past the end if the arrival were missing or
    // calls were too few.
    ASSERT_GE(services.calls.end() - arrival, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(Calls(arrival, arrival + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(aircraft.parkedSince, now);
    EXPECT_EQ(aircraft.parkedClock, 123456789);
    // 60000000 ticks are 600000 s, about 6.9 days, just under the full week.
    EXPECT_GT(aircraft.samples.front().playTick, context.tick + 60000000) << "parked for a week";
}

TEST_F(StandArrival, TheArrivalParksOnlyWithinTwoMetresAndLearnsOnlyFittingUses)
{
    struct Case {
        const char* what;
        double metresFromStand;
        bool cargo;
        bool standCargo;
        const char* airline;
        bool optionChanges;
        Calls calls;
    };
    // Every aircraft that parks makes these calls, whatever it learns afterwards.
    const Calls parks{"stand occupied 5", "mark cargo stand", "parked state", "twin check"};
    // Takes the shared calls and adds what a case expects beyond them.
    const auto with = [&](Calls more) {
        Calls calls = parks;
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    };
    // The limit lies between 1.9 m and 2.1 m. Learning needs an airline and a stand whose cargo
    // mark fits the aircraft. If the real option brings no change, it stops there, without the
    // soft slot and the check of the maximum.
    const std::vector<Case> cases{
        {"learned", 1.9, false, false, "BAW", true, with({"real option 5", "soft slot 17", "check max park 0"})},
        {"nothing new learned", 0, false, false, "BAW", false, with({"real option 5"})},
        {"cargo stand", 0, true, true, "FDX", true, with({"real option 5", "soft slot 17", "check max park 0"})},
        {"cargo aircraft on a passenger stand", 0, true, false, "FDX", true, parks},
        {"no airline", 0, false, false, "", true, parks},
        {"too far from the stand", 2.1, false, false, "BAW", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.calls.clear();
        services.realOptionChanges = c.optionChanges;
        LiveAircraft aircraft = toStand();
        // Moved north while the stand faces east, so the distance sideways counts as well.
        aircraft.position = offsetMetres(stand, c.metresFromStand, 0);
        aircraft.cargo = c.cargo;
        aircraft.standCargo = c.standCargo;
        aircraft.airline = c.airline;
        aircraft.arriveAtStand(context);
        EXPECT_EQ(services.calls, c.calls);
        const bool parked = c.metresFromStand < 2;
        // An aircraft that stops too far away goes back to taxiing and does not stay on its way to
        // the stand.
        EXPECT_EQ(aircraft.movementState, parked ? MovementState::AtStand : MovementState::Taxiing);
        EXPECT_EQ(aircraft.samples.front().stationary, parked);
        EXPECT_EQ(aircraft.parkedSince, parked ? now : 0);
    }
}

} // namespace
} // namespace apx
