// The main loop with the program's own services: what the step leaves in the main window and
// the log.
#include "airports/parking_services.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"
#include "traffic/traffic_services.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace apx::test {
namespace {

using ::testing::HasSubstr;

// Runs main loop steps with gf_programLoopServices() instead of the journal, and looks at the
// results the services leave behind: the texts and minutes in mainWindow, the areas invalidated in
// a headless window, and the log. SetUp connects the window to mainWindow and puts the loop's
// state back; TearDown disconnects it before the base fixture ends. secondsTo() moves the counter
// on one second per step.
class MainLoopProgram : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        window.create("Apronix_P3D", {400, 20}, clientWidth, clientHeight, [](const gui::Event&) {});
        mainWindow.hwnd = &window;
        gf_resetMainLoopState();
        g_flightRunning = true;
        g_readerError = false;
        g_renewalPending = false;
    }
    void TearDown() override
    {
        mainWindow.hwnd = nullptr;
        ShellTest::TearDown();
    }

    void secondsTo(int32_t last)
    {
        // The tick flag is raised anew for each step, since a step without it counts no second.
        // The target has to stay below 86400: the counter goes back to 0 there and the loop would
        // not end.
        while (g_secondsCounter < last) {
            g_secondTick = true;
            lf_mainLoopStep(gf_programLoopServices());
        }
    }
    std::string shown()
    {
        // Both texts are read under one lock, so they belong together. An error text wins over a
        // status text, and the prefix tells them apart.
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.errorText.empty() ? mainWindow.statusText : "error:" + mainWindow.errorText;
    }
    bool invalidated(const gui::Rect& band)
    {
        const std::vector<gui::Rect> bands = window.takeInvalidated();
        return std::any_of(bands.begin(), bands.end(), [&](const gui::Rect& r) {
            // All four edges must match; a larger area that covers the band does not count.
            return r.left == band.left && r.top == band.top && r.right == band.right && r.bottom == band.bottom;
        });
    }

    gui::HeadlessWindow window;
};

TEST_F(MainLoopProgram, MinutesToTheNextRenewalAreShownInTheOptionsPanel)
{
    g_secondsCounter = 59;
    // Called to drop the areas marked so far, so that the check below sees just those of the one
    // step.
    window.takeInvalidated();
    secondsTo(60);
    EXPECT_EQ(mainWindow.minutesToRenewal, 19);
    EXPECT_TRUE(invalidated(optionsPanel));
}

TEST_F(MainLoopProgram, APlainStatusTextGoesAfterTwentyFiveSeconds)
{
    secondsTo(1);
    mainWindow.showStatus("New destination: EDDF", false);
    // Shown at second 1, the text is still there after 24 more seconds and goes with the 25th.
    secondsTo(25);
    EXPECT_EQ(shown(), "New destination: EDDF");
    secondsTo(26);
    EXPECT_EQ(shown(), "");
}

TEST_F(MainLoopProgram, SecondHalfOfTheRenewalEmptiesAnErrorText)
{
    mainWindow.showError("Reader error");
    g_secondsCounter = 100;
    g_renewalPending = true;
    // The first half of the renewal falls on 105 and leaves the error text alone; the second half
    // is due at 120.
    secondsTo(119);
    EXPECT_EQ(shown(), "error:Reader error");
    secondsTo(120);
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(g_renewalPending);
}

TEST_F(MainLoopProgram, PauseOfTheFlightIsLoggedAndClosesTheIntake)
{
    // Opened by hand, so the closed state below is the work of the paused step.
    gf_setTrafficIntake(true);
    g_flightRunning = false;
    lf_mainLoopStep(gf_programLoopServices());
    EXPECT_THAT(log(), HasSubstr(" Flight not running\r\n"));
    {
        // The inner block gives the mutex back before the next steps run on this thread.
        std::lock_guard lock(liveLineMutex);
        EXPECT_FALSE(g_trafficIntakeOpen);
    }
    g_flightRunning = true;
    secondsTo(1);
    // The step that resumes does not flush the log as the first paused one does, so the test
    // flushes before reading it.
    gf_flushLog();
    EXPECT_THAT(log(), HasSubstr(" Flight resumed\r\n"));
    std::lock_guard lock(liveLineMutex);
    EXPECT_TRUE(g_trafficIntakeOpen);
}

} // namespace
} // namespace apx::test
