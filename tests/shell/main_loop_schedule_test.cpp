// The per-second schedule of the main loop, driven step by step with a recording fake.
#include "airports/parking_services.h"
#include "core/parameter_catalogue.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "tests/shell/loop_journal.h"
#include "traffic/traffic_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace apx {
namespace {

using Calls = std::vector<std::string>;

// Checks which work falls on which second by setting the seconds counter, raising the tick flag
// and making one step against the journal. callsAt() jumps straight to a second, while
// runSecondsTo() walks through all of them for work that spans several, such as a renewal. SetUp
// empties the shared globals and switches the options off, so each test turns on just what it
// needs. A table covers single seconds, and one long test covers a whole day with rules computed
// from the counter.
LiveAircraft liveAircraft(std::string key, int32_t objectState, uint32_t objectId = 0)
{
    LiveAircraft aircraft;
    aircraft.objectId = objectId;
    aircraft.callsignKey = std::move(key);
    aircraft.objectState = objectState;
    return aircraft;
}

class MainLoopSchedule : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_resetMainLoopState();
        g_flightRunning = true;
        g_secondTick = false;
        g_userOnGround = false;
        g_userAircraft = {};
        // The position appears in the recorded text of setTrafficReference, so it has to match the
        // constant named reference below.
        g_userAircraft.latitude = 50.5;
        g_userAircraft.longitude = 8.25;
        g_professionalFeed = false;
        g_readerError = false;
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        unmatchedAircraft.clear();
        liveryCache.clear();
        // Requests left over from an earlier test would add calls to the next step, so all of them
        // are withdrawn.
        for (std::atomic<bool>* request : {&g_flushStaticRequest, &g_rereadRequest, &g_blockRequest,
                                           &g_clearUnmatchedRequest, &g_renewalPending, &parkingBusy})
            *request = false;
        parkAirport.standsLoaded = false;
        parkAirport.stands.clear();
        parkAirport.reservedStand.clear();
        for (CheckBoxParameter* option :
             {&INITIAL_LOAD_ONLY, &AUTO_RANGE, &COLLISION_USER_GND, &COLLISION_USER_AIR, &COLLISION_LIVE_PARKED_GND})
            option->value = false;
        BLOCK_CALLSIGN.setValue("");
        // The calls every second makes; tests that want them clear the set.
        journal.ignored = {"trafficTick", "countStatusSecond", "refreshCounters", "checkNextParkedTwin"};
    }

    void loadParkAirport()
    {
        // The one stand matters: with a loaded airport but no stands, the renewal does not reach
        // renewStaticParking.
        parkAirport.airport.icao = "EDDF";
        parkAirport.stands = {{"A1", false}};
        parkAirport.standsLoaded = true;
    }

    // The next per-second step, recorded with the value s takes in it.
    void runSecond()
    {
        // The counter plus one is the second the step works on. At 86399 the entries carry 86400,
        // although the counter reads 0 afterwards.
        journal.second = g_secondsCounter + 1;
        g_secondTick = true;
        lf_mainLoopStep(journal);
    }
    // The per-second steps up to and including s = last.
    void runSecondsTo(int32_t last)
    {
        // Ends only for a target below 86400, because the counter starts again there.
        while (g_secondsCounter < last)
            runSecond();
    }
    // Only the step in which s becomes `second`.
    Calls callsAt(int32_t second)
    {
        // The seconds in between are skipped together with their work. The journal is not emptied,
        // so the result also holds calls from earlier steps unless the test has cleared the
        // entries.
        g_secondsCounter = second - 1;
        runSecond();
        return journal.calls();
    }

    test::LoopJournal journal;
};

struct ScheduleCase {
    int32_t second;
    Calls calls;
};

class MainLoopScheduleTable : public MainLoopSchedule, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(MainLoopScheduleTable, RunsTheWorkOfTheSecondInOrder)
{
    // Both aircraft are in the simulator, so the seconds that check for parked twins give one call
    // for each, in list order.
    g_liveAircraft = {liveAircraft("DLH1", inSimulator), liveAircraft("BAW2", inSimulator)};
    g_parkedAircraft.resize(1);
    EXPECT_EQ(callsAt(GetParam().second), GetParam().calls);
}

const std::string reference = "setTrafficReference(50.5,8.25)";

