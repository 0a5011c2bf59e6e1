/*
 * Checks how a live aircraft carries on when its feed goes silent, and how it chooses the sample
 * to move to next. The tests fill the samples queue by hand, set context.tick to the moment the
 * front sample is played, and let stepSamples drop that sample. What is then at the front is the
 * next goal, made up from the last known motion if the queue had nothing more, or else objectState
 * has become Removing. The fixture's context carries range, user position and options into the
 * step, and the recorder notes what the step asked of its services.
 */
#include "core/geometry.h"
#include "motion_recorder.h"
#include "traffic/live_aircraft.h"
#include "traffic/sample_following.h"

#include <gtest/gtest.h>

namespace apx {
namespace {

using test::liveAircraftOf;
using test::MotionRecorder;
using test::sampleAt;

constexpr LatLon home{52.0, 4.0};

struct Following : ::testing::Test {
    MotionRecorder recorder;
    // Must stay below recorder: members are built in declaration order, and the context is built
    // from the recorder.
    MotionContext context{recorder};

    Following()
    {
        // The range is in nautical miles around the user's position, so aircraft placed near home
        // are well inside it.
        context.rangeNm = 40;
        context.userPosition = home;
    }

    // Steps the aircraft at each of its play ticks until it is removed; the number of steps.
    int32_t stepUntilRemoved(LiveAircraft& aircraft, std::vector<PositionSample>* reached = nullptr)
    {
        // The step that ends in removal is not counted, so an aircraft removed at its first step
        // gives 0. The limit of 100 keeps a test from hanging if removal never comes. The queue
        // must not be empty on entry, because the loop reads its front before stepping.
        int32_t steps = 0;
        while (aircraft.objectState != ObjectState::Removing && steps < 100) {
            context.tick = aircraft.samples.front().playTick;
            aircraft.stepSamples(context);
            if (aircraft.objectState != ObjectState::Removing) {
                ++steps;
                if (reached)
                    reached->push_back(aircraft.samples.front());
            }
        }
        return steps;
    }
};

TEST_F(Following, AnAircraftInTheAirFliesOnForEightSamplesAtFallingSpeedAndIsThenRemoved)
{
    // Two minutes of longitude-equivalent divided by cos 52° (0.6157) puts the aircraft 2 nm east
    // of home, so the range limit plays no part.
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt({52.0, 4.0 + 2.0 / 60 / 0.6157}, 5000, 250, 6000));
    aircraft.heading = pi / 2;
    std::vector<PositionSample> reached;
    EXPECT_EQ(stepUntilRemoved(aircraft, &reached), 8);
    ASSERT_EQ(reached.size(), 8u);
    double speed = 250;
    int32_t tick = 5000;
    for (const PositionSample& sample : reached) {
        // Speed falls by 5 % a step, so 250 kt becomes 237.5, then 225.6, and about 166 kt at the
        // eighth sample.
        speed *= 0.95;
        EXPECT_NEAR(sample.groundSpeed, speed, 1e-9);
        // 8 s at the new speed, played at the mean of the old and new speed.
        EXPECT_NEAR(sample.playTick - tick, 800 * 0.95 / 0.975, 1.0);
        // Play ticks are chained: every gap is measured from the sample before it, about 779 ticks
        // each (800 * 0.95 / 0.975), with one tick allowed for rounding.
        tick = sample.playTick;
    }
    // Each step of 8 s at the sample's speed, eastward.
    EXPECT_NEAR(gf_distanceNm(reached[0].position, reached[1].position), reached[1].groundSpeed * 8 / 3600, 1e-4);
    EXPECT_GT(reached[1].position.lon, reached[0].position.lon);
    EXPECT_EQ(aircraft.extrapolationSteps, -1);
    EXPECT_TRUE(recorder.called("learn soft"));
    EXPECT_EQ(recorder.calls.back(), "remove");
}

TEST_F(Following, AtTheEdgeOfTheRangeOrInTheSmallRangeTheAircraftIsRemovedAtOnce)
{
    struct Case {
        double distanceNm;
        bool smallRange;
        int32_t steps;
    };
    // The 39.0 nm row gets all eight steps and the 39.5 nm row none, so the cut comes a little
    // inside the 40 nm range. The 2 nm row is far from that edge and shows that smallRange ends
    // the aircraft by itself. Distances are turned into feet, 6076.11549 to the mile.
    for (const Case& c : {Case{39.0, false, 8}, Case{39.5, false, 0}, Case{40.0, false, 0}, Case{2.0, true, 0}}) {
        SCOPED_TRACE(c.distanceNm);
        context.smallRange = c.smallRange;
        LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(gf_destinationPoint(home, 0.0, c.distanceNm * 6076.11549),
                                                               5000, 250, 6000));
        EXPECT_EQ(stepUntilRemoved(aircraft), c.steps);
    }
}

