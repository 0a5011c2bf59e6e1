// The run phase with recording services and a virtual clock.
#include "core/parameter_catalogue.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "tests/shell/run_journal.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace apx {
namespace {

using Calls = std::vector<std::string>;

// Runs lf_runPhase on the test's own thread against a journal that records service calls and a
// clock that runs scripted callbacks at set virtual times. A test scripts when the link, the
// traffic or an exit shows up and then compares the recorded calls. Flags and settings are
// process-wide, so SetUp gives them known values first.
class RunPhase : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_resetMainLoopState();
        // Atomics cannot be copied into a list, so the loop goes over their addresses.
        for (std::atomic<bool>* flag : {&g_exiting, &g_userClosed, &g_flightRunning, &g_groundStateKnown,
                                        &g_readerError, &g_realTrafficConnected, &g_professionalFeed})
            *flag = false;
        g_realTrafficOnThisPc = true;
        g_feedTrafficTime = 0.0;
        g_userAircraft = {};
        ALWAYS_ON_TOP.value = false;
        AEROWINX.value = false;
        AUTO_RANGE.value = false;
        DESTINATION.setValue("");
        P3D_VERSION.value = 5;
        // Well away from 0/0, so the position wait can end as soon as the on-ground report is
        // there; at 0/0 it would go on until an exit.
        journal.userPosition.latitude = 50.5;
        journal.userPosition.longitude = 8.25;
        // Keeps log flushes out of the exact call lists that the tests compare.
        journal.ignored = {"flushLog"};
    }
    void TearDown() override
    {
        // These flags outlive the fixture; left set, they would cut short the waits of a later
        // test.
        g_exiting = false;
        g_userClosed = false;
    }

    // The simulator link: flight running at `flight` ms, on-ground report at `ground` ms.
    void linkReports(int64_t flight, int64_t ground)
    {
        clock.script.emplace(flight, [] { g_flightRunning = true; });
        clock.script.emplace(ground, [] { g_groundStateKnown = true; });
    }
    // Flight and on-ground report there before the run phase starts.
    void linkReady()
    {
        g_flightRunning = true;
        g_groundStateKnown = true;
    }
    void trafficArrivesAt(int64_t ms)
    {
        // SetUp leaves the time at 0.0, which counts as no traffic yet; a time above it ends the
        // traffic wait.
        clock.script.emplace(ms, [] { g_feedTrafficTime = 1766300000.25; });
    }
    void exitAt(int64_t ms)
    {
        clock.script.emplace(ms, [] { g_exiting = true; });
    }
    void run() { lf_runPhase(journal, clock); }
    bool called(const std::string& call) const { return journal.count(call) > 0; }

    test::RunJournal journal;
    test::ScriptClock clock;
};

// The script puts an event into each wait. Flight at 300 ms ends the flight wait; the position
// polls, 500 ms apart, need a second round because the on-ground report comes at 1000 ms, hence
// two requestUserPosition entries. The 2 s pause between the readers then ends at about 3300 ms,
// so traffic at 3500 ms arrives inside the traffic wait and nothing is logged about a missing
// region.
TEST_F(RunPhase, RunsItsStagesInOrderIntoTheMainLoop)
{
    ALWAYS_ON_TOP.value = true;
    AUTO_RANGE.value = true;
    DESTINATION.setValue("EDDF");
    journal.airport = Airport{"EDDF", "FRA", 50.03, 8.57, 364};
    linkReports(300, 1000);
    trafficArrivesAt(3500);
    run();
    EXPECT_EQ(journal.calls(),
              (Calls{"setTopmost(true)", "initSimConnectQueues(5)", "reserveTrafficContainers",
                     "createFlightPlanFolder", "clearLinkLamps", "readParkAirports", "enableRereadButton",
                     "findAirport(EDDF)", "setDestination(EDDF,50.03,8.57)", "startSimLink", "requestUserOnGround",
                     "requestUserPosition", "requestUserPosition", "requestUserTitleAndModel",
                     "startRealTrafficServer(10747)", "setAutoRange", "disableRangeBox", "setFeedStarted",
                     "connectRealTraffic", "setTrafficIntake(false)", "startWeatherReader", "startTrafficReader",
                     "sendUserPositionToRealTraffic", "setTrafficReference(50.5,8.25)", "updateParkAirport(true)",
                     "mainLoop"}));
    EXPECT_EQ(g_weekTimeNow.load(), makeWeekTime(3, 20));
    EXPECT_EQ(g_userAircraft.latitude, 50.5);
    EXPECT_FALSE(called("log(No traffic in this region?)"));
}