// The seconds are picked around the divisors 15, 16, 59 and 61. A multiple of 15 does the
// quarter-minute work and leaves the other three out. Otherwise they are independent of each
// other: 944 = 16 * 59 does the park step and the watchdog, 976 = 16 * 61 the park step and the
// twins. The multiples of 30, 60, 1200 and 86400 add their work to that of the quarter minute.
INSTANTIATE_TEST_SUITE_P(
    Seconds, MainLoopScheduleTable,
    ::testing::Values(
        ScheduleCase{1, {}}, ScheduleCase{15, {reference}}, ScheduleCase{16, {"updateParkAirport(false)"}},
        ScheduleCase{30, {reference, "flushLog"}}, ScheduleCase{32, {"updateParkAirport(false)"}},
        ScheduleCase{59, {"checkReaderDataFlow"}}, ScheduleCase{60, {reference, "flushLog", "showMinutesToRenewal(19)"}},
        ScheduleCase{61, {"removeParkedTwin(DLH1)", "removeParkedTwin(BAW2)"}},
        // A multiple of 16 but also of 15: no park step.
        ScheduleCase{240, {reference, "flushLog", "showMinutesToRenewal(16)"}},
        ScheduleCase{944, {"updateParkAirport(false)", "checkReaderDataFlow"}},
        ScheduleCase{976, {"updateParkAirport(false)", "removeParkedTwin(DLH1)", "removeParkedTwin(BAW2)"}},
        ScheduleCase{1200, {reference, "flushLog", "showMinutesToRenewal(20)", "logUnmatchedAircraft"}},
        ScheduleCase{1260, {reference, "flushLog", "showMinutesToRenewal(19)"}},
        ScheduleCase{86400,
                     {reference, "flushLog", "showMinutesToRenewal(20)", "logUnmatchedAircraft",
                      "logLiveryMatchingSummary"}}),
    [](const auto& test) { return std::to_string(test.param.second); });

TEST_F(MainLoopSchedule, EverySecondRunsItsWorkBeforeTheSchedule)
{
    // Nothing is ignored here, so the everyday calls show up and their order before the scheduled
    // work can be checked.
    journal.ignored.clear();
    EXPECT_EQ(callsAt(15), (Calls{"trafficTick", "countStatusSecond", "refreshCounters", "checkNextParkedTwin", reference}));
    EXPECT_EQ(g_weekTimeNow.load(), makeWeekTime(3, 20));
}

TEST_F(MainLoopSchedule, StepsWithoutTheSecondTickOnlyTick)
{
    journal.ignored.clear();
    // One second before a quarter minute: if a step counted without the tick, setTrafficReference
    // would appear.
    g_secondsCounter = 14;
    for (int i = 0; i < 3; ++i)
        lf_mainLoopStep(journal);
    EXPECT_EQ(journal.calls(), (Calls{"trafficTick", "trafficTick", "trafficTick"}));
    EXPECT_EQ(g_secondsCounter.load(), 14);
}

TEST_F(MainLoopSchedule, RenewalAskedAt1200PreparesAt1215AndRenewsAt1230)
{
    loadParkAirport();
    g_secondsCounter = 1198;
    // The request made at 1200 is first acted on at the next quarter minute, 1215, and completed
    // at the one after it.
    runSecondsTo(1232);
    EXPECT_EQ(journal.secondsOf("logUnmatchedAircraft"), std::vector<int64_t>{1200});
    EXPECT_EQ(journal.secondsOf("disableParkingControls"), std::vector<int64_t>{1215});
    EXPECT_EQ(journal.secondsOf("startCallsignCollection"), std::vector<int64_t>{1215});
    EXPECT_EQ(journal.secondsOf("clearStatusAndError"), std::vector<int64_t>{1230});
    EXPECT_EQ(journal.secondsOf("renewStaticParking"), std::vector<int64_t>{1230});
    // No park step while the renewal is half done (1216), again once it is done (1232).
    EXPECT_EQ(journal.secondsOf("updateParkAirport(false)"), std::vector<int64_t>{1232});
    EXPECT_FALSE(g_renewalPending);
    EXPECT_FALSE(g_renewalPrepared);
}

