/*
 * Checks the renewal that brings aircraft already parked in line with the current half hour. The
 * fixture tests set up stands with their uses, place aircraft on them, call gf_renewStaticParking
 * and look at who is marked Removing, who stays and who is queued for creation. Aircraft lists,
 * removal queue, settings and the callsigns of the live feed are shared globals. Stands must be
 * added and numbered before park is called, since it takes number and position from the stand.
 */
#include "tests/airports/static_fixture.h"

#include "airports/static_creation.h"
#include "liveries/livery_index.h"
#include "traffic/traffic_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

namespace apx::test {
namespace {

constexpr int32_t monday = 1;
constexpr int32_t wednesday = 3;
constexpr int32_t thursday = 4;
constexpr int32_t sunday = 7;

class RenewalTest : public StaticParkingTest {
protected:
    void SetUp() override
    {
        StaticParkingTest::SetUp();
        liveryIndex = LiveryIndex{};
        // All uses in these tests are KLM with a B738, so this one title covers every aircraft
        // that might be created.
        liveryIndex.airlineTypeTitles[0]["KLM"]["B738"] = {title};
        parkAirport.standsLoaded = true;
        g_weekTimeNow = makeWeekTime(wednesday, 20);
    }
    void TearDown() override
    {
        // The index is global, so it is emptied for the tests that follow.
        liveryIndex = LiveryIndex{};
        StaticParkingTest::TearDown();
    }
    // A statically parked aircraft in the simulator on the stand.
    static AiAircraft& park(const std::string& callsign, const std::string& standId, WeekTime since,
                            const std::string& second = "")
    {
        // The stand must already have its number, because the aircraft is tied to the stand by it.
        const Stand& at = stand(standId);
        Aircraft identity;
        identity.airline = "KLM";
        identity.type = "B738";
        identity.callsign = callsign;
        identity.secondCallsign = second;
        identity.callsignKey = callsign + "*";
        // Taken before the aircraft is added, so in a list that starts empty the ids run 100, 101,
        // 102 in the order of the park calls.
        const auto objectId = static_cast<uint32_t>(100 + g_parkedAircraft.size());
        AiAircraft& parked = g_parkedAircraft.emplace_back(std::move(identity), at.number, at.position, 0.0, false);
        parked.objectState = ObjectState::InSimulator;
        parked.objectId = objectId;
        parked.parkedSince = since;
        return parked;
    }
    static std::vector<std::string> queuedCallsigns()
    {
        std::vector<std::string> callsigns;
        for (const ParkingItem& item : parkAirport.parkingQueue)
            callsigns.push_back(item.callsign);
        return callsigns;
    }

