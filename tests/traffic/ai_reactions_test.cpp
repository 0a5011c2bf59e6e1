// The worker's reactions to a created object, a touchdown and the end of the wait: the records'
// changes and the commands they leave for the simulator.
#include "tests/traffic/notice_fixture.h"
#include "traffic/ai_reactions.h"
#include "traffic/traffic_tick.h"

#include <gtest/gtest.h>

namespace apx::test {
namespace {

namespace fs = std::filesystem;

// The tests put a live aircraft into a known state, trigger a reaction, then compare the record's
// fields, the queued events, the calls the recorder caught, and the log or status text.
class ReactionTest : public NoticeTest {
protected:
    // Notices made here carry 4.5 as their last value, which the stand test finds again in
    // heightAboveGround.
    static SimNotice created(uint32_t objectId, uint32_t hexId) { return notice(noticeLiveCreated, objectId, hexId, 0.0, 4.5); }
};

// The fields set first all hold values that the reaction must overwrite, so a field left untouched
// shows up as a failure. The route of LHR to JFK is what makes a flight plan possible.
TEST_F(ReactionTest, AnAircraftCreatedAtItsStandIsOnTheGroundAndGetsItsPlanAndStaticCgRequest)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", false, MovementState::AtStand);
    aircraft.origin = "LHR";
    aircraft.destination = "JFK";
    aircraft.rotationCountdown = 30;
    aircraft.verticalRate = 0.2;
    aircraft.recreate = true;
    aircraft.standNumber = 3;
    // Stand 3 is queued twice, with another stand between, because the aircraft now occupies it:
    // both entries must go, not just the first. The queue 3, 4, 3, 5 becomes 4, 5, with the order
    // of the rest kept.
    for (const uint32_t stand : {3u, 4u, 3u, 5u}) {
        ParkingItem item;
        item.standNumber = stand;
        item.callsign = "EZY" + std::to_string(stand);
        parkAirport.parkingQueue.push_back(item);
    }
    ASSERT_TRUE(liveAIAdded(aircraft, created(50, 0x4CA001)));

    EXPECT_EQ(aircraft.objectId, 50u);
    EXPECT_EQ(aircraft.heightAboveGround, 4.5);
    EXPECT_TRUE(aircraft.onGround);
    EXPECT_EQ(aircraft.verticalRate, 0.0);
    // The countdown drops from 30 to 1, not to 0.
    EXPECT_EQ(aircraft.rotationCountdown, 1);
    EXPECT_FALSE(aircraft.recreate);
    EXPECT_NE(aircraft.parkedSince, 0u);
    // Being added does not yet make the object count as in the simulator; setInitialState does
    // that, as a later test shows.
    EXPECT_EQ(aircraft.objectState, ObjectState::CreateRequested);
    ASSERT_EQ(parkAirport.parkingQueue.size(), 2u);
    EXPECT_EQ(parkAirport.parkingQueue[0].callsign, "EZY4");
    EXPECT_EQ(parkAirport.parkingQueue[1].callsign, "EZY5");

    EXPECT_TRUE(aircraft.flightPlanSet);
    // The plan file is named after the object id, so id 50 gives 50.pln, and the same full path
    // goes to the simulator.
    const fs::path plan = flightPlanFolder / "50.pln";
    EXPECT_TRUE(fs::exists(plan));
    EXPECT_EQ(recorder.callsOf<AISetAircraftFlightPlanCall>(),
              (std::vector<AISetAircraftFlightPlanCall>{{50, plan.string(), requestFlightPlan}}));
    EXPECT_EQ(recorder.callsOf<RequestDataOnSimObjectCall>(),
              (std::vector<RequestDataOnSimObjectCall>{
                  {requestStaticCg, defineStaticCg, 50, SIMCONNECT_PERIOD_ONCE, 0, 0, 0, 0}}));
}

// Counterpart of the stand test: the climb rate of 0.2 and the countdown of 30 would be reset on
// the ground, but must survive when the aircraft is created in flight.
TEST_F(ReactionTest, AnAircraftCreatedInTheAirKeepsItsClimbAndRotation)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", true, MovementState::Airborne);
    aircraft.rotationCountdown = 30;
    aircraft.verticalRate = 0.2;
    ASSERT_TRUE(liveAIAdded(aircraft, created(50, 0x4CA001)));
    EXPECT_FALSE(aircraft.onGround);
    EXPECT_EQ(aircraft.verticalRate, 0.2);
    EXPECT_EQ(aircraft.rotationCountdown, 30);
    // No route: no plan, and no complaint about it.
    EXPECT_FALSE(aircraft.flightPlanSet);
    EXPECT_TRUE(recorder.callsOf<AISetAircraftFlightPlanCall>().empty());
    EXPECT_EQ(statusText(), "");
}

