/*
 * Checks how aircraft move on the ground between samples: on a curve, on a straight line with
 * steering, or by way of an inserted middle sample. The tests queue a few samples laid out in
 * metres around one origin and call stepSamples once, which drops the played sample and picks the
 * kind of path from the following ones. Where the motion itself matters, moveOneTick is then
 * called repeatedly to follow that path. Push-back, the search for a stand and leaving a stand
 * start from the same step, and their requests are read from the recorder.
 */
#include "core/geometry.h"
#include "motion_recorder.h"
#include "traffic/ground_curve.h"
#include "traffic/live_aircraft.h"

#include <cmath>
#include <gtest/gtest.h>

namespace apx {
namespace {

using test::liveAircraftOf;
using test::MotionRecorder;
using test::offsetMetres;
using test::sampleAt;

constexpr LatLon origin{52.0, 4.0};
// Radians in one degree; headings are held in radians, while turn angles and the heading error are
// in degrees.
constexpr double deg = 0.017453292519943295;

TEST(GroundCurve, PointsAndDirectionsAlongTheCurve)
{
    GroundCurve curve;
    LatLon point;
    double direction = 0.0;
    // Before build there are no points to work from, so pointAt must refuse and its outputs may
    // not be used.
    EXPECT_FALSE(curve.pointAt(0.5, point, direction)) << "no curve yet";
    // From the origin 100 m north, then 100 m east.
    curve.build(origin, offsetMetres(origin, 100, 0), offsetMetres(origin, 100, 100));
    ASSERT_TRUE(curve.active());
    ASSERT_TRUE(curve.pointAt(0.5, point, direction));
    const LocalOffset middle = gf_localOffset(origin, point);
    // The corner pulls the curve without lying on it. Halfway, the three points weigh 1/4, 1/2 and
    // 1/4: north is 50 + 25 = 75 and east is 25. The direction there is that of the line from
    // start to end, 45 degrees.
    EXPECT_NEAR(middle.north, 75, 1e-6);
    EXPECT_NEAR(middle.east, 25, 1e-6);
    EXPECT_NEAR(direction, pi / 4, 1e-9);
    ASSERT_TRUE(curve.pointAt(0.0, point, direction));
    EXPECT_NEAR(direction, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(point.lat, origin.lat);
    ASSERT_TRUE(curve.pointAt(1.0, point, direction));
    EXPECT_NEAR(direction, pi / 2, 1e-9);
    EXPECT_NEAR(gf_localOffset(origin, point).east, 100, 1e-6);
    // The valid range is 0 to 1 with both ends included; outside it the call fails and does not
    // extend the curve.
    EXPECT_FALSE(curve.pointAt(1.01, point, direction));
    EXPECT_FALSE(curve.pointAt(-0.01, point, direction));

    // Going west the direction is brought into 0..2pi.
    curve.build(origin, offsetMetres(origin, 0, -100), offsetMetres(origin, 0, -200));
    ASSERT_TRUE(curve.pointAt(0.3, point, direction));
    EXPECT_NEAR(direction, 1.5 * pi, 1e-9);
    curve.clear();
    EXPECT_FALSE(curve.active());
}

struct Ground : ::testing::Test {
    MotionRecorder recorder;
    MotionContext context{recorder};

    // Taxiing north: s0 here, s1 after a leg of the given metres and ticks, s2 60 m on after a turn.
    LiveAircraft taxiing(double turnDegrees, double legMetres, int32_t legTicks, double speed = 15)
    {
        LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, speed));
        aircraft.movementState = MovementState::Taxiing;
        const LatLon corner = offsetMetres(origin, legMetres, 0);
        aircraft.samples.push_back(sampleAt(corner, 1000 + legTicks, speed));
        // The turn is measured clockwise from north: 90 puts the last sample 60 m due east of the
        // corner, and a negative angle puts it to the west.
        const double t = turnDegrees * deg;
        aircraft.samples.push_back(sampleAt(offsetMetres(corner, 60 * std::cos(t), 60 * std::sin(t)),
                                            1000 + legTicks + 800, speed));
        // The tick equals the first sample's play tick, so the next stepSamples call finds that
        // sample due.
        context.tick = 1000;
        return aircraft;
    }
};

TEST_F(Ground, TheTurnToTheFollowingLegDecidesBetweenCurveMiddleSampleAndStraightLine)
{
    struct Case {
        double turn;
        double legMetres;
        int32_t legTicks;
        bool curve;
        size_t queueAfter;
    };
    // After the step s0 is gone. Turns of 2 and 170 degrees are taken straight, leaving s1 and s2.
    // A curve uses s1 as its corner, leaving only s2. The 90 degree turn after 80 m is split when
    // the leg lasts 600 ticks but not at 500, and a 40 m leg is not split even at 600; the split
    // leaves the middle sample, s1 and s2.
    for (const Case& c : {Case{2, 80, 500, false, 2}, Case{30, 80, 500, true, 1}, Case{90, 80, 500, true, 1},
                          Case{90, 80, 600, false, 3}, Case{90, 40, 600, true, 1}, Case{170, 80, 500, false, 2},
                          Case{-120, 80, 500, true, 1}}) {
        SCOPED_TRACE(c.turn);
        SCOPED_TRACE(c.legTicks);
        LiveAircraft aircraft = taxiing(c.turn, c.legMetres, c.legTicks);
        aircraft.stepSamples(context);
        EXPECT_EQ(aircraft.curve.active(), c.curve);
        EXPECT_EQ(aircraft.samples.size(), c.queueAfter);
        EXPECT_FALSE(aircraft.steering) << "the heading already matches the leg";
        if (c.curve) {
            // curveTurnAngle holds the size of the turn without its side, so the -120 row gives
            // 120.
            EXPECT_NEAR(aircraft.curveTurnAngle, std::fabs(c.turn), 0.01);
        }
        EXPECT_TRUE(recorder.called("ground speed step"));
    }
}

TEST_F(Ground, AMiddleSampleIsTheMeanOfItsEnds)
{
    LiveAircraft aircraft = taxiing(90, 80, 600, 20);
    aircraft.samples[1].groundSpeed = 10;
    // An odd sum on purpose: the middle of 1000 and 1601 is 1300.5, and the expected 1300 shows
    // that the half is dropped.
    aircraft.samples[1].playTick = 1601;
    aircraft.insertMidpoint();
    // The new sample goes between the first two, so the old corner moves from index 1 to 2.
    ASSERT_EQ(aircraft.samples.size(), 4u);
    const PositionSample& middle = aircraft.samples[1];
    EXPECT_EQ(middle.playTick, 1300);
    EXPECT_DOUBLE_EQ(middle.groundSpeed, 15);
    EXPECT_NEAR(gf_localOffset(origin, middle.position).north, 40, 1e-6);
    EXPECT_FALSE(middle.stationary);
    EXPECT_FALSE(middle.airborne);
}

TEST_F(Ground, ALegWithALargeSpeedChangeGetsAMiddleSample)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, 30));
    aircraft.movementState = MovementState::Taxiing;
    // There is no third sample and hence no turn to judge, so the split comes from the drop from
    // 30 to 10 kt alone.
    aircraft.samples.push_back(sampleAt(offsetMetres(origin, 150, 0), 2000, 10));
    context.tick = 1000;
    aircraft.stepSamples(context);
    ASSERT_EQ(aircraft.samples.size(), 2u);
    // The aircraft now heads for the inserted sample, whose speed is the mean of 30 and 10.
    EXPECT_DOUBLE_EQ(aircraft.samples.front().groundSpeed, 20);

    LiveAircraft shortLeg = liveAircraftOf(Large, sampleAt(origin, 1000, 30));
    shortLeg.movementState = MovementState::Taxiing;
    // Same speeds and times as above, but 90 m instead of 150 m is too short to be split.
    shortLeg.samples.push_back(sampleAt(offsetMetres(origin, 90, 0), 2000, 10));
    shortLeg.stepSamples(context);
    EXPECT_EQ(shortLeg.samples.size(), 1u);
}

