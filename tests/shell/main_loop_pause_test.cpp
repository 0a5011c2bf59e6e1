// The main loop while the flight does not run, and when it runs again.
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "tests/shell/loop_journal.h"
#include "traffic/traffic_services.h"

#include <gtest/gtest.h>

namespace apx {
namespace {

using Calls = std::vector<std::string>;

// Drives single main loop steps with the flight stopped or running and checks what the journal
// holds. pausedSteps() stamps entries with a running step number instead of a second, so that work
// done every hundredth step can be read off directly. runningStep() stamps 0 and chooses whether
// the step also counts a second. Pause state lives in the loop's globals, so SetUp resets it
// before each test.
class MainLoopPause : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_resetMainLoopState();
        g_secondTick = false;
        g_rereadRequest = false;
        parkingBusy = false;
        // refreshCounters stays recorded here, because its rhythm during a pause is one of the
        // things tested.
        journal.ignored = {"countStatusSecond", "checkNextParkedTwin"};
    }

    // `count` steps with the flight stopped, recorded with their number since the pause began.
    void pausedSteps(int count)
    {
        g_flightRunning = false;
        for (int i = 0; i < count; ++i) {
            // Counts on across calls within one test; it does not start again when a new pause
            // begins.
            journal.second = ++pausedStep;
            lf_mainLoopStep(journal);
        }
    }
    void runningStep(bool secondTick)
    {
        g_flightRunning = true;
        g_secondTick = secondTick;
        journal.second = 0;
        lf_mainLoopStep(journal);
    }

    test::LoopJournal journal;
    int64_t pausedStep = 0;
};

TEST_F(MainLoopPause, FirstStepStopsTheIntakeAndEveryHundredthKeepsRealTrafficUpToDate)
{
    pausedSteps(300);
    const Calls calls = journal.calls();
    const Calls first(calls.begin(), calls.begin() + 5);
    // Closing the intake comes before the waiting position blocks are dropped, and the log line is
    // flushed at once. The notices then follow as the normal work of a paused step.
    EXPECT_EQ(first, (Calls{"setTrafficIntake(false)", "dropPendingPositionBlocks", "log(12:00:00 Flight not running)",
                            "flushLog", "processSimNotices"}));
    EXPECT_EQ(journal.count("log(12:00:00 Flight not running)"), 1u);
    EXPECT_EQ(journal.count("setTrafficIntake(false)"), 1u);
    EXPECT_EQ(journal.count("processSimNotices"), 300u);
    EXPECT_EQ(journal.secondsOf("sendUserPositionToRealTraffic"), (std::vector<int64_t>{100, 200, 300}));
    EXPECT_EQ(journal.secondsOf("refreshCounters"), (std::vector<int64_t>{100, 200, 300}));
    EXPECT_EQ(journal.count("trafficTick"), 0u);
    // The week time is kept current although no traffic tick runs.
    EXPECT_EQ(g_weekTimeNow.load(), makeWeekTime(3, 20));
}

TEST_F(MainLoopPause, RereadRequestIsServedEveryHundredSteps)
{
    g_rereadRequest = true;
    pausedSteps(100);
    // The braces make a list holding the single value 100, not a vector of a hundred zeros.
    EXPECT_EQ(journal.secondsOf("rereadParkAirports(true)"), std::vector<int64_t>{100});
    EXPECT_FALSE(g_rereadRequest);
}

TEST_F(MainLoopPause, FirstSecondAfterThePauseResumesOnce)
{
    pausedSteps(3);
    journal.entries.clear();
    runningStep(false);
    runningStep(false);
    // Running again is not enough to resume: without the second tick the steps only make their
    // traffic tick.
    EXPECT_EQ(journal.calls(), (Calls{"trafficTick", "trafficTick"}));
    runningStep(true);
    runningStep(true);
    EXPECT_EQ(journal.count("log(12:00:00 Flight resumed)"), 1u);
    EXPECT_EQ(journal.count("setTrafficIntake(true)"), 1u);
    const Calls calls = journal.calls();
    // Skips the two ticks of the steps without a second; the slice starts at the first counted
    // second.
    const Calls resumed(calls.begin() + 2, calls.begin() + 5);
    EXPECT_EQ(resumed, (Calls{"trafficTick", "log(12:00:00 Flight resumed)", "setTrafficIntake(true)"}));
    // Just the two steps with the second tick were counted; the three paused ones added nothing.
    EXPECT_EQ(g_secondsCounter.load(), 2);

    // A second pause is reported again.
    journal.entries.clear();
    // One step is enough, as the first step of a pause writes the log line.
    pausedSteps(1);
    EXPECT_EQ(journal.count("log(12:00:00 Flight not running)"), 1u);
}

} // namespace
} // namespace apx
