/*
 * Tests which position samples LiveAircraft::acceptSample queues, changes or drops, depending on
 * the movement state of the aircraft. A test builds an aircraft holding one sample at a common
 * point, sets the fields that matter, offers further samples and inspects the queue and flags.
 * Commands that go out through MotionContext land in the recorder as text, so a test can ask
 * whether a call was made. Ticks run at 100 a second, and the clock stays at 1000 unless a test
 * moves it.
 */
#include "core/dbase.h"
#include "core/geometry.h"
#include "motion_recorder.h"
#include "traffic/live_aircraft.h"

#include <gtest/gtest.h>

namespace apx {
namespace {

using test::liveAircraftOf;
using test::MotionRecorder;
using test::offsetMetres;
using test::sampleAt;

constexpr LatLon stand{52.0, 4.0};

// The context refers to the recorder, so the recorder must be declared first. Both are shared by
// the aircraft of one test, and recorded calls pile up until a test clears them.
struct Acceptance : ::testing::Test {
    MotionRecorder recorder;
    MotionContext context{recorder};

    // The first sample and the clock are both at tick 1000, so the aircraft has reached its sample
    // when the test starts. Calling this again sets the clock back to 1000.
    LiveAircraft onGround(int32_t movementState, double speed = 10, int32_t category = Large)
    {
        LiveAircraft aircraft = liveAircraftOf(category, sampleAt(stand, 1000, speed));
        aircraft.movementState = movementState;
        context.tick = 1000;
        return aircraft;
    }

