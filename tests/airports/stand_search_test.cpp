/*
 * Exercises the stand search of static parking, which picks learned uses whose half hour lies a
 * given number of steps before a searched week time. A test lays out stands with addStand, calls
 * numberStands so that numbers and neighbours exist, and then searches. The search writes its
 * outcome back into the shared parkAirport: it marks stands as taken, blocks their neighbours and
 * sets the sequence of a dropped use to 0. The order of searches within a test therefore matters,
 * and loops over cases rebuild the stands first.
 */
#include "tests/airports/static_fixture.h"

#include <gtest/gtest.h>

namespace apx::test {
namespace {

// Days run from 1 for Monday to 7 for Sunday and half hours from 0 to 47, so one step back from
// Monday 0 is Sunday 47.
constexpr int32_t monday = 1;
constexpr int32_t wednesday = 3;
constexpr int32_t sunday = 7;

class StandSearchTest : public StaticParkingTest {
protected:
    // The result list starts empty on each call, so what is returned comes from this call alone.
    // Effects of earlier calls show up through the flags left on the stands.
    std::vector<StandCandidate> search(WeekTime weekTime, int32_t offset, bool soft = false)
    {
        std::vector<StandCandidate> results;
        lf_searchStands(weekTime, soft, offset, results, previous);
        return results;
    }
    static std::vector<std::string> callsigns(const std::vector<StandCandidate>& results)
    {
        std::vector<std::string> texts;
        for (const StandCandidate& candidate : results)
            texts.push_back(candidate.callsign);
        return texts;
    }

    // Candidates chosen earlier, as the search sees them. A use whose registration is already in
    // here gets dropped, so the list stays empty unless a test wants that.
    std::vector<StandCandidate> previous;
};

TEST(WeekTimeSteps, MoveBackAndForwardAcrossMidnightAndTheWeekEnd)
{
    struct Case {
        WeekTime from;
        int32_t back;
        WeekTime expected;
    };
    // In the first case 1 - 3 = -2, which becomes half hour 46 of the day before, and the day
    // before 1 is 7. The last case steps back 47 from Tuesday 0: 0 - 47 + 48 = 1 on Monday.
    for (const Case& c : {Case{makeWeekTime(monday, 1), 3, makeWeekTime(sunday, 46)},
                          Case{makeWeekTime(wednesday, 10), 4, makeWeekTime(wednesday, 6)},
                          Case{makeWeekTime(wednesday, 0), 0, makeWeekTime(wednesday, 0)},
                          Case{makeWeekTime(2, 0), 47, makeWeekTime(monday, 1)}})
        EXPECT_EQ(gf_weekTimeMinus(c.from, c.back), c.expected) << weekDay(c.from) << "/" << weekSlot(c.from);
    EXPECT_EQ(gf_nextHalfHour(makeWeekTime(sunday, 47)), makeWeekTime(monday, 0));
    EXPECT_EQ(gf_nextHalfHour(makeWeekTime(wednesday, 20)), makeWeekTime(wednesday, 21));
}

TEST_F(StandSearchTest, FindsUsesAtTheSearchedHalfHourOnlyAndReachesIntoTheDayBefore)
{
    // B is used two half hours before the searched time, C in the last half hour of Tuesday, and D
    // at the right half hour but on Monday. The callsign that comes back shows which part of the
    // time comparison was applied.
    addStand("A", 0, 20, {use("KLM", "B738", "PH-BXA", "KLM1", wednesday, {20})});
    addStand("B", 200, 20, {use("KLM", "B738", "PH-BXB", "KLM2", wednesday, {18})});
    addStand("C", 400, 20, {use("KLM", "B738", "PH-BXC", "KLM3", wednesday - 1, {47})});
    addStand("D", 600, 20, {use("KLM", "B738", "PH-BXD", "KLM4", monday, {20})});
    numberStands();

    EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 0)), std::vector<std::string>{"KLM1"});
    EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 2)), std::vector<std::string>{"KLM2"});
    // One step before Wednesday 0 is Tuesday 47, so the day has to move back together with the
    // half hour. The stand number 3 follows from C being the third stand added.
    const std::vector<StandCandidate> yesterday = search(makeWeekTime(wednesday, 0), 1);
    ASSERT_EQ(yesterday.size(), 1u);
    EXPECT_EQ(yesterday[0].callsign, "KLM3");
    EXPECT_EQ(yesterday[0].offset, 1);
    EXPECT_EQ(yesterday[0].standNumber, 3u);
    EXPECT_TRUE(stand("A").taken && stand("B").taken && stand("C").taken);
    EXPECT_FALSE(stand("D").taken);
    // A filled stand is not searched again.
    EXPECT_TRUE(search(makeWeekTime(wednesday, 20), 0).empty());
}

