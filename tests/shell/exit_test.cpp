/*
 * Runs the program's exit for several reasons and checks what it does, in which order, when, and
 * which message it posts at the end. Most tests call runExit(), which sets the shared exit flags
 * and runs FinalExit() on the test's own thread, with the journal as its services and virtual
 * clock. Steps scripted on that clock play the user or the worker at given moments. The journal,
 * the stored parameters, the log and the globals are read afterwards, and SetUp() and TearDown()
 * reset globals that outlive a test.
 */
#include "core/parameter_catalogue.h"
#include "shell/final_exit.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/shell/exit_journal.h"
#include "tests/shell/shell_fixture.h"
#include "traffic/traffic_services.h"

#include <gmock/gmock.h>

#include <latch>
#include <stdexcept>
#include <thread>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint32_t startWorker = 0x8001;
constexpr uint32_t endProgram = 0x8002;

LiveAircraft liveAircraft(uint32_t id, const std::string& key, int32_t state)
{
    LiveAircraft aircraft;
    aircraft.hexId = id;
    // Differs from the hex id, so that a test can tell which of the two was handed over: id 1
    // gives object 101.
    aircraft.objectId = 100 + id;
    aircraft.callsignKey = key;
    aircraft.objectState = state;
    return aircraft;
}

class ExitTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The same values go into the file and into memory, so a change in the file afterwards
        // comes from the exit.
        writeParameters("<parameter name=\"DESTINATION\" value=\"EGLL\" />\n"
                        "<parameter name=\"BLOCK_CALLSIGN\" value=\"BAW1\" />\n"
                        "<parameter name=\"SCAN_LIVERIES\" value=\"true\" />\n"
                        "<parameter name=\"SCAN_AIRPORTS\" value=\"true\" />\n");
        DESTINATION.setValue("EGLL");
        BLOCK_CALLSIGN.setValue("BAW1");
        SCAN_LIVERIES.value = true;
        SCAN_AIRPORTS.value = true;
        g_liveAircraft.clear();
        g_removalQueue.clear();
        g_restarting = false;
    }
    void TearDown() override
    {
        // The exit environment may point into the journal, which dies with the fixture, so it is
        // taken back first.
        gf_setExitEnvironment(nullptr, nullptr);
        g_liveAircraft.clear();
        // One test leaves this claim set, and the next must not start with an exit under way.
        g_exiting = false;
        g_userClosed = false;
        ShellTest::TearDown();
    }

    // The exit of the reason on this thread, as its own thread would run it.
    void runExit(ExitReason reason, int32_t seconds) { runExit(journal, reason, seconds); }
    static void runExit(ExitJournal& services, ExitReason reason, int32_t seconds)
    {
        // FinalExit() does not get the reason as an argument, so both globals must be set before
        // the call.
        g_exiting = true;
        g_exitReason = reason;
        FinalExit(seconds, services, services.clock);
    }

    std::string errorText()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.errorText;
    }
    std::string statusText()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.statusText;
    }

    ExitJournal journal;
};

TEST_F(ExitTest, ClosingWhileRunningRemovesEveryAircraftEmptiesTheRunSettingsAndEndsTheProgram)
{
    g_liveAircraft.push_back(liveAircraft(1, "BAW1", inSimulator));
    journal.parkAirport = true;
    runExit(ExitReason::UserClosedSim, 0);

    EXPECT_THAT(journal.calls(),
                ElementsAre("stopReaders", "requestRemoval(BAW1)", "removeStaticParked", "handOverRemovalQueue",
                            "withdrawSimObjects", "closeRealTrafficServer", "requestSimLinkStop", "removeFlightPlanFolder",
                            "clearRemovedGhosts", "clearLiveryCache", "logLiveryMatchingSummary",
                            "logUnmatchedAircraft", "leaveParkAirport", "post(0x8002)"));
    // Removal is asked for 500 ms into the exit, and the server is closed 1000 ms after that.
    EXPECT_EQ(journal.timeOf("requestRemoval(BAW1)"), 500);
    EXPECT_EQ(journal.timeOf("closeRealTrafficServer"), 1500);
    // requestRemoval() put the object id into the removal queue, and the handover took it from
    // there.
    EXPECT_THAT(journal.handedOver, ElementsAre(101u));
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("Exiting: USER CLOSED SIM\r\nUser closed Apronix_P3D\r\n"));
    EXPECT_EQ(storedValue("DESTINATION"), "");
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "");
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), "true");
    EXPECT_TRUE(g_userClosed);
    EXPECT_FALSE(g_exiting);
    EXPECT_FALSE(g_restarting);
    EXPECT_EQ(g_activeThreads, 0);
}