TEST_F(MainLoopSchedule, NoRenewalWithInitialLoadOnlyOrWithoutParkAirport)
{
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        journal.entries.clear();
        if (loaded) {
            loadParkAirport();
            INITIAL_LOAD_ONLY.value = true;
        }
        g_secondsCounter = 1199;
        runSecondsTo(1231);
        EXPECT_FALSE(g_renewalPending);
        EXPECT_EQ(journal.count("disableParkingControls"), 0u);
        EXPECT_EQ(journal.count("renewStaticParking"), 0u);
        // The list of unmatched aircraft is logged at 1200 whether or not a renewal follows.
        EXPECT_EQ(journal.count("logUnmatchedAircraft"), 1u);
    }
}

TEST_F(MainLoopSchedule, RenewalRequestedByTheWindowRunsInTheNextTwoQuarterMinutes)
{
    // A loaded park airport without stands: the second half only clears the status line.
    parkAirport.standsLoaded = true;
    // A request raised at 100 is picked up at 105, the next multiple of 15, and finished at 120.
    g_secondsCounter = 100;
    g_renewalPending = true;
    runSecondsTo(121);
    EXPECT_EQ(journal.secondsOf("disableParkingControls"), std::vector<int64_t>{105});
    EXPECT_EQ(journal.secondsOf("clearStatusAndError"), std::vector<int64_t>{120});
    EXPECT_EQ(journal.count("renewStaticParking"), 0u);
    EXPECT_FALSE(g_renewalPending);
}

TEST_F(MainLoopSchedule, SecondsCounterStartsAgainAfterADay)
{
    g_secondsCounter = 86399;
    // One entry is put in to show that the livery cache is emptied when the day ends.
    liveryCache[7] = "title";
    runSecond();
    // The step does its work as second 86400 and sets the counter to 0 afterwards, so the
    // following second is 1 again.
    EXPECT_EQ(g_secondsCounter.load(), 0);
    EXPECT_TRUE(liveryCache.empty());
    runSecond();
    EXPECT_EQ(g_secondsCounter.load(), 1);
}

// A whole simulated day and half a minute more, with a park airport loaded all the time: the
// seconds of every kind of work, counted by the steps made (n) and by the counter (s).
TEST_F(MainLoopSchedule, ADayOfSeconds)
{
    loadParkAirport();
    g_liveAircraft = {liveAircraft("DLH1", inSimulator)};
    g_parkedAircraft.resize(1);
    // The extra minute goes past the restart of the counter, to show that the schedule and a
    // renewal in progress both carry on.
    constexpr int64_t steps = 86400 + 60;
    for (int64_t n = 1; n <= steps; ++n) {
        journal.second = n;
        g_secondTick = true;
        lf_mainLoopStep(journal);
    }
    // Step 86400 keeps that value because its work still sees it; step 86401 becomes second 1.
    auto counter = [](int64_t n) { return n > 86400 ? n - 86400 : n; };
    // Builds the expected list from a rule that gets the counter s and the step number n. Most
    // work follows s; the renewal follows n, because it can run across the restart of the counter.
    auto stepsWhere = [&](auto rule) {
        std::vector<int64_t> seconds;
        for (int64_t n = 1; n <= steps; ++n) {
            if (rule(counter(n), n))
                seconds.push_back(n);
        }
        return seconds;
    };
    // A renewal is asked at every 1200 s (also at 86400, just before s starts again).
    auto renewalHalfDone = [](int64_t, int64_t n) { return n > 1200 && (n % 1200) > 15 && (n % 1200) < 30; };
    auto quarter = [](int64_t s) { return s % 15 == 0; };

    EXPECT_EQ(journal.secondsOf(reference), stepsWhere([&](int64_t s, int64_t) { return quarter(s); }));
    // The half-done rule also works after the restart: step 86416 is second 16, normally a park
    // step, but the renewal asked at 86400 is between its halves, so none is expected.
    EXPECT_EQ(journal.secondsOf("updateParkAirport(false)"), stepsWhere([&](int64_t s, int64_t n) {
                  return s % 16 == 0 && !quarter(s) && !renewalHalfDone(s, n);
              }));
    EXPECT_EQ(journal.secondsOf("checkReaderDataFlow"),
              stepsWhere([&](int64_t s, int64_t) { return s % 59 == 0 && !quarter(s); }));
    EXPECT_EQ(journal.secondsOf("removeParkedTwin(DLH1)"),
              stepsWhere([&](int64_t s, int64_t) { return s % 61 == 0 && !quarter(s); }));
    EXPECT_EQ(journal.secondsOf("flushLog"), stepsWhere([](int64_t s, int64_t) { return s % 30 == 0; }));
    EXPECT_EQ(journal.secondsOf("logUnmatchedAircraft"),
              stepsWhere([](int64_t s, int64_t) { return s % 1200 == 0; }));
    // The first 1200 steps are left out because no renewal has been asked yet; after that the
    // halves fall 15 and 30 steps behind each request.
    EXPECT_EQ(journal.secondsOf("disableParkingControls"),
              stepsWhere([](int64_t, int64_t n) { return n > 1200 && n % 1200 == 15; }));
    EXPECT_EQ(journal.secondsOf("renewStaticParking"),
              stepsWhere([](int64_t, int64_t n) { return n > 1200 && n % 1200 == 30; }));
    EXPECT_EQ(journal.secondsOf("logLiveryMatchingSummary"), std::vector<int64_t>{86400});
    for (int64_t n : stepsWhere([](int64_t s, int64_t) { return s % 60 == 0; })) {
        // The minutes follow the counter: step 86400 shows 20 - 1440 % 20 = 20, and step 86460,
        // second 60 again, shows 19.
        const int64_t s = counter(n);
        const std::string shown = fmt::format("showMinutesToRenewal({})", 20 - (s / 60) % 20);
        // Compares second and text together, so the call must occur exactly once in that very
        // step.
        EXPECT_EQ(std::count(journal.entries.begin(), journal.entries.end(), test::JournalEntry{n, shown}), 1) << n;
    }
    // The name alone matches no entry, as each of these calls is recorded with its minutes.
    EXPECT_EQ(journal.count("showMinutesToRenewal"), 0u);
    EXPECT_EQ(g_secondsCounter.load(), 60);
}

