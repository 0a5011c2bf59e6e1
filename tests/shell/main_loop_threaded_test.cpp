// The run phase and the main loop on real threads: the simulator link, a reader and the
// window thread change the shared flags while the worker runs.
#include "core/parameter_catalogue.h"
#include "shell/main_loop.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "tests/shell/run_journal.h"
#include "traffic/traffic_services.h"

#include <gtest/gtest.h>

#include <thread>

namespace apx {
namespace {

using namespace std::chrono_literals;

// Real time, but the run phase's long polls shortened to a millisecond.
class FastClock : public LoopClock {
public:
    LoopTime now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(LoopTime deadline) override
    {
        if (deadline - now() > 50ms)
            std::this_thread::sleep_for(1ms);
        else
            std::this_thread::sleep_until(deadline);
    }
};

// The link reports the flight and the once-a-second report (here every 5 ms); with `pause` the
// flight stops for a while in the middle.
void simulatorLink(std::stop_token stop, bool pause)
{
    ++g_activeThreads;
    g_groundStateKnown = true;
    g_flightRunning = true;
    for (int beat = 0; !stop.stop_requested(); ++beat) {
        std::this_thread::sleep_for(5ms);
        if (pause)
            g_flightRunning = beat < 20 || beat > 40;
        g_secondTick = true;
    }
    --g_activeThreads;
}

// The traffic reader looks at the intake under the live-line mutex, as it does for each line.
void trafficReader(std::stop_token stop, std::atomic<int>& linesTaken)
{
    g_feedTrafficTime = 1766300000.5;
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(liveLineMutex);
            if (g_trafficIntakeOpen)
                ++linesTaken;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// The window's option handlers leave requests and read the seconds counter.
void windowThread(std::stop_token stop)
{
    for (int i = 0; !stop.stop_requested(); ++i) {
        g_flushStaticRequest = i % 7 == 0;
        g_blockRequest = true;
        BLOCK_CALLSIGN.setValue(i % 2 ? "DLH1" : "BAW2");
        g_renewalPending = true;
        g_rereadRequest = true;
        g_clearUnmatchedRequest = true;
        (void)g_secondsCounter.load();
        std::this_thread::sleep_for(2ms);
    }
}

class ThreadedJournal : public test::RunJournal {
public:
    std::atomic<int> linesTaken{0};
    std::jthread reader;
    bool pause = false;

    void startSimLink() override
    {
        RunJournal::startSimLink();
        gf_startSimLinkThread([withPause = pause](std::stop_token stop) { simulatorLink(stop, withPause); });
    }
    void startTrafficReader() override
    {
        RunJournal::startTrafficReader();
        reader = std::jthread(trafficReader, std::ref(linesTaken));
    }
    void setTrafficIntake(bool open) override
    {
        RunJournal::setTrafficIntake(open);
        gf_setTrafficIntake(open);
    }
    void runMainLoop() override
    {
        RunJournal::runMainLoop();
        mainLoop(*this, gf_steadyClock());
    }
};

class RunPhaseThreaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_resetMainLoopState();
        for (std::atomic<bool>* flag : {&g_exiting, &g_userClosed, &g_flightRunning, &g_groundStateKnown,
                                        &g_readerError, &g_secondTick})
            *flag = false;
        g_realTrafficOnThisPc = false;
        g_activeThreads = 0;
        g_feedTrafficTime = 0.0;
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        journal.userPosition.latitude = 50.5;
        journal.userPosition.longitude = 8.25;
        journal.ignored = {"trafficTick", "countStatusSecond", "refreshCounters", "checkNextParkedTwin", "flushLog"};
    }
    void TearDown() override
    {
        g_exiting = false;
        g_userClosed = false;
        gf_joinSimLinkThread();
    }

    // Runs the run phase on a worker thread and asks for the exit after `runFor`; the exit
    // stops the simulator link unless told otherwise.
    void runWorker(std::chrono::milliseconds runFor, bool stopLink = true)
    {
        std::jthread window(windowThread);
        std::jthread worker([this] { lf_runPhase(journal, clock); });
        std::this_thread::sleep_for(runFor);
        exitRequestedAt = std::chrono::steady_clock::now();
        g_exiting = true;
        if (stopLink)
            gf_requestSimLinkStop();
        worker.join();
        workerEndedAt = std::chrono::steady_clock::now();
        journal.reader = {};
        if (stopLink)
            gf_joinSimLinkThread();
    }

    ThreadedJournal journal;
    FastClock clock;
    std::chrono::steady_clock::time_point exitRequestedAt, workerEndedAt;
};

TEST_F(RunPhaseThreaded, RunsIntoTheLoopAndEndsSoonAfterTheExit)
{
    runWorker(400ms);
    EXPECT_EQ(journal.count("mainLoop"), 1u);
    EXPECT_GT(g_secondsCounter.load(), 5);
    EXPECT_GT(journal.linesTaken.load(), 0);
    EXPECT_LT(workerEndedAt - exitRequestedAt, 200ms);
    EXPECT_EQ(g_activeThreads.load(), 0);
}

TEST_F(RunPhaseThreaded, FlightPauseInTheMiddleOfTheRun)
{
    journal.pause = true;
    runWorker(600ms);
    EXPECT_EQ(journal.count("log(12:00:00 Flight not running)"), 1u);
    EXPECT_EQ(journal.count("log(12:00:00 Flight resumed)"), 1u);
    EXPECT_GT(journal.count("processSimNotices"), 0u);
}

TEST_F(RunPhaseThreaded, SecondRunPhaseStopsAndJoinsTheFirstLink)
{
    runWorker(100ms, false);
    EXPECT_EQ(g_activeThreads.load(), 1);
    g_exiting = false;
    runWorker(100ms);
    EXPECT_EQ(journal.count("startSimLink"), 2u);
    EXPECT_EQ(g_activeThreads.load(), 0);
}

} // namespace
} // namespace apx