TEST_F(StandSearchTest, WeekOptionAcceptsUsesOfAnyDay)
{
    addStand("A", 0, 20, {use("KLM", "B738", "PH-BXA", "KLM1", monday, {20})});
    numberStands();
    // This miss must leave the stand untaken, otherwise the second search would find nothing even
    // with the week option on.
    EXPECT_TRUE(search(makeWeekTime(wednesday, 20), 0).empty());
    WEEK.value = true;
    EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 0)), std::vector<std::string>{"KLM1"});
}

TEST_F(StandSearchTest, WithoutRandomTheFirstQualifyingUseWins)
{
    // KLM1 comes first in the list but is used at 19, so list order decides only between KLM2 and
    // KLM3, which both match half hour 20.
    addStand("A", 0, 20,
             {use("KLM", "B738", "PH-BXA", "KLM1", wednesday, {19}), use("KLM", "B738", "PH-BXB", "KLM2", wednesday, {20}),
              use("KLM", "B738", "PH-BXC", "KLM3", wednesday, {20})});
    numberStands();
    EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 0)), std::vector<std::string>{"KLM2"});
}

TEST_F(StandSearchTest, WithRandomTheUseOfTheAircraftParkedThereIsKept)
{
    RANDOM.value = true;
    // A random pick among three matching uses could hit KLM3 by luck, so one round would prove
    // little. The stands are rebuilt in each round because a successful search marks the stand as
    // taken.
    for (int round = 0; round < 20; ++round) {
        parkAirport.stands.clear();
        addStand("A", 0, 20,
                 {use("KLM", "B738", "PH-BXA", "KLM1", wednesday, {20}), use("KLM", "B738", "PH-BXB", "KLM2", wednesday, {20}),
                  use("KLM", "B738", "PH-BXC", "KLM3", wednesday, {20}, "KLM4")});
        numberStands();
        g_parkedAircraft.clear();
        Aircraft identity;
        identity.airline = "KLM";
        identity.type = "B738";
        // KLM4 is the second callsign of the KLM3 use. The parked name, without its star,
        // therefore has to be compared with both callsigns of a use.
        identity.callsignKey = "KLM4*";
        g_parkedAircraft.emplace_back(std::move(identity), 1, stand("A").position, 0.0, false);
        EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 0)), std::vector<std::string>{"KLM3"});
    }
}