TEST_F(ReactionTest, AnObjectIdOfTwoOrLessIsRefusedButTheAircraftStillWaits)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", false);
    // The notice goes through a whole pass here instead of a direct call, so the wait list can be
    // checked too. Id 2 is the highest refused value: the record keeps id 0, its wait entry stays
    // and no request is sent.
    passes(1, {created(2, 0x4CA001)});
    EXPECT_EQ(aircraft.objectId, 0u);
    EXPECT_EQ(g_waitList.size(), 1u);
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_NE(log().find("BAW1 objectId in liveAIAdded 2"), std::string::npos);
}

TEST_F(ReactionTest, AFailedPlanOrStaticCgRequestIsReported)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", false);
    aircraft.origin = "LHR";
    aircraft.destination = "JFK";
    // Both failures are armed beforehand because a single liveAIAdded call makes both requests.
    // The plan's failure must not stop the static CG request, or its log line would be missing.
    recorder.failNext<AISetAircraftFlightPlanCall>();
    recorder.failNext<RequestDataOnSimObjectCall>();
    const int32_t errorsBefore = simConnectErrorCount;
    liveAIAdded(aircraft, created(50, 0x4CA001));
    EXPECT_FALSE(aircraft.flightPlanSet);
    EXPECT_EQ(statusText(), aircraft.nameRegTypeText() + " creating a flight plan failed !");
    EXPECT_NE(log().find("SimConnect request StaticCG fails"), std::string::npos);
    // Two calls fail, but the counter rises by just one.
    EXPECT_EQ(simConnectErrorCount, errorsBefore + 1);
}

// Covers the full roll-out at the park airport. The destination equals the airport's IATA code,
// and g_fastScan starts as true so that its reset can be seen.
TEST_F(ReactionTest, ALandingOnApproachSetsTheRollOutAndSendsSpoilersAndThrottle)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", true, MovementState::Airborne);
    aircraft.objectId = 50;
    aircraft.flareStage = 3;
    aircraft.heading = 1.2;
    aircraft.pitch = -0.07;
    aircraft.bank = 0.035;
    aircraft.staticPitch = 0.0;
    aircraft.origin = "JFK";
    aircraft.destination = "LHR";
    aircraft.fsltl = true;
    parkAirport.airport.iata = "LHR";
    g_fastScan = true;
    aircraft.onLanded();

    EXPECT_TRUE(aircraft.onGround);
    EXPECT_TRUE(aircraft.derotating);
    EXPECT_TRUE(aircraft.landingRoll);
    EXPECT_TRUE(aircraft.standArg);
    EXPECT_FALSE(g_fastScan);
    EXPECT_EQ(g_parkedTwinChecks, (std::list<uint32_t>{0x4CA001}));
    EXPECT_EQ(aircraft.runwayHeading, 1.2);
    EXPECT_EQ(aircraft.rotationCountdown, 1);
    // Each rate is the remaining angle divided by 350. Pitch goes from -0.07 to the static 0.0, so
    // +0.0002 a step; bank goes from 0.035 to level, so -0.0001 a step. The signs must lead
    // towards the target.
    EXPECT_DOUBLE_EQ(aircraft.pitchRate, 0.07 / 350);
    EXPECT_DOUBLE_EQ(aircraft.bankRate, -0.035 / 350);
    EXPECT_EQ(queuedEvents(), (std::vector<Sent>{{50, eventSpoilers, 16383}}));
    const SpoilersThrottleBlock reverse{100.0, -100.0, -100.0};
    // Comparing raw bytes also checks the order and layout of the block: three doubles make the 24
    // bytes named in the call.
    const auto bytes = gf_blockBytes(reverse);
    EXPECT_EQ(recorder.callsOf<SetDataOnSimObjectCall>(),
              (std::vector<SetDataOnSimObjectCall>{
                  {defineSpoilersThrottle, 50, 0, 0, 24, std::vector<unsigned char>(bytes.begin(), bytes.end())}}));
    EXPECT_NE(log().find("BAW1     landed from JFK"), std::string::npos);
}

