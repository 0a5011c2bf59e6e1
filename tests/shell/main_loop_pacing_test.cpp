// The main loop's pacing on a virtual clock, its end on an exit and on an exception.
#include "platform/system/timer_resolution.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "tests/shell/loop_journal.h"
#include "traffic/traffic_services.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace apx {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// Virtual time: sleeping moves it on at once.
class FakeClock : public LoopClock {
public:
    // Starts at the zero time point, so expected times can be written as LoopTime{} plus an
    // offset.
    LoopTime time{};
    // Number of the current step, counted by the traffic tick hook and not by the clock itself.
    int step = 0;
    std::vector<int> stepsFollowedBySleep;
    std::vector<LoopTime> stepStarts;

    LoopTime now() override { return time; }
    void sleepUntil(LoopTime deadline) override
    {
        stepsFollowedBySleep.push_back(step);
        // The maximum keeps virtual time from running backwards if a deadline has already passed.
        time = std::max(time, deadline);
    }
};

// Runs the real mainLoop() against the journal and the virtual clock. Time moves in two ways here:
// a hook inside the step adds the time the work takes, and sleepUntil() jumps to the deadline. No
// test waits for real time, and each one has to raise an exit flag or throw, or the loop would not
// return.
class MainLoopPacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loop's state and these flags are globals shared by all tests, so each test puts them
        // back to a running flight with no exit asked.
        gf_resetMainLoopState();
        g_exiting = false;
        g_userClosed = false;
        g_flightRunning = true;
        g_secondTick = false;
        journal.ignored = {"countStatusSecond", "refreshCounters", "checkNextParkedTwin"};
    }
    // runSteps() leaves the exit flag set; cleared here so that it does not reach tests of other
    // fixtures.
    void TearDown() override { g_exiting = false; }

    // Every traffic tick counts a step, takes `stepTime(step)` and asks for the exit after `steps`.
    void runSteps(int steps, std::function<std::chrono::milliseconds(int)> stepTime)
    {
        // The hook stays in the journal after this method returns, so steps and stepTime are
        // captured by value.
        journal.onTrafficTick = [this, steps, stepTime] {
            ++clock.step;
            // The start is noted before the step's own duration is added to the clock.
            clock.stepStarts.push_back(clock.time);
            clock.time += stepTime(clock.step);
            if (clock.step == steps)
                g_exiting = true;
        };
        mainLoop(journal, clock);
    }

    FakeClock clock;
    test::LoopJournal journal;
};

TEST(MainLoopDeadline, SleepsOnlyWhenAWholeMillisecondAhead)
{
    const LoopTime now{};
    struct Case {
        std::chrono::microseconds ahead;
        bool sleeps;
    };
    // The limit is exactly 1000 us: 999 us ahead does not sleep, and neither does a deadline that
    // is already past.
    for (const Case& c : {Case{0us, false}, Case{500us, false}, Case{999us, false}, Case{1000us, true},
                          Case{1900us, true}, Case{10ms, true}, Case{-50ms, false}}) {
        SCOPED_TRACE(c.ahead.count());
        EXPECT_EQ(lf_sleepsUntilDeadline(now + c.ahead, now), c.sleeps);
    }
}

TEST(MainLoopDeadline, AdvancesByFixedStepsUnlessTheSecondTickIsStillSet)
{
    const LoopTime deadline = LoopTime{} + 30ms;
    const LoopTime now = LoopTime{} + 70ms;
    // The time now does not matter here: 30 ms becomes 40 ms although it is already 70 ms, which
    // lets late steps catch up. With the flag still set the next deadline is 70 + 10 = 80 ms and
    // the lost time is dropped.
    EXPECT_EQ(lf_nextDeadline(deadline, now, false), deadline + 10ms);
    EXPECT_EQ(lf_nextDeadline(deadline, now, true), now + 10ms);
}

TEST(MainLoopDeadline, MinutesToTheNextRenewal)
{
    // The value is 20 - (s / 60) % 20. At 1140 s that is 20 - 19 = 1; at 1200 s the remainder is
    // 0, so a full 20 is shown and never 0.
    EXPECT_EQ(lf_minutesToRenewal(60), 19);
    EXPECT_EQ(lf_minutesToRenewal(1140), 1);
    EXPECT_EQ(lf_minutesToRenewal(1200), 20);
    EXPECT_EQ(lf_minutesToRenewal(1260), 19);
    EXPECT_EQ(lf_minutesToRenewal(86400), 20);
}