TEST_F(Following, AnOptionThatIsOffEndsTheAircraftWithItsData)
{
    // Both aircraft stand at the same place, 6 nm north of home, so the category is what separates
    // 0 steps from 8.
    context.lightAircraft = false;
    LiveAircraft light = liveAircraftOf(Light, sampleAt({52.1, 4.0}, 100, 100, 3000));
    EXPECT_EQ(stepUntilRemoved(light), 0);
    LiveAircraft large = liveAircraftOf(Large, sampleAt({52.1, 4.0}, 100, 100, 3000));
    EXPECT_EQ(stepUntilRemoved(large), 8);
}

TEST_F(Following, AParkedAircraftWaitsAWeekAndATaxiingOneStopsForTenSamples)
{
    LiveAircraft parked = liveAircraftOf(Large, sampleAt(home, 5000, 0));
    parked.movementState = MovementState::AtStand;
    parked.standNumber = 12;
    parked.sampledAtStand = true;
    context.tick = 5000;
    parked.stepSamples(context);
    ASSERT_EQ(parked.samples.size(), 1u);
    // A tick is 10 ms, so a week is 604800 s * 100 = 60480000 ticks.
    EXPECT_EQ(parked.samples.front().playTick, 5000 + 60480000);
    EXPECT_TRUE(parked.samples.front().stationary);
    EXPECT_FALSE(parked.sampledAtStand);
    EXPECT_TRUE(recorder.called("stand free 12"));
    EXPECT_EQ(parked.extrapolationSteps, 1);

    LiveAircraft taxiing = liveAircraftOf(Large, sampleAt(home, 5000, 15));
    taxiing.movementState = MovementState::Taxiing;
    std::vector<PositionSample> reached;
    EXPECT_EQ(stepUntilRemoved(taxiing, &reached), 10);
    for (size_t i = 0; i < reached.size(); ++i) {
        EXPECT_TRUE(reached[i].stationary);
        EXPECT_EQ(reached[i].groundSpeed, 0.0);
        // Each made-up stop lasts 300 ticks, or 3 s, so the ten samples run from tick 5300 to
        // 8000.
        EXPECT_EQ(reached[i].playTick, 5000 + 300 * static_cast<int32_t>(i + 1));
        EXPECT_DOUBLE_EQ(reached[i].position.lat, home.lat);
    }
}

TEST_F(Following, ALandingRollSlowsDownInSteps)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt(home, 5000, 130));
    aircraft.movementState = MovementState::Taxiing;
    aircraft.landingRoll = true;
    std::vector<PositionSample> reached;
    stepUntilRemoved(aircraft, &reached);
    ASSERT_GE(reached.size(), 4u);
    // The roll goes down fixed speeds, 130 to 80, 60, 30 and 20 kt, and not by a percentage as in
    // the air.
    EXPECT_EQ(reached[0].groundSpeed, 80);
    EXPECT_EQ(reached[1].groundSpeed, 60);
    EXPECT_EQ(reached[2].groundSpeed, 30);
    EXPECT_EQ(reached[3].groundSpeed, 20);
}