// A light aircraft gets spoilers only, a rotorcraft throttle only and a heavy one both.
TEST_F(ReactionTest, LandingsSendWhatTheCategoryAllows)
{
    struct Case {
        int32_t category;
        bool spoilers;
        bool throttle;
    };
    for (const Case c : {Case{Light, true, false}, Case{Rotorcraft, false, true}, Case{Heavy, true, true}}) {
        // Earlier aircraft stay in the list, so each round uses its own hex id and object id, and
        // the queue and recorder are emptied to count this landing alone.
        clearQueuedEvents();
        recorder.clearCalls();
        LiveAircraft& aircraft = addLive(0x4CA001 + c.category, "BAW1", true, MovementState::Airborne);
        aircraft.objectId = 50 + c.category;
        aircraft.category = c.category;
        aircraft.approach = true;
        aircraft.onLanded();
        EXPECT_EQ(queuedEvents().size(), c.spoilers ? 1u : 0u) << c.category;
        EXPECT_EQ(recorder.callsOf<SetDataOnSimObjectCall>().size(), c.throttle ? 1u : 0u) << c.category;
    }
    // Not at the park airport: nothing between "landed" and the clock.
    EXPECT_NE(log().find("BAW1     landed "), std::string::npos);
    EXPECT_EQ(log().find("landed from"), std::string::npos);
}

// Without an approach, touchdown sets onGround and stops the vertical movement, but starts no
// roll-out, sends no events and asks for no twin check.
TEST_F(ReactionTest, TouchdownWithoutApproachOnlyMarksTheAircraftOnTheGround)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", false, MovementState::Taxiing);
    aircraft.objectId = 50;
    aircraft.verticalRate = -0.1;
    aircraft.onLanded();
    EXPECT_TRUE(aircraft.onGround);
    EXPECT_EQ(aircraft.verticalRate, 0.0);
    EXPECT_FALSE(aircraft.landingRoll);
    EXPECT_TRUE(queuedEvents().empty());
    EXPECT_TRUE(g_parkedTwinChecks.empty());

    // The movement state outranks the approach flag: an aircraft that has just taken off stays
    // airborne even with approach set.
    LiveAircraft& climbing = addLive(0x4CA002, "BAW2", true, MovementState::TookOff);
    climbing.approach = true;
    climbing.onLanded();
    EXPECT_FALSE(climbing.onGround);
}

TEST_F(ReactionTest, ADerotationOfNoTicksIsLoggedAndSetsThePitchAtOnce)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", true, MovementState::Airborne);
    aircraft.approach = true;
    aircraft.derotationTicks = 0;
    aircraft.staticPitch = 0.01;
    aircraft.bank = 0.2;
    aircraft.onLanded();
    EXPECT_EQ(aircraft.pitchRate, 0.01);
    EXPECT_EQ(aircraft.bankRate, 0.0);
    EXPECT_NE(log().find("BAW1 ! onGround slots 0.0"), std::string::npos);
}