    const std::string title = "KLM Boeing 737-800";
};

TEST(RenewalWeekOrder, SundayComesBeforeMonday)
{
    struct Case {
        WeekTime a;
        WeekTime b;
        bool before;
    };
    // Sunday is day 7 and Monday day 1, yet Sunday slot 40 has to come before Monday slot 1, so
    // comparing the day numbers is not enough. Equal times are not before one another, and slot 47
    // is followed by slot 0 of the next day.
    for (const Case& c : {Case{makeWeekTime(sunday, 40), makeWeekTime(monday, 1), true},
                          Case{makeWeekTime(monday, 1), makeWeekTime(sunday, 40), false},
                          Case{makeWeekTime(wednesday, 5), makeWeekTime(wednesday, 6), true},
                          Case{makeWeekTime(wednesday, 6), makeWeekTime(wednesday, 6), false},
                          Case{makeWeekTime(2, 47), makeWeekTime(wednesday, 0), true}})
        EXPECT_EQ(lf_weekTimeBefore(c.a, c.b), c.before) << weekDay(c.a) << "/" << weekSlot(c.a);
}

TEST_F(RenewalTest, EndedAndLiveUsesGoMatchingOnesStayAndNewOnesAreQueued)
{
    // Now is slot 20 and the fit is 4, so slots 16 to 20 count. KLM1 ended in slot 12 and goes,
    // KLM2 is still in use and stays, and KLM3 has no aircraft yet and is queued. KLM4 would fit
    // too, but its callsign is in the live feed.
    addStand("A", 0, 20, {use("KLM", "B738", "R1", "KLM1", wednesday, {10, 11, 12})});
    addStand("B", 200, 20, {use("KLM", "B738", "R2", "KLM2", wednesday, {18, 19, 20})});
    addStand("C", 400, 20, {use("KLM", "B738", "R3", "KLM3", wednesday, {20})});
    addStand("D", 600, 20, {use("KLM", "B738", "R4", "KLM4", wednesday, {20})});
    numberStands();
    park("KLM1", "A", makeWeekTime(wednesday, 10));
    park("KLM2", "B", makeWeekTime(wednesday, 18));
    park("KLM4", "D", makeWeekTime(wednesday, 19));
    // An earlier aircraft of stand A still on its way out is not removed a second time.
    park("KLM9", "A", makeWeekTime(wednesday, 2)).objectState = ObjectState::Removing;
    // The swap puts KLM9, which is already leaving, ahead of KLM1 in the list. Taking the first
    // aircraft found on stand A would now pick the wrong one.
    std::swap(g_parkedAircraft[0], g_parkedAircraft[3]);
    trafficReader.feed.callsignsSeen = {"KLM4"};
    MAX_FIT.value = 4;

    gf_renewStaticParking();

    EXPECT_EQ(queuedCallsigns(), std::vector<std::string>{"KLM3"});
    EXPECT_EQ(g_parkedAircraft[3].objectState, ObjectState::Removing);
    EXPECT_EQ(g_parkedAircraft[1].objectState, ObjectState::InSimulator);
    EXPECT_EQ(g_parkedAircraft[2].objectState, ObjectState::Removing);
    // Id 100 is KLM1 and 102 is KLM4; KLM1 comes first although it now lies behind KLM4 in the
    // list. The leaving KLM9 has id 103 and must not appear.
    EXPECT_EQ(g_removalQueue, (std::deque<uint32_t>{100, 102}));
    ASSERT_EQ(staticStayers.size(), 1u);
    // The stayers are still listed after the call, while the list of removals is empty again.
    EXPECT_EQ(staticStayers[0].callsignKey, "KLM2*");
    EXPECT_TRUE(staticRemovals.empty());
    EXPECT_TRUE(parkingBusy);
    EXPECT_NE(logText().find("Parking adjustments: 2 to be removed, 1 to be added"), std::string::npos);
}

TEST_F(RenewalTest, AircraftParkedBeforeTheNewUseBeganMakesRoomForIt)
{
    // From Monday slot 1 it takes two steps back, over Monday 0, to reach Sunday 47. The fit of 2
    // is just enough for that.
    g_weekTimeNow = makeWeekTime(monday, 1);
    addStand("A", 0, 20, {use("KLM", "B738", "R2", "KLM2", sunday, {47})});
    numberStands();
    // Parked since slot 40, before the new use begins in slot 47, so the stand is handed over.
    park("KLM1", "A", makeWeekTime(sunday, 40));
    MAX_FIT.value = 2;

    gf_renewStaticParking();

    EXPECT_EQ(queuedCallsigns(), std::vector<std::string>{"KLM2"});
    EXPECT_EQ(parkAirport.parkingQueue[0].offset, 2);
    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::Removing);
}

TEST_F(RenewalTest, AircraftParkedSinceTheNewUseBeganKeepsTheStand)
{
    addStand("A", 0, 20, {use("KLM", "B738", "R2", "KLM2", wednesday, {19})});
    numberStands();
    // KLM1 has no use on this stand, but it came in slot 19, the slot in which the use of KLM2
    // begins. Not being earlier than that is enough to keep the stand.
    park("KLM1", "A", makeWeekTime(wednesday, 19));
    MAX_FIT.value = 2;

    gf_renewStaticParking();

    EXPECT_TRUE(parkAirport.parkingQueue.empty());
    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::InSimulator);
}

TEST_F(RenewalTest, TurnaroundIsCreatedAgainUnderItsNextFlightsCallsign)
{
    // Slot 20 is the last one of this use, and its next flight is KLM6. The parked KLM5 goes and
    // the same use is queued again, so that the new aircraft can carry the second callsign.
    addStand("A", 0, 20, {use("KLM", "B738", "R1", "KLM5", wednesday, {18, 19, 20}, "KLM6")});
    numberStands();
    park("KLM5", "A", makeWeekTime(wednesday, 18), "KLM6");
    MAX_FIT.value = 2;

    gf_renewStaticParking();

    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::Removing);
    ASSERT_EQ(queuedCallsigns(), std::vector<std::string>{"KLM5"});
    EXPECT_FALSE(parkAirport.parkingQueue[0].nextSlotToo);
    EXPECT_TRUE(staticStayers.empty());

    // The queue item still says KLM5; the second callsign shows up only at creation. The old
    // aircraft stays in the list while it is being removed, hence two entries.
    gf_createNextStaticParked();
    ASSERT_EQ(g_parkedAircraft.size(), 2u);
    EXPECT_EQ(g_parkedAircraft[1].callsignKey, "KLM6*");
    // The new aircraft counts as parked since the start of the use, not since the current slot 20.
    EXPECT_EQ(g_parkedAircraft[1].parkedSince, makeWeekTime(wednesday, 18));
}

