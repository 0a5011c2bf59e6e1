// Commands for one AI aircraft: what reaches the client-event and removal queues, and when.
#include "airports/stand_table.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "tests/support/temp_dir.h"
#include "traffic/ai_commands.h"
#include "traffic/sim_commands.h"
#include "traffic/sim_ids.h"
#include "traffic/traffic_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace apx {

// Printed by gmock when an expectation fails.
inline void PrintTo(const ClientEvent& event, std::ostream* out)
{
    *out << "{" << event.objectId << ", " << event.eventId << ", " << event.data << "}";
}

// Compares all three fields, so a wrong id, event or value each fails a test. It sits in apx
// rather than in test so that argument-dependent lookup finds it from inside std::vector and
// gmock.
inline bool operator==(const ClientEvent& a, const ClientEvent& b)
{
    return a.objectId == b.objectId && a.eventId == b.eventId && a.data == b.data;
}

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Not zero, because the removal tests use an objectId of 0 for an aircraft that has no object.
constexpr uint32_t objectId = 41;

class AiCommandsTest : public ::testing::Test {
protected:
    // Starts each test with an aircraft already in the simulator; the removal tests that need
    // another state overwrite it. The four strings reappear in the log line that the last test
    // expects.
    void SetUp() override
    {
        TearDown(); // other tests may leave events and removals queued
        aircraft.objectId = objectId;
        aircraft.objectState = ObjectState::InSimulator;
        aircraft.callsignKey = "KLM1234";
        aircraft.registration = "PH-BXA";
        aircraft.airline = "KLM";
        aircraft.type = "B738";
    }

    // The queues and the stand table are globals that outlive the fixture, so they are emptied
    // here. The result of taken() is dropped on purpose: calling it is what drains the event
    // queue.
    void TearDown() override
    {
        taken();
        g_removalQueue.clear();
        parkAirport.stands.clear();
    }

    // The queued client events since the last call.
    static std::vector<ClientEvent> taken()
    {
        // The swap under the lock leaves the shared queue empty, so a second call returns only
        // what was queued in between.
        std::lock_guard lock(simCommands.mutex);
        std::vector<ClientEvent> events;
        events.swap(simCommands.clientEvents);
        return events;
    }

    AiAircraft aircraft;
};

TEST_F(AiCommandsTest, ThrottleIsSentOnlyWhenTheIndexChangesAndIndexFiveIsRememberedUnsent)
{
    struct Step {
        int32_t index;
        std::vector<ClientEvent> sent;
    };
    // The steps share one aircraft, so their order matters. Index 5 queues nothing but is stored,
    // which is why the following 2 sends 8191 again although 2 was the last index sent.
    const std::vector<Step> steps{
        {2, {{objectId, eventThrottle, 8191}}},
        {2, {}},
        {5, {}},
        {2, {{objectId, eventThrottle, 8191}}},
        {0, {{objectId, eventThrottle, 0}}},
        {1, {{objectId, eventThrottle, 4914}}},
        {3, {{objectId, eventThrottle, 11468}}},
        {4, {{objectId, eventThrottle, 16383}}},
    };
    for (const Step& step : steps) {
        aircraft.setThrottle(step.index);
        EXPECT_EQ(taken(), step.sent) << "index " << step.index;
        EXPECT_EQ(aircraft.throttleIndex, step.index);
    }
}

TEST_F(AiCommandsTest, FlapsAreSentOnlyWhenTheIndexChanges)
{
    aircraft.setFlaps(4); // a new aircraft is at 4 already
    EXPECT_THAT(taken(), IsEmpty());
    aircraft.setFlaps(1);
    aircraft.setFlaps(1);
    aircraft.setFlaps(2);
    aircraft.setFlaps(3);
    aircraft.setFlaps(4);
    aircraft.setFlaps(0);
    // Seven calls give five events: the first 4 and the second 1 change nothing. Indices 4 and 0
    // both send 0, yet going from 4 to 0 still queues an event, because the index is compared and
    // not the value.
    EXPECT_THAT(taken(), ElementsAre(ClientEvent{objectId, eventFlaps, 3072}, ClientEvent{objectId, eventFlaps, 10240},
                                     ClientEvent{objectId, eventFlaps, 16383}, ClientEvent{objectId, eventFlaps, 0},
                                     ClientEvent{objectId, eventFlaps, 0}));
    EXPECT_EQ(aircraft.flapsIndex, 0);
}