TEST_F(MainLoopSchedule, ReaderErrorEndsTheRunAtTheNextHalfMinute)
{
    g_readerError = true;
    // Second 29 does nothing about the error; it waits for the half minute.
    EXPECT_EQ(callsAt(29), Calls{});
    // The log is flushed after the exit has been started.
    EXPECT_EQ(callsAt(30), (Calls{reference, "showError(1001: RT error)", "startSystemErrorExit", "flushLog"}));
    EXPECT_TRUE(g_readerError);
}

TEST_F(MainLoopSchedule, QuarterMinuteServesFeedStandAndWatchdog)
{
    // The simulator time is sent only for the professional feed; with the flag off a quarter
    // minute leaves this call out.
    g_professionalFeed = true;
    g_simUnixTime = 1766300000;
    parkAirport.reservedStand = "A12";
    // 45 is no multiple of 59; the watchdog runs in this step because the reader shows no data.
    journal.noDataShown = true;
    EXPECT_EQ(callsAt(45), (Calls{reference, "sendSimTimeToRealTraffic(1766300000)", "freeReservedStand",
                                 "checkReaderDataFlow"}));
}

TEST_F(MainLoopSchedule, HalfMinuteEmptiesTheUnmatchedSetAndSetsTheRangeWhenAsked)
{
    unmatchedAircraft = {"DLH1 A320"};
    g_clearUnmatchedRequest = true;
    AUTO_RANGE.value = true;
    // 45 is a quarter minute but not a half one, so the request to empty the set stays open.
    callsAt(45);
    EXPECT_EQ(unmatchedAircraft.size(), 1u);
    journal.entries.clear();
    EXPECT_EQ(callsAt(60), (Calls{reference, "setAutoRange", "flushLog", "showMinutesToRenewal(19)"}));
    EXPECT_TRUE(unmatchedAircraft.empty());
    EXPECT_FALSE(g_clearUnmatchedRequest);
}

TEST_F(MainLoopSchedule, RereadRequestWaitsWhileParkingIsBusy)
{
    g_rereadRequest = true;
    parkingBusy = true;
    // The request is kept while parking is busy, and is served at a later quarter minute.
    EXPECT_EQ(callsAt(15), Calls{reference});
    EXPECT_TRUE(g_rereadRequest);
    parkingBusy = false;
    journal.rereadLeavesMessage = true;
    journal.entries.clear();
    // The message left by the re-read is shown and also logged, and the controls come back after
    // that.
    EXPECT_EQ(callsAt(30), (Calls{reference, "rereadParkAirports(true)", "showStatus(re-read message,true)",
                                 "enableRereadControls", "flushLog"}));
    EXPECT_FALSE(g_rereadRequest);
}