TEST_F(MainLoopPacing, StartsWithTheWatchdogAndOpensTheIntake)
{
    // Set after the reset in SetUp, so the 0 expected below can only come from mainLoop() itself.
    g_secondsCounter = 77;
    runSteps(1, [](int) { return 0ms; });
    EXPECT_EQ(journal.calls(),
              (Calls{"checkReaderDataFlow", "flushLog", "setTrafficIntake(true)", "trafficTick"}));
    EXPECT_EQ(g_secondsCounter.load(), 0);
}

TEST_F(MainLoopPacing, StepsEveryTenMillisecondsOnTime)
{
    // Each step works 2 ms and sleeps the other 8, so the starts stay on the 10 ms grid.
    runSteps(4, [](int) { return 2ms; });
    EXPECT_EQ(clock.stepStarts, (std::vector<LoopTime>{LoopTime{}, LoopTime{} + 10ms, LoopTime{} + 20ms,
                                                       LoopTime{} + 30ms}));
}

TEST_F(MainLoopPacing, ALateStepIsFollowedByStepsWithoutSleepUntilCaughtUp)
{
    runSteps(10, [](int step) { return step == 3 ? 50ms : 0ms; });
    // Step 3 ends 40 ms after its deadline: it and the four after it run back to back.
    EXPECT_EQ(clock.stepsFollowedBySleep, (std::vector<int>{1, 2, 8, 9, 10}));
    // Step 3 runs from 20 to 70 ms. Steps 4 to 7 have deadlines 40 to 70 ms, and the last of these
    // is not ahead of the clock, so the first sleep comes after step 8, until 80 ms. Step 10 asks
    // for the exit but still sleeps to its deadline.
    EXPECT_EQ(clock.time, LoopTime{} + 100ms);
}

TEST_F(MainLoopPacing, WhileTheSecondTickStaysSetALateStepIsNotCaughtUp)
{
    // The flight does not run, so nobody takes the flag.
    g_flightRunning = false;
    g_secondTick = true;
    // A stopped flight makes no traffic tick, so the usual hook would not run. The notices are
    // processed in every paused step and drive the clock instead; onNotices has to be set before
    // the loop starts.
    class PausedJournal : public test::LoopJournal {
    public:
        std::function<void()> onNotices;
        void processSimNotices() override { onNotices(); }
    } paused;
    std::vector<LoopTime> starts;
    paused.onNotices = [&] {
        starts.push_back(clock.time);
        clock.time += starts.size() == 2 ? 50ms : 3ms;
        if (starts.size() == 4)
            g_exiting = true;
    };
    mainLoop(paused, clock);
    // The second step runs from 10 to 60 ms, the third starts at once with a new deadline of 70
    // ms, and the fourth waits for it. On the fixed grid the fourth would have started at 63 ms.
    EXPECT_EQ(starts, (std::vector<LoopTime>{LoopTime{}, LoopTime{} + 10ms, LoopTime{} + 60ms, LoopTime{} + 70ms}));
}

TEST_F(MainLoopPacing, EndsAfterTheStepInWhichAnExitIsRequested)
{
    runSteps(5, [](int) { return 1ms; });
    EXPECT_EQ(journal.count("trafficTick"), 5u);
    EXPECT_FALSE(sys::timerResolutionRaised());
}

TEST_F(MainLoopPacing, UserClosedEndsTheLoopToo)
{
    // Raised inside the first tick, so one recorded tick shows that no further step was begun.
    journal.onTrafficTick = [] { g_userClosed = true; };
    mainLoop(journal, clock);
    EXPECT_EQ(journal.count("trafficTick"), 1u);
    g_userClosed = false;
}

TEST_F(MainLoopPacing, TimerResolutionIsRaisedForTheLoopAndRestoredByAnException)
{
    std::vector<bool> raised;
    journal.onTrafficTick = [&] {
        // Sampled inside the tick because the raised resolution is visible only while the loop
        // runs.
        raised.push_back(sys::timerResolutionRaised());
        if (raised.size() == 3)
            throw std::runtime_error("boom");
    };
    // The exception does not leave mainLoop(), so the checks below are reached.
    mainLoop(journal, clock);
    EXPECT_EQ(raised, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(sys::timerResolutionRaised());
    const Calls calls = journal.calls();
    const Calls last(calls.end() - 2, calls.end());
    // The intake is closed before the exception is reported.
    EXPECT_EQ(last, (Calls{"setTrafficIntake(false)", "reportException(mainLoop,boom)"}));
}

} // namespace
} // namespace apx