// Unlike throttle and flaps, gear has no remembered state to compare with, so repeating true
// queues a second 1.
TEST_F(AiCommandsTest, GearIsSentEveryTime)
{
    aircraft.setGear(true);
    aircraft.setGear(true);
    aircraft.setGear(false);
    EXPECT_THAT(taken(), ElementsAre(ClientEvent{objectId, eventGear, 1}, ClientEvent{objectId, eventGear, 1},
                                     ClientEvent{objectId, eventGear, 0}));
}

TEST_F(AiCommandsTest, ARotorcraftGetsThrottleButNoFlapsOrGear)
{
    aircraft.category = Rotorcraft;
    aircraft.setFlaps(1);
    aircraft.setGear(true);
    aircraft.setThrottle(4);
    EXPECT_THAT(taken(), ElementsAre(ClientEvent{objectId, eventThrottle, 16383}));
    // The skipped flaps command must not be stored either: the index stays at its initial 4, not
    // 1.
    EXPECT_EQ(aircraft.flapsIndex, 4);
}

// The index has to be checked before anything is stored or queued, so a throw leaves the initial 5
// and 4 in place. Throttle accepts 5 although it sends nothing for it, so 6 is the first index too
// high; for flaps it is 5.
TEST_F(AiCommandsTest, AnIndexOutsideTheTablesRaisesOutOfRangeAndSendsNothing)
{
    EXPECT_THROW(aircraft.setThrottle(6), std::out_of_range);
    EXPECT_THROW(aircraft.setFlaps(5), std::out_of_range);
    EXPECT_THROW(aircraft.setFlaps(-1), std::out_of_range);
    EXPECT_THAT(taken(), IsEmpty());
    EXPECT_EQ(aircraft.throttleIndex, 5);
    EXPECT_EQ(aircraft.flapsIndex, 4);
}

TEST_F(AiCommandsTest, LightEventsGoOutInTheirFixedOrder)
{
    // Neighbouring values differ, so a value shifted by one place would show up. The two
    // single-light calls that follow add one event each, reusing ids 208 and 212.
    gf_queueLightEvents(objectId, {1, 0, 1, 0, 1, 0, 1});
    gf_queueNavLightsEvent(objectId, 0);
    gf_queueCabinLightsEvent(objectId, 0);
    EXPECT_THAT(taken(), ElementsAre(ClientEvent{objectId, 208, 1}, ClientEvent{objectId, 207, 0},
                                     ClientEvent{objectId, 211, 1}, ClientEvent{objectId, 209, 0},
                                     ClientEvent{objectId, 210, 1}, ClientEvent{objectId, 213, 0},
                                     ClientEvent{objectId, 212, 1}, ClientEvent{objectId, 208, 0},
                                     ClientEvent{objectId, 212, 0}));
}

TEST_F(AiCommandsTest, TheParkedStateStopsTheAircraftAndSetsTheParkedLights)
{
    // With RANDOM on, the cabin light is a matter of chance, as the next test shows; off, it
    // depends only on the stand being for cargo or not.
    RANDOM.value = false;
    struct Case {
        bool navWhileParked;
        bool cargoStand;
        uint32_t nav;
        uint32_t cabin;
    };
    for (const Case c : {Case{true, false, 1, 1}, Case{false, false, 0, 1}, Case{true, true, 1, 0}}) {
        // A new aircraft for each case, because its indices start at 5 and 4. One that was already
        // parked would have both at 0, and unchanged indices send no throttle or flaps event.
        AiAircraft parked;
        parked.objectId = objectId;
        parked.standCargo = c.cargoStand;
        NAV_LIGHTS_WHILE_PARKED.value = c.navWhileParked;
        parked.setParkedState();
        EXPECT_THAT(taken(),
                    ElementsAre(ClientEvent{objectId, eventThrottle, 0}, ClientEvent{objectId, eventFlaps, 0},
                                ClientEvent{objectId, eventEngineAutoShutdown, 0},
                                ClientEvent{objectId, eventNavLights, c.nav}, ClientEvent{objectId, eventBeaconLights, 0},
                                ClientEvent{objectId, eventLandingLights, 0}, ClientEvent{objectId, eventTaxiLights, 0},
                                ClientEvent{objectId, eventStrobes, 0}, ClientEvent{objectId, eventLogoLights, 1},
                                ClientEvent{objectId, eventCabinLights, c.cabin}))
            << "nav " << c.navWhileParked << " cargo " << c.cargoStand;
        EXPECT_EQ(parked.throttleIndex, 0);
        EXPECT_EQ(parked.flapsIndex, 0);
    }
}