TEST_F(ExitTest, EachReasonStopsTheLinkAfterItsPausesAndPostsItsMessage)
{
    struct Case {
        ExitReason reason;
        std::string logged;
        int64_t linkStop;
        uint32_t posted;
    };
    // A system error waits 5 s longer than the other reasons before the link is stopped, 6500 ms
    // against 1500.
    for (const Case& c : {Case{ExitReason::SimWasClosed, "Exiting: SIM WAS CLOSED", 1500, endProgram},
                          Case{ExitReason::UserClosedSim, "Exiting: USER CLOSED SIM", 1500, endProgram},
                          Case{ExitReason::SystemError, "Exiting: SYSTEM ERROR", 6500, endProgram},
                          Case{ExitReason::Restart, "Exiting: RESTART", 1500, startWorker},
                          Case{ExitReason::RestartIpp, "Exiting: RESTART_IPP", 1500, startWorker}}) {
        SCOPED_TRACE(c.logged);
        // A new journal starts with empty lists and its own clock, so each case is timed alone.
        ExitJournal services;
        runExit(services, c.reason, 0);
        EXPECT_EQ(services.timeOf("requestSimLinkStop"), c.linkStop);
        EXPECT_THAT(services.posted(), ElementsAre(c.posted));
        EXPECT_THAT(log(), HasSubstr(c.logged + "\r\n"));
        EXPECT_FALSE(services.called("leaveParkAirport"));
        EXPECT_FALSE(g_exiting);
        g_userClosed = false;
    }
}

TEST_F(ExitTest, TwoRequestsAtOnceStartOneExit)
{
    // The exit runs on a thread of its own here, so it gets the journal and the clock from this
    // setting instead of from arguments.
    gf_setExitEnvironment(&journal, &journal.clock);
    std::latch start(2);
    // The exit that won holds at its first pause until both requests are in: on a virtual
    // clock it would otherwise end before the other request, which may then start its own.
    std::latch requestsDone(1);
    journal.clock.script.emplace(1, [&] { requestsDone.wait(); });
    bool ignored[2] = {};
    auto request = [&](int i) {
        start.arrive_and_wait();
        ignored[i] = gf_startFinalExit(i == 0 ? ExitReason::UserClosedSim : ExitReason::SystemError, 0);
    };
    std::thread first(request, 0);
    std::thread second(request, 1);
    first.join();
    second.join();
    // Only now have both requests returned, so the exit may go on; without this it would wait for
    // ever.
    requestsDone.count_down();
    // Waits in real time for the exit's own thread, at most 2000 times 5 ms, or 10 s.
    for (int wait = 0; wait < 2000 && journal.posted().empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(threadsEnded());
    EXPECT_NE(ignored[0], ignored[1]);
    EXPECT_THAT(journal.posted(), ElementsAre(endProgram));
    const std::string text = log();
    EXPECT_EQ(text.find("Exiting: "), text.rfind("Exiting: "));
}

TEST_F(ExitTest, RestartIppCountsDownKeepsTheScanOptionsAndStartsANewWorker)
{
    // The countdown starts at 1.5 s (no thread to wait for): one text per second.
    std::vector<std::string> shown;
    // The first text stands from 1500 to 2500 ms and the second from 2500 to 3500, so these
    // moments fall in the middle of each. The post follows at 3500, after 1500 ms of pauses and 2
    // counted seconds.
    for (int64_t at : {2000, 3000})
        journal.clock.script.emplace(at, [&] { shown.push_back(statusText()); });
    runExit(ExitReason::RestartIpp, 2);

    EXPECT_THAT(shown, ElementsAre("Restarting after 2 seconds", "Restarting after 1 second"));
    EXPECT_THAT(journal.posted(), ElementsAre(startWorker));
    EXPECT_EQ(journal.timeOf("post(0x8001)"), 3500);
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), "true");
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "true");
    EXPECT_EQ(storedValue("DESTINATION"), "EGLL");
    EXPECT_THAT(log(), HasSubstr("Restarting after 2 seconds\r\n\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_TRUE(g_restarting);
    EXPECT_FALSE(g_exiting);
    EXPECT_EQ(g_exitReason, ExitReason::NotYetSet);
    EXPECT_FALSE(journal.called("logLiveryMatchingSummary"));
}

TEST_F(ExitTest, RestartAnnouncesItselfSwitchesTheScansOffAndResetsTheRunState)
{
    // These values differ from the ones checked below, so that a reset left out shows.
    mainWindow.qnh = 1013;
    mainWindow.trafficIndicator = 1;
    mainWindow.simConnected = true;
    mainWindow.simNameText.set("Prepar3D");
    g_readerError = true;
    g_userAircraft.latitude = 51.5;
    LATERAL_RANGE.value = 10;
    std::vector<std::string> shown;
    // 1000 ms lies before the countdown, which starts at 1500. The text for 10 seconds stands
    // until 2500, and the one for the last second from 10500 to 11500.
    journal.clock.script.emplace(1000, [&] { shown.push_back(statusText()); });
    journal.clock.script.emplace(2000, [&] { shown.push_back(statusText()); });
    journal.clock.script.emplace(11000, [&] { shown.push_back(statusText()); });
    runExit(ExitReason::Restart, 10);

    EXPECT_THAT(shown, ElementsAre("Prepare for a restart ...", "Restarting after 10 seconds",
                                   "Restarting after 1 second"));
    EXPECT_THAT(log(), HasSubstr("Exiting: RESTART\r\nPrepare for a restart ...\r\n"));
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), "false");
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "false");
    EXPECT_THAT(journal.posted(), ElementsAre(startWorker));
    for (const char* call : {"joinSimLink", "resetRealTrafficFeed", "resetSimLink", "resetTrafficState"})
        EXPECT_TRUE(journal.called(call)) << call;
    const std::vector<std::string> calls = journal.calls();
    // The link has to be joined before its state is reset. The loop above has shown that both
    // calls are there, so comparing positions is enough.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "joinSimLink"), std::find(calls.begin(), calls.end(), "resetSimLink"));
    EXPECT_EQ(mainWindow.qnh, 0);
    EXPECT_EQ(mainWindow.trafficIndicator, 3);
    EXPECT_FALSE(mainWindow.simConnected);
    EXPECT_TRUE(mainWindow.simNameText.empty());
    EXPECT_FALSE(g_readerError);
    EXPECT_EQ(g_userAircraft.latitude, 0.0);
    // Worked out anew from the setting: 10 nautical miles times 1852 metres.
    EXPECT_EQ(lateralRangeMetres, 18520);
}