TEST_F(Following, TheNextSampleIsPlayedWhenItsDistanceNeedsButWithinTheWindow)
{
    struct Case {
        double legNm;
        int32_t extrapolationSteps;
        int32_t expected;
    };
    // At 300 kt one nautical mile takes 1200 ticks; the feed gave 3000.
    for (const Case& c : {Case{1.0, 0, 2000}, Case{2.25, 0, 2700}, Case{5.0, 0, 4000}, Case{1.0, 3, 1200}}) {
        SCOPED_TRACE(c.legNm);
        LiveAircraft aircraft = liveAircraftOf(Large, sampleAt({52.0, 4.0}, 0, 300, 8000));
        aircraft.samples.push_back(sampleAt(gf_destinationPoint({52.0, 4.0}, 0.0, c.legNm * 6076.11549), 3000, 300, 8000));
        aircraft.extrapolationSteps = c.extrapolationSteps;
        context.tick = 0;
        aircraft.stepSamples(context);
        ASSERT_EQ(aircraft.samples.size(), 1u);
        EXPECT_EQ(aircraft.samples.front().playTick, c.expected);
        // The steps bring the aircraft to the sample at its play tick.
        EXPECT_NEAR(aircraft.latStep * c.expected, aircraft.samples.front().position.lat - 52.0, 1e-9);
    }
}

TEST_F(Following, StandingSamplesAreSkippedInTheAirExceptByARotorcraft)
{
    for (int32_t category : {Large, Rotorcraft}) {
        LiveAircraft aircraft = liveAircraftOf(category, sampleAt({52.0, 4.0}, 0, 120, 3000));
        // The copy keeps the first sample's position, so following it would halt the aircraft in
        // mid-air until tick 800.
        PositionSample standing = aircraft.samples.front();
        standing.playTick = 800;
        standing.stationary = true;
        aircraft.samples.push_back(standing);
        aircraft.samples.push_back(sampleAt({52.05, 4.0}, 1600, 120, 3000));
        context.tick = 0;
        aircraft.stepSamples(context);
        // The played sample is gone in both cases. The large aircraft also loses the standing one
        // and heads for 52.05, while the rotorcraft keeps it as its next goal.
        ASSERT_EQ(aircraft.samples.size(), category == Rotorcraft ? 2u : 1u) << category;
        EXPECT_EQ(aircraft.samples.front().stationary, category == Rotorcraft);
    }
}

TEST_F(Following, EstimatedSpeedFromTheLegWhenBothSpeedsAreZero)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt({52.0, 4.0}, 0, 0));
    aircraft.samples.push_back(sampleAt(gf_destinationPoint({52.0, 4.0}, 0.0, 0.1 * 6076.11549), 3600, 0));
    // 0.1 nm in 3600 ticks, which is 36 s or 0.01 h, gives 10 kt.
    EXPECT_NEAR(aircraft.estimatedSpeed(), 10.0, 1e-6);
    aircraft.samples[1].position = aircraft.samples[0].position;
    // A leg of no length gives 1 kt and not 0.
    EXPECT_EQ(aircraft.estimatedSpeed(), 1.0);
    aircraft.samples[1].groundSpeed = 20;
    // As soon as one end has a speed the leg no longer matters: the mean of 0 and 20 is 10.
    EXPECT_EQ(aircraft.estimatedSpeed(), 10.0);
}

TEST_F(Following, WindowsShrinkBackToTheirDefault)
{
    LiveAircraft aircraft;
    aircraft.earlyWindow = 3000;
    aircraft.lateWindow = 1050;
    aircraft.decayWindows();
    EXPECT_EQ(aircraft.earlyWindow, 2900);
    // A call takes 100 off a window but stops at 1000, so 1050 loses only 50 and the next call
    // changes nothing.
    EXPECT_EQ(aircraft.lateWindow, 1000);
    aircraft.decayWindows();
    EXPECT_EQ(aircraft.lateWindow, 1000);
}

TEST_F(Following, AnAircraftWhoseQueueIsEmptyIsRemoved)
{
    LiveAircraft aircraft = liveAircraftOf(Large, sampleAt({52.0, 4.0}, 0, 0));
    // With no sample there is neither a goal nor a last motion to extend, so the step has to end
    // the aircraft before it reads the front of the queue.
    aircraft.samples.clear();
    aircraft.stepSamples(context);
    EXPECT_EQ(aircraft.objectState, ObjectState::Removing);
}

} // namespace
} // namespace apx