TEST_F(StandSearchTest, UsesOfAircraftAlreadyChosenLiveQueuedOrParkedLiveAreDroppedForGood)
{
    struct Case {
        const char* name;
        void (*prepare)(std::vector<StandCandidate>& chosen);
    };
    // Each entry collides with the first use through a single property and differs in the rest:
    // the queued KLM7, for example, shares registration PH-BXA but neither callsign. The live name
    // KLM1_ has to count as KLM1.
    const Case cases[] = {
        {"registration chosen before", [](std::vector<StandCandidate>& chosen) {
             chosen.push_back({"KLM", "B738", 9, 0, "PH-BXA", "KLM9", "", true});
         }},
        {"callsign live", [](std::vector<StandCandidate>&) { standSearchLiveCallsigns.insert("KLM1"); }},
        {"ghost of the callsign live", [](std::vector<StandCandidate>&) { standSearchLiveCallsigns.insert("KLM1_"); }},
        {"second callsign live", [](std::vector<StandCandidate>&) { standSearchLiveCallsigns.insert("KLM2"); }},
        {"queued by callsign", [](std::vector<StandCandidate>&) {
             parkAirport.parkingQueue.push_back({0, 0, "KLM", "B738", 9, "KLM2", "", "PH-BXZ", false, true});
         }},
        {"queued by registration", [](std::vector<StandCandidate>&) {
             parkAirport.parkingQueue.push_back({0, 0, "KLM", "B738", 9, "KLM7", "", "PH-BXA", false, true});
         }},
        {"parked live", [](std::vector<StandCandidate>&) { g_parkedLiveList.push_back({"KLM1", 0, 9, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parkAirport.stands.clear();
        parkAirport.parkingQueue.clear();
        g_parkedLiveList.clear();
        standSearchLiveCallsigns.clear();
        previous.clear();
        // KLM5 shares no callsign or registration with any of the cases, so it must survive them
        // all.
        addStand("A", 0, 20, {use("KLM", "B738", "PH-BXA", "KLM1", wednesday, {20}, "KLM2"),
                              use("KLM", "B738", "PH-BXB", "KLM5", wednesday, {19})});
        numberStands();
        c.prepare(previous);

        EXPECT_TRUE(search(makeWeekTime(wednesday, 20), 0).empty());
        // Sequence 0 takes the use out while it keeps its place in the list. The stand is not
        // taken, because no candidate came from it.
        EXPECT_EQ(stand("A").options[0].sequence, 0);
        EXPECT_FALSE(stand("A").taken);
        // The stand stays open for another use at a later offset.
        EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 1)), std::vector<std::string>{"KLM5"});
    }
}

TEST_F(StandSearchTest, EmptyCallsignsAndRegistrationsNeverCountAsTheSameAircraft)
{
    // The queue entry, the parked live entry and the use all have an empty callsign. A plain
    // comparison would find them equal and drop the use.
    parkAirport.parkingQueue.push_back({0, 0, "KLM", "B738", 9, "", "", "", false, true});
    g_parkedLiveList.push_back({"", 0, 9, 0});
    addStand("A", 0, 20, {use("KLM", "B738", "", "", wednesday, {20})});
    numberStands();
    EXPECT_EQ(search(makeWeekTime(wednesday, 20), 0).size(), 1u);
}

TEST_F(StandSearchTest, ParkedNeighbourKeepsLargeTypesAwayButNotSmallOnes)
{
    // 40 m apart with 25 m circles: neighbours.
    addStand("A", 0, 25, {use("KLM", "B738", "PH-BXA", "KLM1", wednesday, {20})});
    addStand("B", 40, 25, {});
    numberStands();
    ASSERT_EQ(stand("A").neighbours, std::vector<uint32_t>{2});
    Aircraft identity;
    identity.airline = "BAW";
    identity.type = "B744";
    identity.callsignKey = "BAW9*";
    g_parkedAircraft.emplace_back(std::move(identity), 2, stand("B").position, 0.0, false);
    g_parkedAircraft.back().objectState = ObjectState::InSimulator;

    EXPECT_TRUE(search(makeWeekTime(wednesday, 20), 0).empty());
    // A use pushed directly misses the numbering done in addStand, so its sequence is set by hand;
    // with 0 it would count as dropped. The B738 use is still in the list, yet the C172 is the one
    // returned.
    stand("A").options.push_back(use("PVT", "C172", "G-BSCZ", "GBSCZ", wednesday, {20}));
    stand("A").options.back().sequence = 2;
    EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 0)), std::vector<std::string>{"GBSCZ"});
}

TEST_F(StandSearchTest, HelicopterPadsNeedTheHelicopterOption)
{
    // The last argument makes the stand a helicopter pad. SetUp leaves HELICOPTERS off, so the
    // first search passes over the pad, and the same use is accepted once the option is on.
    addStand("H1", 0, 15, {use("PVT", "EC35", "G-NWEM", "GNWEM", wednesday, {20})}, true);
    numberStands();
    EXPECT_TRUE(search(makeWeekTime(wednesday, 20), 0).empty());
    HELICOPTERS.value = true;
    EXPECT_EQ(search(makeWeekTime(wednesday, 20), 0).size(), 1u);
}