TEST_F(AiCommandsTest, WithRandomOnMostParkedAircraftKeepTheirCabinLit)
{
    RANDOM.value = true;
    int lit = 0;
    for (int i = 0; i < 400; ++i) {
        AiAircraft parked;
        parked.objectId = objectId;
        parked.setParkedState();
        // The cabin event comes last in the parked sequence and carries 0 or 1, so the sum counts
        // lit cabins. Taking the events also empties the queue for the next round.
        lit += static_cast<int>(taken().back().data);
    }
    // At nine in ten, about 360 of 400 are lit with a standard deviation of 6, so 300 lies ten
    // deviations below. All 400 lit would have a chance of roughly 5 in 10^19, so neither bound
    // should fail by bad luck.
    EXPECT_GT(lit, 300); // nine in ten
    EXPECT_LT(lit, 400);
}

TEST_F(AiCommandsTest, RemovalOfAnAircraftInTheSimulatorFreesItsStandAndQueuesItsObject)
{
    parkAirport.stands.emplace_back("A1", false);
    parkAirport.stands.emplace_back("A2", false);
    parkAirport.stands[0].number = 1;
    parkAirport.stands[1].number = 2;
    parkAirport.stands[0].occupied = parkAirport.stands[1].occupied = true;
    // Matches the number field of the second stand, not its position in the vector. Both stands
    // start occupied, so freeing the wrong one or both would be noticed.
    aircraft.standNumber = 2;

    aircraft.requestRemoval();

    EXPECT_EQ(aircraft.objectState, ObjectState::Removing);
    EXPECT_THAT(g_removalQueue, ElementsAre(objectId));
    EXPECT_TRUE(parkAirport.stands[0].occupied);
    EXPECT_FALSE(parkAirport.stands[1].occupied);
    // The record is not marked for erasure by this request; it stays, in state Removing, while its
    // object is queued.
    EXPECT_FALSE(aircraft.removeFromBuffer);
}

// With no create requested there is no object to remove, so nothing is queued and the state stays
// None; the flag alone marks the record.
TEST_F(AiCommandsTest, RemovalBeforeAnyCreateRequestOnlyMarksTheRecordForErasure)
{
    aircraft.objectState = ObjectState::None;
    aircraft.objectId = 0;
    aircraft.requestRemoval();
    EXPECT_TRUE(aircraft.removeFromBuffer);
    EXPECT_EQ(aircraft.objectState, ObjectState::None);
    EXPECT_THAT(g_removalQueue, IsEmpty());
}

TEST_F(AiCommandsTest, RemovalOfARequestedCreateWithoutObjectIsMarkedAndWarned)
{
    TempDir dir;
    gf_openLog();
    aircraft.objectState = ObjectState::CreateRequested;
    aircraft.objectId = 0;
    aircraft.requestRemoval();
    // Closed before the file is read, so that the warning has been written out.
    gf_closeLog();
    EXPECT_EQ(aircraft.objectState, ObjectState::Removing);
    // An id of 0 names no object and must not reach the queue, even though the state moves on to
    // Removing.
    EXPECT_THAT(g_removalQueue, IsEmpty());
    // Only a substring is matched, so other log text does not matter, but the runs of spaces
    // count: changing the column widths of the message breaks this test.
    EXPECT_THAT(readFile(dir / "Log.txt"),
                HasSubstr("===> removing act KLM1234  PH-BXA            KLM B738 with objectId=0 ?"));
}

} // namespace
} // namespace test
} // namespace apx