TEST_F(RunPhase, ClosingTheWindowWhileNoFlightRunsStartsNothingMore)
{
    // Each flag is tried alone, as either one must end the wait for a flight.
    for (std::atomic<bool>* flag : {&g_exiting, &g_userClosed}) {
        journal.entries.clear();
        // The clock runs on from the first round, so the second exit is set relative to the
        // present time.
        clock.script.emplace(clock.millisecondsNow() + 1000, [flag] { *flag = true; });
        run();
        const Calls calls = journal.calls();
        EXPECT_EQ(calls.back(), "startSimLink");
        // Ten sleeps within 1000 ms show that the wait goes in short steps and can notice an exit
        // soon.
        EXPECT_GE(clock.sleeps, 10);
        *flag = false;
    }
}

TEST_F(RunPhase, PositionNearZeroZeroKeepsTheWaitGoing)
{
    struct Case {
        double lat, lon;
        bool waits;
    };
    // The cases mark the edges of the box that counts as no position: latitude 0.0009 with
    // longitude 0.05 is still inside, while latitude 0.001, longitude 0.06 or a slightly negative
    // latitude is outside.
    for (const Case& c : {Case{0.0005, 0.01, true}, Case{0.0, 0.0, true}, Case{0.0009, 0.05, true},
                          Case{0.001, 0.01, false}, Case{0.0005, 0.06, false}, Case{-0.0005, 0.01, false}}) {
        SCOPED_TRACE(::testing::Message() << c.lat << "," << c.lon);
        EXPECT_EQ(lf_nearZeroZero(c.lat, c.lon), c.waits);
    }
    // At 0/0 the wait goes on after the on-ground report until the exit.
    journal.userPosition = {};
    linkReady();
    exitAt(5000);
    run();
    EXPECT_FALSE(called("requestUserTitleAndModel"));
    // Polls every 500 ms until the exit at 5000 ms make about ten requests.
    EXPECT_GE(journal.count("requestUserPosition"), 10u);
}

// A failed request is warned about and counted but does not stop the run. With polls 500 ms apart
// every second one repeats it, and the first poll after 2.6 s finds the report before a fourth
// request is due.
TEST_F(RunPhase, FailedOnGroundRequestIsCountedAndSentAgainEverySecond)
{
    journal.onGroundRequestFails = true;
    linkReports(0, 2600);
    trafficArrivesAt(0);
    run();
    // At the start, then at 1 s and 2 s of the position polls; the report came at 2.6 s.
    EXPECT_EQ(journal.count("requestUserOnGround"), 3u);
    EXPECT_EQ(journal.count("logWarning(SimConnect request ac gnd/air fails)"), 3u);
    EXPECT_EQ(journal.count("countSimConnectError"), 3u);
    EXPECT_TRUE(called("mainLoop"));
}

TEST_F(RunPhase, AerowinxModeOpensNoRealTrafficLink)
{
    AEROWINX.value = true;
    // Set beforehand to show that the run phase clears a leftover flag in this mode.
    g_professionalFeed = true;
    linkReady();
    trafficArrivesAt(0);
    run();
    EXPECT_TRUE(called("setFeedShown(true)"));
    EXPECT_FALSE(called("startRealTrafficServer(10747)"));
    EXPECT_FALSE(called("connectRealTraffic"));
    EXPECT_FALSE(g_professionalFeed);
    EXPECT_TRUE(called("mainLoop"));
}

TEST_F(RunPhase, RealTrafficElsewhereStillConnectsAndTheProfessionalFeedGetsTheSimTime)
{
    g_realTrafficOnThisPc = false;
    g_simUnixTime = 1766300000;
    linkReady();
    trafficArrivesAt(0);
    clock.script.emplace(0, [] {});
    // The connection reports the professional edition.
    class ProfessionalJournal : public test::RunJournal {
        // The base call keeps the entry in the journal. The flag rises only inside the connection,
        // so the sim time sent next proves that the run phase reads it after connecting, not
        // before.
        void connectRealTraffic() override
        {
            RunJournal::connectRealTraffic();
            g_professionalFeed = true;
        }
    } professional;
    // This journal is separate from the fixture's and starts without its setup: the position is
    // needed to end the position wait, and the ignored call would shift the neighbours checked
    // below.
    professional.userPosition = journal.userPosition;
    professional.ignored = journal.ignored;
    lf_runPhase(professional, clock);
    const Calls calls = professional.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "startRealTrafficServer(10747)"), 0);
    auto connect = std::find(calls.begin(), calls.end(), "connectRealTraffic");
    // Must stop the test here, since the next checks step forward and back from this entry.
    ASSERT_NE(connect, calls.end());
    EXPECT_EQ(*(connect + 1), "sendSimTimeToRealTraffic(1766300000)");
    EXPECT_EQ(*(connect - 2), "setFeedShown(true)");
}