TEST_F(StandSearchTest, SoftSearchTakesOnlySoftUses)
{
    // Both uses match the time and KLM1 comes first, so KLM2 can win only if the soft flag is
    // checked.
    addStand("A", 0, 20, {use("KLM", "B738", "PH-BXA", "KLM1", wednesday, {20}),
                          use("KLM", "B738", "PH-BXB", "KLM2", wednesday, {20}, "", true)});
    numberStands();
    EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 0, true)), std::vector<std::string>{"KLM2"});
}

TEST_F(StandSearchTest, NextSlotTooFollowsTheSecondCallsignsUseIntoTheNextHalfHour)
{
    struct Case {
        const char* name;
        std::vector<StandOption> options;
        WeekTime at;
        bool expected;
    };
    // Without a second callsign the flag is true whatever follows. With one, the next half hour
    // must be set in the use itself, or, from half hour 47, there must be a use on the following
    // day at 0. That use may belong to another aircraft: KLM8 has registration R2, but the same
    // airline and type.
    const Case cases[] = {
        {"no second callsign", {use("KLM", "B738", "R1", "KLM1", wednesday, {20})}, makeWeekTime(wednesday, 20), true},
        {"same day, next half hour set", {use("KLM", "B738", "R1", "KLM1", wednesday, {20, 21}, "KLM2")},
         makeWeekTime(wednesday, 20), true},
        {"same day, use ends", {use("KLM", "B738", "R1", "KLM1", wednesday, {20}, "KLM2")}, makeWeekTime(wednesday, 20),
         false},
        {"midnight, no use next day", {use("KLM", "B738", "R1", "KLM1", wednesday, {47}, "KLM2")},
         makeWeekTime(wednesday, 47), false},
        {"midnight, same type next day at 0",
         {use("KLM", "B738", "R1", "KLM1", wednesday, {47}, "KLM2"), use("KLM", "B738", "R2", "KLM8", wednesday + 1, {0})},
         makeWeekTime(wednesday, 47), true},
        {"week end wraps to Monday",
         {use("KLM", "B738", "R1", "KLM1", sunday, {47}, "KLM2"), use("KLM", "B738", "R2", "KLM8", monday, {0})},
         makeWeekTime(sunday, 47), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parkAirport.stands.clear();
        addStand("A", 0, 20, c.options);
        numberStands();
        const std::vector<StandCandidate> results = search(c.at, 0);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].nextSlotToo, c.expected);
    }
}

TEST_F(StandSearchTest, AResultBlocksTheNeighboursForLaterCalls)
{
    // The radii of A and B add up to 50 m, more than the 40 m between them, so they are
    // neighbours; C is far from both. B and C are both used at 19, so blocking is what keeps KLM2
    // out of the second search.
    addStand("A", 0, 25, {use("KLM", "B738", "PH-BXA", "KLM1", wednesday, {20})});
    addStand("B", 40, 25, {use("KLM", "B738", "PH-BXB", "KLM2", wednesday, {19})});
    addStand("C", 300, 25, {use("KLM", "B738", "PH-BXC", "KLM3", wednesday, {19})});
    numberStands();
    EXPECT_EQ(search(makeWeekTime(wednesday, 20), 0).size(), 1u);
    EXPECT_TRUE(stand("B").blocked);
    EXPECT_EQ(callsigns(search(makeWeekTime(wednesday, 20), 1)), std::vector<std::string>{"KLM3"});
}

TEST_F(StandSearchTest, ReservedStandsAreLeftOut)
{
    addStand("A", 0, 20, {use("KLM", "B738", "PH-BXA", "KLM1", wednesday, {20})});
    numberStands();
    // The use matches the searched time, so the reserved flag alone accounts for the empty result.
    stand("A").reserved = true;
    EXPECT_TRUE(search(makeWeekTime(wednesday, 20), 0).empty());
}

} // namespace
} // namespace apx::test