TEST_F(RenewalTest, TooManyStayersLoseTheOneParkedLongest)
{
    addStand("A", 0, 20, {use("KLM", "B738", "R1", "KLM1", wednesday, {12, 13, 14, 15, 16, 17, 18, 19, 20})});
    addStand("B", 200, 20, {use("KLM", "B738", "R2", "KLM2", wednesday, {18, 19, 20})});
    numberStands();
    park("KLM1", "A", makeWeekTime(wednesday, 12));
    park("KLM2", "B", makeWeekTime(wednesday, 18));
    // Both aircraft fit the current slot, but only one is wanted. KLM1 has stood there since slot
    // 12 and KLM2 since slot 18, so KLM1 gives way.
    CUSTOM_MAX_PARK.value = 1;

    gf_renewStaticParking();

    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::Removing);
    EXPECT_EQ(g_parkedAircraft[1].objectState, ObjectState::InSimulator);
    EXPECT_TRUE(parkAirport.parkingQueue.empty());
}

TEST_F(RenewalTest, LiveAircraftParkedBeyondTheWantedCountGoLongestSilentFirstAndKeepTheirStands)
{
    addStand("A", 0, 20, {use("KLM", "B738", "R1", "KLM1", wednesday, {20})});
    addStand("B", 200, 20, {use("KLM", "B738", "R2", "KLM2", wednesday, {20})});
    addStand("C", 400, 20, {use("KLM", "B738", "R3", "KLM3", wednesday, {20})});
    numberStands();
    // The clock is counted in units of 100 ns, 10,000,000 to the second.
    const int64_t now = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    for (const auto& [key, standNumber, silentMinutes] :
         {std::tuple{"DLH1", 1u, 5}, std::tuple{"DLH2", 2u, 30}, std::tuple{"DLH3", 3u, 1}}) {
        LiveAircraft& live = g_liveAircraft.emplace_back();
        live.callsignKey = key;
        live.standNumber = standNumber;
        live.movementState = MovementState::AtStand;
        live.objectState = ObjectState::InSimulator;
        live.objectId = 200 + standNumber;
        // One minute is 60 * 10,000,000 = 600,000,000 units. Five minutes already exceed the
        // signed 32-bit range, so the product is formed in 64 bits.
        live.parkedClock = now - int64_t{silentMinutes} * 600'000'000;
    }
    // Three live aircraft face a count of 2, so one has to go: DLH2, silent for 30 minutes. The
    // two that stay use up the count, which leaves no room for the KLM uses.
    CUSTOM_MAX_PARK.value = 2;

    gf_renewStaticParking();

    EXPECT_EQ(g_liveAircraft[1].objectState, ObjectState::Removing);
    EXPECT_EQ(g_liveAircraft[0].objectState, ObjectState::InSimulator);
    EXPECT_EQ(g_liveAircraft[2].objectState, ObjectState::InSimulator);
    EXPECT_EQ(g_parkedLiveList.size(), 2u);
    // The stands of the live aircraft that stay are not given to parked ones.
    EXPECT_TRUE(parkAirport.parkingQueue.empty());
    EXPECT_NE(logText().find("Parking adjustments: 1 more live ac than wanted"), std::string::npos);
}

TEST_F(RenewalTest, LearnedUseReachesBackIntoTheDayBeforeOnlyAfterTestingToday)
{
    struct Case {
        const char* name;
        std::vector<StandOption> options;
        bool stays;
    };
    // Seen from Thursday slot 3, Wednesday slot 40 lies 48 + 3 - 40 = 11 half hours back and slot
    // 39 lies 12 back. With a fit of 10 the first still keeps the aircraft and the second does
    // not. The Thursday use in slot 20 is not current either, but it has to exist: without a use
    // today, the day before does not help.
    const Case cases[] = {
        {"yesterday within the window",
         {use("KLM", "B738", "R1", "KLM1", thursday, {20}), use("KLM", "B738", "R1", "KLM1", wednesday, {40})}, true},
        {"yesterday before the window",
         {use("KLM", "B738", "R1", "KLM1", thursday, {20}), use("KLM", "B738", "R1", "KLM1", wednesday, {39})}, false},
        {"nothing today to test", {use("KLM", "B738", "R1", "KLM1", wednesday, {40})}, false},
    };
    g_weekTimeNow = makeWeekTime(thursday, 3);
    MAX_FIT.value = 10;
    PARK_SOFT.value = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one fixture, so stands, aircraft and pending removals of the case
        // before are dropped.
        parkAirport.stands.clear();
        g_parkedAircraft.clear();
        g_removalQueue.clear();
        // The search leaves the reserved stand alone, so only the learned use decides.
        parkAirport.reservedStand = "A";
        addStand("A", 0, 20, c.options);
        numberStands();
        park("KLM1", "A", makeWeekTime(wednesday, 40));

        gf_renewStaticParking();

        // The reserved stand is the only one, so the search finds nothing and runs up to its
        // limit.
        EXPECT_EQ(staticFit.real, 10);
        EXPECT_EQ(g_parkedAircraft[0].objectState, c.stays ? ObjectState::InSimulator : ObjectState::Removing);
    }
}

} // namespace
} // namespace apx::test