TEST_F(RunPhase, ReaderErrorBeforeTheLoopEndsTheRun)
{
    linkReady();
    trafficArrivesAt(0);
    // The exit that the report starts sets the flag.
    class ExitingJournal : public test::RunJournal {
        // Without the flag the run would not see the exit that this call stands for.
        void startSystemErrorExit() override
        {
            RunJournal::startSystemErrorExit();
            g_exiting = true;
        }
    } exiting;
    exiting.userPosition = journal.userPosition;
    exiting.ignored = journal.ignored;
    // At 1000 ms the run is in its pause between the readers, 500 to 2500 ms. The error is still
    // reported only after the traffic reference is set, and neither the park step nor the main
    // loop follows.
    clock.script.emplace(1000, [] { g_readerError = true; });
    lf_runPhase(exiting, clock);
    const Calls calls = exiting.calls();
    const Calls last(calls.end() - 3, calls.end());
    EXPECT_EQ(last, (Calls{"setTrafficReference(50.5,8.25)", "showError(Reader error)", "startSystemErrorExit"}));
}

// Missing traffic is no error: after 15 s the run logs it and goes on to the park step and the
// main loop. Only sleeps move the virtual clock, so the total is exactly 17500 ms.
TEST_F(RunPhase, NoTrafficWithinFifteenSecondsIsOnlyLogged)
{
    linkReady();
    run();
    const Calls calls = journal.calls();
    const Calls last(calls.end() - 3, calls.end());
    EXPECT_EQ(last, (Calls{"log(No traffic in this region?)", "updateParkAirport(true)", "mainLoop"}));
    // One position poll, 2 s between the readers and 15 s of polls for traffic.
    EXPECT_EQ(clock.millisecondsNow(), 500 + 2000 + 15000);
}

TEST_F(RunPhase, ExitDuringThePauseBetweenTheReadersStartsNoTrafficReader)
{
    linkReady();
    // Falls between the weather reader's start at 500 ms and the traffic reader's turn at 2500 ms.
    exitAt(1500);
    run();
    EXPECT_TRUE(called("startWeatherReader"));
    EXPECT_FALSE(called("startTrafficReader"));
    EXPECT_FALSE(called("updateParkAirport(true)"));
}

TEST_F(RunPhase, ExitDuringTheTrafficWaitMakesNoParkStep)
{
    linkReady();
    // The traffic reader started at 2500 ms, so this exit hits the 15 s wait. It must end within a
    // poll step or so, and must not be logged as a region without traffic.
    exitAt(4000);
    run();
    EXPECT_TRUE(called("startTrafficReader"));
    EXPECT_FALSE(called("updateParkAirport(true)"));
    EXPECT_FALSE(called("log(No traffic in this region?)"));
    EXPECT_LT(clock.millisecondsNow(), 4200);
}

TEST_F(RunPhase, UnknownDestinationIsNotApplied)
{
    DESTINATION.setValue("ZZZZ");
    // The destination is looked up before the wait for a flight, so an early exit without any
    // flight is enough here.
    exitAt(100);
    run();
    EXPECT_TRUE(called("findAirport(ZZZZ)"));
    EXPECT_EQ(journal.count("setDestination"), 0u);
    EXPECT_EQ(DESTINATION.getValue(), "ZZZZ");
}

// A failure in an early stage must skip all later ones. The RealTraffic server is closed and the
// feed hidden only if a client was connected, and both come before the system error exit.
TEST_F(RunPhase, StandardExceptionIsShownAndEndsTheRunWithASystemError)
{
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        g_realTrafficConnected = connected;
        journal.entries.clear();
        journal.onCreateFolder = [] {
            throw std::filesystem::filesystem_error("create_directory", std::make_error_code(std::errc::permission_denied));
        };
        run();
        const Calls calls = journal.calls();
        // Takes everything recorded after the failing call, so a stage that still ran would show
        // up here.
        const Calls tail(std::find(calls.begin(), calls.end(), "createFlightPlanFolder") + 1, calls.end());
        // The text of what() depends on the standard library, so the expected status is built from
        // an equal exception.
        const std::string shown = fmt::format(
            "showStatus({},true)",
            std::filesystem::filesystem_error("create_directory", std::make_error_code(std::errc::permission_denied))
                .what());
        if (connected)
            EXPECT_EQ(tail, (Calls{shown, "closeRealTrafficServer", "setFeedShown(false)", "startSystemErrorExit"}));
        else
            EXPECT_EQ(tail, (Calls{shown, "startSystemErrorExit"}));
    }
}

} // namespace
} // namespace apx