TEST_F(Ground, ACurveIsFollowedToItsEndAndHeldThere)
{
    LiveAircraft aircraft = taxiing(60, 80, 500);
    aircraft.stepSamples(context);
    ASSERT_TRUE(aircraft.curve.active());
    // Sets a known pace: 150 steps of 0.01 would carry curveT to 1.5, past the range in which
    // pointAt gives a point.
    aircraft.curveStep = 0.01;
    for (int i = 0; i < 150; ++i) {
        aircraft.moveOneTick(context);
        ASSERT_TRUE(std::isfinite(aircraft.position.lat) && std::isfinite(aircraft.heading));
        ASSERT_GE(aircraft.heading, 0.0);
        ASSERT_LT(aircraft.heading, twoPi);
    }
    // The curve parameter is held just below 1, so further ticks still yield a point, a few tenths
    // of a millimetre at most from the end.
    EXPECT_DOUBLE_EQ(aircraft.curveT, 0.999999);
    // The corner was used up when the curve was built, so the front sample is the curve's end.
    const LatLon end = aircraft.samples.front().position;
    EXPECT_LT(gf_distanceNm(aircraft.position, end) * 1852, 0.01);
    const LatLon held = aircraft.position;
    aircraft.moveOneTick(context);
    EXPECT_DOUBLE_EQ(aircraft.position.lat, held.lat);
}