// The events are compared as an ordered list, so their sequence counts as well. In the air the
// engine start comes before the spoilers and nine events are sent; on the ground the spoilers come
// first, and throttle and flaps bring the total to eleven.
TEST_F(ReactionTest, TheInitialStateStartsEnginesAndSetsTheLightsOfWhereTheAircraftIs)
{
    struct Case {
        const char* where;
        bool airborne;
        int32_t movementState;
        std::vector<Sent> events;
    };
    const uint32_t o = 50;
    const Case cases[] = {
        {"climbing out", true, MovementState::Airborne,
         {{o, eventEngineAutoStart, 0}, {o, eventSpoilers, 0}, {o, eventNavLights, 1}, {o, eventBeaconLights, 1},
          {o, eventLandingLights, 1}, {o, eventTaxiLights, 0}, {o, eventStrobes, 1}, {o, eventLogoLights, 1},
          {o, eventCabinLights, 0}}},
        {"at its stand", false, MovementState::AtStand,
         {{o, eventSpoilers, 0}, {o, eventEngineAutoShutdown, 0}, {o, eventNavLights, 1}, {o, eventBeaconLights, 0},
          {o, eventLandingLights, 0}, {o, eventTaxiLights, 0}, {o, eventStrobes, 0}, {o, eventLogoLights, 1},
          {o, eventCabinLights, 1}, {o, eventThrottle, 0}, {o, eventFlaps, 0}}},
        {"taxiing", false, MovementState::Taxiing,
         {{o, eventSpoilers, 0}, {o, eventEngineAutoStart, 0}, {o, eventNavLights, 1}, {o, eventBeaconLights, 1},
          {o, eventLandingLights, 0}, {o, eventTaxiLights, 1}, {o, eventStrobes, 0}, {o, eventLogoLights, 1},
          {o, eventCabinLights, 1}, {o, eventThrottle, 0}, {o, eventFlaps, 3072}}},
    };
    // With this parameter on, the row for the stand expects nav lights 1 although the engines are
    // shut down.
    NAV_LIGHTS_WHILE_PARKED.value = true;
    for (const Case& c : cases) {
        g_liveAircraft.clear();
        clearQueuedEvents();
        LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", c.airborne, c.movementState);
        aircraft.objectId = o;
        aircraft.altitude = 2500.0;
        aircraft.heightAboveGround = 1500.0;
        // Starts at 2 so that the reset to 0 on the ground differs from the value kept in the air.
        aircraft.throttleIndex = 2;
        aircraft.setInitialState();
        EXPECT_EQ(aircraft.objectState, ObjectState::InSimulator) << c.where;
        EXPECT_EQ(queuedEvents(), c.events) << c.where;
        EXPECT_EQ(aircraft.throttleIndex, c.airborne ? 2 : 0) << c.where;
    }
}

// Same setup as the climbing case but higher, at 10500 instead of 2500 and 2000 above ground
// instead of 1500. Landing and logo lights go off and the cabin light comes on.
TEST_F(ReactionTest, HighAircraftFlyWithoutLandingLightsAndWithTheCabinLit)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", true, MovementState::Airborne);
    aircraft.objectId = 50;
    aircraft.altitude = 10500.0;
    aircraft.heightAboveGround = 2000.0;
    aircraft.setInitialState();
    const std::vector<Sent> events = queuedEvents();
    // The indices below rely on the airborne order of nine events, so a different count must stop
    // the test before they are used.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[4], (Sent{50, eventLandingLights, 0}));
    EXPECT_EQ(events[7], (Sent{50, eventLogoLights, 0}));
    EXPECT_EQ(events[8], (Sent{50, eventCabinLights, 1}));
}

TEST_F(ReactionTest, ARotorcraftOnTheGroundGetsNoSpoilersNorFlapsAndItsOwnThrottle)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "EC35", false, MovementState::Taxiing);
    aircraft.objectId = 50;
    aircraft.category = Rotorcraft;
    aircraft.setInitialState();
    const std::vector<Sent> events = queuedEvents();
    ASSERT_FALSE(events.empty());
    // Other aircraft on the ground begin with spoilers and end with flaps. Engine start in front
    // and throttle at the back show that neither was sent.
    EXPECT_EQ(events.front(), (Sent{50, eventEngineAutoStart, 0}));
    EXPECT_EQ(events.back(), (Sent{50, eventThrottle, 16383}));
    // The record still gets a flaps index although no flaps event is sent.
    EXPECT_EQ(aircraft.flapsIndex, 4);
}

} // namespace
} // namespace apx::test