    LiveAircraft inTheAir(int32_t category = Large)
    {
        LiveAircraft aircraft = liveAircraftOf(category, sampleAt(stand, 1000, 200, 3000));
        aircraft.movementState = MovementState::Airborne;
        context.tick = 1000;
        return aircraft;
    }
};

TEST_F(Acceptance, SamplesAtOrNearTheLastPlace)
{
    // On the ground the same place is a stop; close to it, a copy of the last sample.
    LiveAircraft ground = onGround(MovementState::Taxiing);
    // The offered speed of 4 becomes 0 because the place has not changed, while the sample keeps
    // its own play tick of 1500.
    ground.acceptSample(context, sampleAt(stand, 1500, 4));
    ASSERT_EQ(ground.samples.size(), 2u);
    EXPECT_TRUE(ground.samples.back().stationary);
    EXPECT_EQ(ground.samples.back().groundSpeed, 0.0);
    EXPECT_EQ(ground.samples.back().playTick, 1500);

    LiveAircraft near = onGround(MovementState::Taxiing);
    near.samples.front().altitude = 12;
    // The offset is about 11 m north and 10 m west, which still counts as the last place. Position
    // and altitude therefore come from the queued sample, and the offered tick of 1500 is replaced
    // too.
    near.acceptSample(context, sampleAt({stand.lat + 0.0001, stand.lon - 0.00014}, 1500, 4));
    ASSERT_EQ(near.samples.size(), 2u);
    EXPECT_DOUBLE_EQ(near.samples.back().position.lat, stand.lat);
    EXPECT_EQ(near.samples.back().altitude, 12);
    EXPECT_EQ(near.samples.back().playTick, 1001) << "one tick after the sample it copies";
    EXPECT_TRUE(near.samples.back().stationary);

    // In the air the same place is dropped, except for a rotorcraft.
    LiveAircraft air = inTheAir();
    air.acceptSample(context, sampleAt(stand, 1500, 200, 3000));
    EXPECT_EQ(air.samples.size(), 1u);
    // A rotorcraft can hover, so an unchanged place in the air is real data for it.
    LiveAircraft helicopter = inTheAir(Rotorcraft);
    helicopter.acceptSample(context, sampleAt(stand, 1500, 0, 3000));
    EXPECT_EQ(helicopter.samples.size(), 2u);

    // Farther away a sample is taken.
    LiveAircraft moving = onGround(MovementState::Taxiing);
    moving.acceptSample(context, sampleAt(offsetMetres(stand, 50, 0), 1500, 10));
    ASSERT_EQ(moving.samples.size(), 2u);
    EXPECT_FALSE(moving.samples.back().stationary);
}

TEST_F(Acceptance, PlayTicksOfTheQueueNeverGoBack)
{
    LiveAircraft aircraft = onGround(MovementState::Taxiing);
    // Both samples carry tick 900, earlier than the queued 1000. Each is moved to one tick after
    // its predecessor, giving 1001 and then 1002, so the queue stays in playing order.
    aircraft.acceptSample(context, sampleAt(offsetMetres(stand, 50, 0), 900, 10));
    aircraft.acceptSample(context, sampleAt(offsetMetres(stand, 100, 0), 900, 10));
    ASSERT_EQ(aircraft.samples.size(), 3u);
    EXPECT_EQ(aircraft.samples[1].playTick, 1001);
    EXPECT_EQ(aircraft.samples[2].playTick, 1002);
}

TEST_F(Acceptance, AnAircraftThatDoesNotKeepUpWithItsDataIsRemoved)
{
    LiveAircraft aircraft = inTheAir();
    // Filling the queue directly gives 201 samples with the first one. The next offer is not
    // queued and asks for the removal instead.
    for (int i = 1; i <= 200; ++i)
        aircraft.samples.push_back(sampleAt({stand.lat + 0.001 * i, stand.lon}, 1000 + i * 100, 200, 3000));
    aircraft.acceptSample(context, sampleAt({53, 4}, 90000, 200, 3000));
    EXPECT_EQ(aircraft.samples.size(), 201u);
    EXPECT_TRUE(recorder.called("remove"));
}

TEST_F(Acceptance, AStopIsShortenedWhenTheAircraftMovesOn)
{
    LiveAircraft aircraft = onGround(MovementState::Taxiing);
    // Moving the first sample 100 m south makes the aircraft arrive at the stop instead of
    // starting on it.
    aircraft.samples.front().position = offsetMetres(stand, -100, 0);
    PositionSample stop = sampleAt(stand, 1500, 0);
    stop.stationary = true;
    aircraft.samples.push_back(stop);
    stop.playTick = 2200;
    aircraft.samples.push_back(stop);
    // Stopped for 12 s: the standing samples go.
    aircraft.acceptSample(context, sampleAt(offsetMetres(stand, 40, 0), 2500, 10));
    // The queue held the first sample and two stops. With the new sample that would be four, but
    // both stops are taken out, so the aircraft goes on without waiting.
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_FALSE(aircraft.samples.front().stationary);

    // Stopped for 30 s and away from where it stopped: the stop stays.
    LiveAircraft waited = onGround(MovementState::Taxiing);
    waited.samples.front().position = offsetMetres(stand, -100, 0);
    stop.playTick = 1500;
    waited.samples.push_back(stop);
    stop.playTick = 4500;
    waited.samples.push_back(stop);
    waited.acceptSample(context, sampleAt(offsetMetres(stand, 40, 0), 4800, 10));
    // Nothing is taken out here: the first sample, both ends of the stop and the new sample
    // remain.
    EXPECT_EQ(waited.samples.size(), 4u);

    // A new stop behind a stop keeps only the reached sample.
    LiveAircraft standing = onGround(MovementState::Taxiing);
    standing.samples.front().stationary = true;
    stop.playTick = 1500;
    standing.samples.push_back(stop);
    standing.acceptSample(context, sampleAt(stand, 1800, 0));
    // The stop at 1500 is dropped, leaving the reached sample and the new stop. The front sample
    // is set to 1001, one tick after the clock, so that it plays next.
    ASSERT_EQ(standing.samples.size(), 2u);
    EXPECT_EQ(standing.samples.front().playTick, 1001) << "two standing samples: the first is due now";
}

TEST_F(Acceptance, JitterAtTheStandIsDroppedAndAMoveBeyondTheHalfSpanLeaves)
{
    dbase.dbIcaoAirlines = {"KLM"};
    LiveAircraft aircraft = onGround(MovementState::AtStand, 0);
    aircraft.airline = "KLM";
    aircraft.standPosition = stand;
    aircraft.standNumber = 7;
    aircraft.previousMovementState = MovementState::Taxiing;
    context.steadyClock = 123456;
    // halfSpan is held in nautical miles, and 1852 m make one.
    const double halfSpanMetres = aircraft.halfSpan * 1852;
    // The samples wander between 4 m and 7.5 m north of the stand. None may enter the queue, or
    // the parked aircraft would creep about with the noise of its data.
    for (double north : {5.0, 7.0, 6.0, 4.0, 7.5, 5.5}) {
        aircraft.acceptSample(context, sampleAt(offsetMetres(stand, north, 0), 2000, 0));
        EXPECT_EQ(aircraft.samples.size(), 1u) << north;
        EXPECT_FALSE(aircraft.leaveStand);
    }
    EXPECT_TRUE(aircraft.sampledAtStand);
    EXPECT_EQ(aircraft.parkedClock, 123456);
    // This lies half a span and 2 m beyond the first jitter sample, which was 5 m north of the
    // stand.
    aircraft.acceptSample(context, sampleAt(offsetMetres(stand, 5 + halfSpanMetres + 2, 0), 2500, 3));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_TRUE(aircraft.leaveStand);
    EXPECT_FALSE(aircraft.samples.back().stationary);
    // Accepting the sample only flags the departure through leaveStand; the movement state and the
    // one before it are left as they were.
    EXPECT_EQ(aircraft.movementState, MovementState::AtStand);
    EXPECT_EQ(aircraft.previousMovementState, MovementState::Taxiing);
    EXPECT_TRUE(recorder.called("real option 7 fill leaving"));
    EXPECT_TRUE(recorder.called("soft slot 0"));
    EXPECT_TRUE(recorder.called("stand free 7"));
}

TEST_F(Acceptance, FarFromTheStand)
{
    // Taxiing to a stand: the samples lead elsewhere.
    LiveAircraft toStand = onGround(MovementState::ToStand);
    toStand.standPosition = stand;
    // At 120 m from the stand the aircraft goes back to plain taxiing, and the sample is still
    // queued.
    toStand.acceptSample(context, sampleAt(offsetMetres(stand, 120, 0), 2000, 10));
    EXPECT_EQ(toStand.movementState, MovementState::Taxiing);
    EXPECT_EQ(toStand.previousMovementState, MovementState::ToStand);
    EXPECT_EQ(toStand.samples.size(), 2u);

    // Parked: a jump of more than 200 m removes it.
    LiveAircraft parked = onGround(MovementState::AtStand, 0);
    parked.standPosition = stand;
    parked.acceptSample(context, sampleAt(offsetMetres(stand, 250, 0), 2000, 10));
    EXPECT_TRUE(recorder.called("remove"));
    EXPECT_EQ(parked.samples.size(), 1u);

    // Not yet created: nothing is taken.
    LiveAircraft waiting = onGround(MovementState::AtStand, 0);
    waiting.objectState = ObjectState::CreateRequested;
    waiting.standPosition = stand;
    // The distance of 100 m is below the 200 m that removes a parked aircraft, so this case turns
    // on the object state. While creation is only requested, the sample must not mark the aircraft
    // as sampled at its stand either.
    waiting.acceptSample(context, sampleAt(offsetMetres(stand, 100, 0), 2000, 10));
    EXPECT_EQ(waiting.samples.size(), 1u);
    EXPECT_FALSE(waiting.sampledAtStand);
}

TEST_F(Acceptance, AnAircraftThatMovesTenMinutesAfterLandingAtItsStandIsTowedByCategory)
{
    for (int32_t category : {Light, Buzjets, Large, Heavy, HighPerf, Rotorcraft}) {
        SCOPED_TRACE(category);
        LiveAircraft aircraft = onGround(MovementState::AtStand, 0, category);
        aircraft.standPosition = stand;
        aircraft.standArg = true;
        aircraft.previousMovementState = MovementState::ToStand;
        aircraft.samples.front().stationary = true;
        // The data ends at the stand: one sample a week ahead.
        aircraft.stepSamples(context);
        ASSERT_EQ(aircraft.extrapolationSteps, 1);
        // 60000 ticks are 600 s, the ten minutes of the test name.
        context.tick = 1000 + 60000;
        // The sample 3 m away is within the jitter at the stand, and the one 40 m away then makes
        // the aircraft leave.
        aircraft.acceptSample(context, sampleAt(offsetMetres(stand, 3, 0), context.tick, 0));
        aircraft.acceptSample(context, sampleAt(offsetMetres(stand, 40, 0), context.tick + 300, 5));
        EXPECT_TRUE(aircraft.leaveStand);
        // Light, HighPerf and Rotorcraft leave the stand without being towed.
        EXPECT_EQ(aircraft.towed, category == Buzjets || category == Large || category == Heavy);
        EXPECT_FALSE(aircraft.standArg);
        EXPECT_EQ(aircraft.extrapolationSteps, 0);
        // The front sample becomes due on the next tick. Otherwise the aircraft would go on
        // waiting for the sample placed a week ahead.
        EXPECT_EQ(aircraft.samples.front().playTick, context.tick + 1);
        context.tick = 1000;
    }
}

TEST_F(Acceptance, APushedBackAircraftDrivesOffOnlyWhenItsSamplesLeadAway)
{
    LiveAircraft aircraft = onGround(MovementState::PushedBack, 0);
    aircraft.pushBackMark = 900;
    aircraft.extrapolationSteps = 1;
    const double h = aircraft.halfSpan * 1852;
    // The distances shrink from 3.0 to 2.0 half spans and then grow to 2.5, and none of them is
    // queued. The 2.8 that follows is accepted although 3.0 and 2.9 were not, so the trend decides
    // here and not the distance alone.
    for (double multiple : {3.0, 2.9, 2.0, 2.5}) {
        aircraft.acceptSample(context, sampleAt(offsetMetres(stand, multiple * h, 0), 2000, 5));
        EXPECT_EQ(aircraft.movementState, MovementState::PushedBack) << multiple;
        EXPECT_EQ(aircraft.samples.size(), 1u);
    }
    aircraft.acceptSample(context, sampleAt(offsetMetres(stand, 2.8 * h, 0), 2000, 5));
    EXPECT_EQ(aircraft.movementState, MovementState::Taxiing);
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.extrapolationSteps, 0);
    EXPECT_EQ(aircraft.samples.front().playTick, 1001);