TEST_F(Ground, SteeringTurnsTowardTheTargetWithoutSwingingPastIt)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, 10));
    aircraft.movementState = MovementState::Taxiing;
    aircraft.heading = 350 * deg;
    // The leg points to atan2(10, 100), about 5.7 degrees, so from 350 the short way is 15.7
    // degrees to the right through north, not 344.3 to the left.
    aircraft.samples.push_back(sampleAt(offsetMetres(origin, 100, 10), 2000, 10));
    aircraft.stepSamples(context);
    EXPECT_TRUE(aircraft.steering);
    EXPECT_NEAR(aircraft.headingError, 10 + std::atan2(10.0, 100.0) / deg, 0.1);
    const double target = aircraft.targetHeading;
    for (int i = 0; i < 2000; ++i)
        aircraft.moveOneTick(context);
    // The difference is wrapped before it is compared, so headings just either side of north count
    // as close.
    EXPECT_NEAR(std::fabs(gf_wrapAngle(aircraft.heading - target)) / deg, 0.0, 0.5);
}

TEST_F(Ground, APushBackEndsStraightWithoutASideAndThenStartsTheEngines)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, 3));
    aircraft.movementState = MovementState::PushingBack;
    aircraft.pushBackPhase = 2;
    aircraft.samples.push_back(sampleAt(offsetMetres(origin, -30, 0), 2000, 3));
    aircraft.samples.push_back(sampleAt(offsetMetres(origin, -50, 20), 3000, 3));
    aircraft.stepSamples(context);
    // No other side is known here, so the push-back does not turn: the phase drops from 2 to 1,
    // the sideways sample is discarded and the aircraft stops at the one 30 m behind it.
    EXPECT_EQ(aircraft.pushBackPhase, 1);
    EXPECT_FALSE(aircraft.curve.active());
    ASSERT_EQ(aircraft.samples.size(), 1u);
    EXPECT_NEAR(gf_localOffset(origin, aircraft.samples.front().position).north, -30, 1e-6);

    // The new sample repeats the position at the front, with no speed, so this step has no
    // distance left to push.
    aircraft.samples.push_back(sampleAt(offsetMetres(origin, -30, 0), 4000, 0));
    context.tick = 2000;
    aircraft.stepSamples(context);
    EXPECT_EQ(aircraft.movementState, MovementState::PushedBack);
    EXPECT_EQ(aircraft.previousMovementState, MovementState::PushingBack);
    EXPECT_EQ(aircraft.pushBackMark, 900);
    EXPECT_EQ(aircraft.pushBackPhase, 1);
    EXPECT_TRUE(recorder.called("event 221 0"));
    // The recorder notes a throttle or flaps request only when the index changes, so these two
    // lines also show that the aircraft held other settings before.
    EXPECT_TRUE(recorder.called("throttle 0"));
    EXPECT_TRUE(recorder.called("flaps 1"));
}