TEST_F(MainLoopSchedule, FlushStaticRemovesTheParkedAndSwitchesInitialLoadOnlyOn)
{
    g_flushStaticRequest = true;
    // 7 is no multiple of any scheduled interval, so the list holds nothing but the answer to the
    // request.
    EXPECT_EQ(callsAt(7), Calls{"removeStaticParked"});
    EXPECT_TRUE(INITIAL_LOAD_ONLY.value);
    EXPECT_FALSE(g_flushStaticRequest);
    journal.entries.clear();
    // The request was used up in the step before, so the parked aircraft are not removed twice.
    EXPECT_EQ(callsAt(8), Calls{});
}

TEST_F(MainLoopSchedule, BlockRequestRemovesTheFirstAircraftInTheSimulatorWithThatCallsign)
{
    struct Case {
        std::vector<LiveAircraft> live;
        std::string blocked;
        Calls calls;
    };
    // In the first case aircraft 1 has the callsign but is not in the simulator yet, so 3 is
    // removed and 4 is left alone. An empty callsign matches nobody, and "dlh1" does not match
    // "DLH1".
    const Case cases[] = {
        {{liveAircraft("DLH1", createRequested, 1), liveAircraft("BAW2", inSimulator, 2),
          liveAircraft("DLH1", inSimulator, 3), liveAircraft("DLH1", inSimulator, 4)},
         "DLH1",
         {"requestRemoval(DLH1#3)"}},
        // Not yet in the simulator: the request is cleared, nothing removed.
        {{liveAircraft("DLH1", createRequested, 1)}, "DLH1", {}},
        {{liveAircraft("DLH1", inSimulator, 1)}, "", {}},
        {{liveAircraft("DLH1", inSimulator, 1)}, "dlh1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        g_liveAircraft = c.live;
        BLOCK_CALLSIGN.setValue(c.blocked);
        g_blockRequest = true;
        journal.entries.clear();
        EXPECT_EQ(callsAt(7), c.calls);
        // The request is used up in every case, even when nothing was removed.
        EXPECT_FALSE(g_blockRequest);
    }
}

TEST_F(MainLoopSchedule, CollisionAvoidanceByTheUserAircraftsState)
{
    g_liveAircraft = {liveAircraft("A", inSimulator), liveAircraft("B", inSimulator), liveAircraft("C", inSimulator)};
    // A true answer ends the round: B reports a collision, so C is not asked.
    journal.userAirCollision = [](LiveAircraft& aircraft) { return aircraft.callsignKey == "B"; };
    struct Case {
        bool onGround, ground, air, liveParked, parkedExist;
        Calls calls;
    };
    // The ground option works only with the user on the ground, the air option only in the air.
    // Avoidance between live and parked aircraft does not depend on the user's state, but needs at
    // least one parked aircraft.
    const Case cases[] = {
        {true, true, true, false, false, {"avoidCollisionUserGnd"}},
        {true, false, true, false, false, {}},
        {false, true, true, false, false, {"avoidCollisionUserAir(A)", "avoidCollisionUserAir(B)"}},
        {false, true, false, false, false, {}},
        {false, false, false, true, true, {"avoidCollisionLiveParked"}},
        {false, false, false, true, false, {}},
        {true, true, false, true, true, {"avoidCollisionUserGnd", "avoidCollisionLiveParked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.onGround << c.ground << c.air << c.liveParked << c.parkedExist);
        g_userOnGround = c.onGround;
        COLLISION_USER_GND.value = c.ground;
        COLLISION_USER_AIR.value = c.air;
        COLLISION_LIVE_PARKED_GND.value = c.liveParked;
        // Resizing to 0 also removes the parked aircraft left by the case before.
        g_parkedAircraft.resize(c.parkedExist ? 1 : 0);
        journal.entries.clear();
        EXPECT_EQ(callsAt(7), c.calls);
    }
}

} // namespace
} // namespace apx