    LiveAircraft far = onGround(MovementState::PushedBack, 0);
    far.pushBackMark = 900;
    // At 6.5 half spans one sample is enough, with no earlier ones to show a trend.
    far.acceptSample(context, sampleAt(offsetMetres(stand, 6.5 * h, 0), 2000, 5));
    EXPECT_EQ(far.movementState, MovementState::Taxiing);
}

TEST_F(Acceptance, DuringThePushBackASampleOnlyChoosesTheSide)
{
    // The aircraft faces north, so a track of 90 lies to its right and gives true, and 270 lies to
    // its left and gives false. The sample itself is never queued.
    for (const auto& [track, side] : {std::pair{90.0, true}, std::pair{270.0, false}}) {
        LiveAircraft aircraft = onGround(MovementState::PushingBack, 2);
        aircraft.pushBackPhase = 2;
        aircraft.heading = 0.0;
        PositionSample sample = sampleAt(offsetMetres(stand, -20, 0), 2000, 2);
        sample.track = track;
        aircraft.acceptSample(context, sample);
        EXPECT_TRUE(aircraft.pushBackAltSideValid);
        EXPECT_EQ(aircraft.pushBackAltSide, side);
        EXPECT_EQ(aircraft.samples.size(), 1u);
    }
    LiveAircraft early = onGround(MovementState::PushingBack, 2);
    // In phase 3 the same track no longer chooses a side.
    early.pushBackPhase = 3;
    PositionSample sample = sampleAt(offsetMetres(stand, -20, 0), 2000, 2);
    sample.track = 90;
    early.acceptSample(context, sample);
    EXPECT_FALSE(early.pushBackAltSideValid);
}

TEST_F(Acceptance, TakeOffRunAndTouchAndGo)
{
    LiveAircraft run = onGround(MovementState::Taxiing, 45);
    run.onGround = true;
    run.acceptSample(context, sampleAt(offsetMetres(stand, 200, 0), 2000, 50));
    EXPECT_TRUE(recorder.called("take-off configuration"));

    // Without this, calls made for the first aircraft could satisfy the checks on the second.
    recorder.calls.clear();
    LiveAircraft rolling = onGround(MovementState::Taxiing, 120);
    rolling.onGround = true;
    rolling.landingRoll = true;
    rolling.approach = true;
    rolling.heading = 0.0;
    rolling.previousMovementState = MovementState::Airborne;
    // The aircraft is in its landing roll, but the data climbs from 20 to 80 ft while the speed
    // rises from 130 to 140. That is read as a touch-and-go, so the take-off begins and the
    // approach ends.
    rolling.samples.push_back(sampleAt(offsetMetres(stand, 500, 0), 1500, 130, 20));
    rolling.acceptSample(context, sampleAt(offsetMetres(stand, 1000, 0), 2000, 140, 80));
    EXPECT_TRUE(rolling.takingOff);
    EXPECT_EQ(rolling.movementState, MovementState::Taxiing);
    EXPECT_EQ(rolling.previousMovementState, MovementState::Airborne);
    EXPECT_FALSE(rolling.approach);
    EXPECT_TRUE(recorder.called("throttle 3"));
    EXPECT_TRUE(recorder.called("event 219 16383"));
    EXPECT_TRUE(recorder.called("lights 1111111"));
    EXPECT_EQ(rolling.lateWindow, 5000);
    EXPECT_EQ(rolling.samples.size(), 3u);
}

TEST_F(Acceptance, OnApproachSamplesBehindTheAircraftAreDropped)
{
    LiveAircraft aircraft = inTheAir();
    aircraft.approach = true;
    aircraft.heading = 0.0;
    // The aircraft heads north and this sample lies to the south, so taking it would turn the
    // aircraft round on final approach.
    aircraft.acceptSample(context, sampleAt({stand.lat - 0.01, stand.lon}, 2000, 150, 2500));
    EXPECT_EQ(aircraft.samples.size(), 1u);
    aircraft.acceptSample(context, sampleAt({stand.lat + 0.01, stand.lon}, 2000, 150, 2500));
    // The offered speed of 160 is cut to the 150 of the sample before it, so an approach does not
    // speed up again.
    aircraft.acceptSample(context, sampleAt({stand.lat + 0.02, stand.lon}, 2500, 160, 2300));
    ASSERT_EQ(aircraft.samples.size(), 3u);
    EXPECT_EQ(aircraft.samples.back().groundSpeed, 150) << "not faster than the sample before";
    // A sample that lies behind the last one takes its place.
    aircraft.acceptSample(context, sampleAt({stand.lat + 0.015, stand.lon}, 3000, 150, 2200));
    EXPECT_EQ(aircraft.samples.size(), 3u);
    EXPECT_DOUBLE_EQ(aircraft.samples.back().position.lat, stand.lat + 0.015);
}

TEST_F(Acceptance, AnExtrapolatingAircraftInTheAirIgnoresSamplesBehindIt)
{
    LiveAircraft aircraft = inTheAir();
    aircraft.onGround = false;
    aircraft.heading = 0.0;
    aircraft.extrapolationSteps = 5;
    // A sample behind the aircraft leaves the extrapolation running with its five steps. The next
    // one lies ahead, so it is queued and sets the count back to zero.
    aircraft.acceptSample(context, sampleAt({stand.lat - 0.01, stand.lon}, 2000, 200, 3000));
    EXPECT_EQ(aircraft.samples.size(), 1u);
    EXPECT_EQ(aircraft.extrapolationSteps, 5);
    aircraft.acceptSample(context, sampleAt({stand.lat + 0.01, stand.lon}, 2000, 200, 3000));
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.extrapolationSteps, 0);
    EXPECT_EQ(aircraft.earlyWindow, 3000);
}

} // namespace
} // namespace apx