TEST_F(ExitTest, ThePassOverTheLiveAircraftVisitsEachOnceWhileCancelledCreatesEraseRecords)
{
    // The queued create's record is replaced by the last one, which must still be visited.
    g_liveAircraft = {liveAircraft(1, "QUEUED", createRequested), liveAircraft(2, "SENT", createRequested),
                      liveAircraft(3, "INSIM", inSimulator)};
    // Cancelling QUEUED copies INSIM into slot 0 and leaves INSIM, SENT. A pass that moved
    // straight on to slot 1 would never ask for the removal of INSIM.
    journal.queuedCreates = {"QUEUED"};
    runExit(ExitReason::UserClosedSim, 0);

    EXPECT_THAT(journal.calls(), testing::IsSupersetOf({"cancelQueuedCreate(QUEUED)", "cancelQueuedCreate(SENT)",
                                                        "requestRemoval(INSIM)"}));
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    for (const LiveAircraft& aircraft : g_liveAircraft) {
        EXPECT_NE(aircraft.callsignKey, "QUEUED");
        if (aircraft.callsignKey == "SENT") {
            // SENT is not in the queue, so its cancel fails and the removal is put off until the
            // object exists.
            EXPECT_TRUE(aircraft.removeWhenCreated);
        }
        if (aircraft.callsignKey == "INSIM") {
            EXPECT_EQ(aircraft.objectState, removing);
        }
    }
    // Only INSIM is in the simulator; SENT, object 102, is not handed over.
    EXPECT_THAT(journal.handedOver, ElementsAre(103u));
}