TEST_F(Ground, APushBackWithTheOtherSideTurnsOnACurveToIt)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, 3));
    aircraft.movementState = MovementState::PushingBack;
    aircraft.pushBackPhase = 2;
    aircraft.pushBackAltSideValid = true;
    aircraft.pushBackAltSide = true;
    aircraft.samples.push_back(sampleAt(offsetMetres(origin, -30, 0), 2000, 3));
    aircraft.samples.push_back(sampleAt(offsetMetres(origin, -50, 20), 3000, 3));
    // The queued samples match the test above; what differs is the valid other side. The curve
    // ends at this position, 20 m to the west, and not at the queued sample 20 m to the east.
    aircraft.pushBackOtherSide = sampleAt(offsetMetres(origin, -50, -20), 3000, 3);
    aircraft.stepSamples(context);
    ASSERT_TRUE(aircraft.curve.active());
    EXPECT_NEAR(aircraft.curve.endEast, -20, 1e-6);
    EXPECT_EQ(aircraft.curveTurnAngle, 90);
    // 90 degrees at 0.07 degrees per tick, held in radians, as the literal formula gives.
    EXPECT_DOUBLE_EQ(aircraft.curveStep, 1.0 / std::round(90 / (0.07 * deg) / 100));
}

TEST_F(Ground, ATaxiingAircraftThatStopsNearItsLastSampleLooksForAStand)
{
    struct Case {
        bool standsLoaded;
        int32_t previous;
        bool towed;
        int32_t extrapolationSteps;
        std::string call;
    };
    // A stand is looked for only with stands loaded. An aircraft that was just pushed back is on
    // its way out and gets none, while a towed one coming from a stand does. The row that was
    // airborne before asks for the landed variant.
    for (const Case& c : {Case{true, MovementState::Taxiing, false, 0, "choose stand"},
                          Case{false, MovementState::Taxiing, false, 0, ""},
                          Case{true, MovementState::PushedBack, false, 0, ""},
                          Case{true, MovementState::AtStand, true, 0, "choose stand"},
                          Case{true, MovementState::Airborne, false, 3, "choose stand landed"}}) {
        SCOPED_TRACE(c.call);
        // The rows share one recorder, and a call left from an earlier row would satisfy the
        // checks of this one.
        recorder.calls.clear();
        context.parkAirport = ParkAirportView{origin, 0.0, c.standsLoaded, {}};
        LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, 3));
        aircraft.movementState = MovementState::Taxiing;
        aircraft.previousMovementState = c.previous;
        aircraft.towed = c.towed;
        aircraft.standArg = true;
        aircraft.extrapolationSteps = c.extrapolationSteps;
        aircraft.samples.push_back(sampleAt(offsetMetres(origin, 20, 0), 2000, 2));
        aircraft.samples.back().stationary = true;
        context.tick = 1000;
        aircraft.stepSamples(context);
        // Names are matched whole, so the plain and the landed call have to be asked for
        // separately.
        EXPECT_EQ(recorder.called("choose stand") || recorder.called("choose stand landed"), !c.call.empty());
        if (!c.call.empty()) {
            EXPECT_TRUE(recorder.called(c.call));
        }
    }
}

TEST_F(Ground, AnAircraftToldToLeaveItsStandPullsOutForwardOrIsPushedBack)
{
    // The stand faces north, so a next sample 60 m north lies ahead and one 60 m south lies
    // behind. The 5 m to the side does not change the choice.
    for (const auto& [north, call] : {std::pair{60.0, "pull out"}, std::pair{-60.0, "push back"}}) {
        recorder.calls.clear();
        LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(origin, 1000, 0));
        aircraft.movementState = MovementState::AtStand;
        aircraft.standPosition = origin;
        aircraft.standHeading = 0.0;
        aircraft.leaveStand = true;
        aircraft.samples.push_back(sampleAt(offsetMetres(origin, north, 5), 2000, 5));
        aircraft.stepSamples(context);
        EXPECT_TRUE(recorder.called(call));
        EXPECT_EQ(aircraft.earlyWindow, 3000);
    }
}

TEST_F(Ground, TheTurnRateIsAdaptedToTheTimeTheCurveHas)
{
    LiveAircraft aircraft = taxiing(100, 80, 500);
    aircraft.stepSamples(context);
    ASSERT_TRUE(aircraft.curve.active());
    // A turn of 100 degrees needs more than the nominal rate in the time given, so the rate is
    // raised, but to no more than three times nominal.
    EXPECT_GT(aircraft.groundTurnRate, aircraft.groundTurnRateNominal);
    EXPECT_LE(aircraft.groundTurnRate, aircraft.groundTurnRateNominal * 3);
    EXPECT_EQ(aircraft.earlyWindow, 2000);
    EXPECT_EQ(aircraft.lateWindow, 2000);
}

} // namespace
} // namespace apx