TEST_F(ExitTest, AnExitDuringASlowDownloadLeavesTheWorkersDataAloneUntilTheWorkerLeavesItsRunPhase)
{
    // The worker is in a park step's download for 30 s and keeps changing its aircraft list.
    std::atomic<bool> downloadDone{false};
    // Changes the list without a lock, as fast as it can, so an exit that touched the list too
    // early would collide with it.
    std::thread worker([&] {
        while (!downloadDone) {
            g_liveAircraft.push_back(liveAircraft(7, "DL7", inSimulator));
            g_liveAircraft.pop_back();
        }
    });
    journal.workerInRun = true;
    journal.parkAirport = true;
    // At virtual 30 s the download ends. The thread is joined before the run phase is left, so the
    // worker no longer uses the list from then on.
    journal.clock.script.emplace(30000, [&] {
        downloadDone = true;
        worker.join();
        journal.workerInRun = false;
    });
    bool workerBusyAtCleanUp = false;
    size_t aircraftAtCleanUp = 99;
    // The state is sampled inside this call, at the moment of the clean-up, and not after
    // runExit() has returned.
    journal.actionCall = "leaveParkAirport";
    journal.action = [&] {
        workerBusyAtCleanUp = journal.workerInRun;
        aircraftAtCleanUp = g_liveAircraft.size();
    };
    runExit(ExitReason::UserClosedSim, 0);
    // An exit that ended before 30 s never ran the step above; a thread still joinable when
    // destroyed would end the whole test program.
    if (worker.joinable()) {
        downloadDone = true;
        worker.join();
    }

    const std::vector<std::string> calls = journal.calls();
    // Both would work on data the worker may still be changing, so they are left out rather than
    // delayed.
    for (const char* call : {"removeStaticParked", "handOverRemovalQueue"})
        EXPECT_THAT(calls, Not(testing::Contains(call))) << call;
    EXPECT_THAT(calls, testing::Contains("withdrawSimObjects")) << "the link still removes every object";
    EXPECT_GE(journal.timeOf("leaveParkAirport"), 30000);
    EXPECT_GE(journal.timeOf("clearLiveryCache"), 30000);
    EXPECT_GE(journal.timeOf("logUnmatchedAircraft"), 30000);
    EXPECT_FALSE(workerBusyAtCleanUp);
    EXPECT_EQ(aircraftAtCleanUp, 0u);
    EXPECT_THAT(journal.posted(), ElementsAre(endProgram));
}

TEST_F(ExitTest, ClosingTheWindowWhileARestartWaitsForTheOldWorkerEndsTheProgram)
{
    journal.workerAlive = true;
    // The old worker would end only after a minute; the user closes the window after 10 s.
    journal.clock.script.emplace(10000, [] { gf_requestUserClose(); });
    journal.clock.script.emplace(60000, [&] { journal.workerAlive = false; });
    runExit(ExitReason::Restart, 3);

    EXPECT_THAT(journal.posted(), ElementsAre(endProgram));
    // Within a second of the close, not after the worker's minute.
    EXPECT_LT(journal.timeOf("post(0x8002)"), 11000);
    EXPECT_FALSE(journal.called("resetTrafficState")) << "no restart state for a new worker";
    EXPECT_THAT(log(), HasSubstr("User closed Apronix_P3D"));
    // The exit began as a restart but ends as a close by the user, so the settings for the run are
    // emptied.
    EXPECT_EQ(storedValue("DESTINATION"), "");
    EXPECT_TRUE(g_userClosed);
    EXPECT_FALSE(g_restarting);
    EXPECT_FALSE(g_exiting);
}

TEST_F(ExitTest, AnExitAskedForDuringTheCountdownTakesOverAndTheRestartEndsQuietly)
{
    // At 2.5 s someone claims a new exit, as closing the window does.
    journal.clock.script.emplace(2500, [] { g_exiting = true; });
    // Counting 5 s from 1500 ms would bring the post at 6500, so the claim comes in mid-countdown.
    runExit(ExitReason::RestartIpp, 5);

    EXPECT_TRUE(journal.posted().empty());
    EXPECT_TRUE(g_exiting) << "the new exit's claim is left alone";
    EXPECT_EQ(g_activeThreads, 0);
}

TEST_F(ExitTest, AnExceptionInsideTheExitIsReportedAndTheProgramStillEnds)
{
    // This call comes after the link was told to stop and before the final post, so the exit is
    // already half done.
    journal.actionCall = "removeFlightPlanFolder";
    journal.action = [] { throw std::runtime_error("folder in use"); };
    runExit(ExitReason::UserClosedSim, 0);

    EXPECT_EQ(errorText(), "FinalExit: folder in use");
    EXPECT_THAT(journal.posted(), ElementsAre(endProgram));
    EXPECT_FALSE(g_exiting) << "closing the window works again";
    const std::string text = log();
    // A reported standard exception can ask for an exit of its own; within an exit that is already
    // running it must not.
    EXPECT_EQ(text.find("Exiting: "), text.rfind("Exiting: ")) << "no second exit";
}

TEST_F(ExitTest, AnExceptionInsideARestartLeavesTheProgramIdleAndClosable)
{
    journal.actionCall = "resetTrafficState";
    journal.action = [] { throw std::runtime_error("reset failed"); };
    runExit(ExitReason::Restart, 3);

    EXPECT_EQ(errorText(), "FinalExit: reset failed");
    // No message goes out, as a new worker would start on a half-reset state.
    EXPECT_TRUE(journal.posted().empty());
    EXPECT_FALSE(g_exiting);
}

} // namespace
} // namespace apx::test
