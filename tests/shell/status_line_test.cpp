/*
 * Drives the status and error texts and the aircraft counters of the global mainWindow against a
 * headless window, then checks the text shown, the log and the rectangles marked for repaint. A
 * fixture attaches the window before a test starts. An error text takes precedence over a plain
 * one, and a plain one lives on a per-second timer that the tests step by hand. Changes made on a
 * worker thread show up as repaints once the window's queue is pumped.
 */
#include "core/status_sink.h"
#include "shell/main_window.h"
#include "shell/status_line.h"
#include "traffic/traffic_services.h"
#include "tests/shell/shell_fixture.h"

#include <gmock/gmock.h>

namespace apx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class StatusLineTest : public ShellTest {
protected:
    // The base set-up runs first, then hwnd is pointed at the fixture's own window, so that window
    // has to exist for as long as mainWindow paints or invalidates.
    void SetUp() override
    {
        ShellTest::SetUp();
        window.create("Apronix_P3D", {400, 20}, clientWidth, clientHeight, [](const gui::Event&) {});
        mainWindow.hwnd = &window;
    }

    // Reads both texts under one lock so they belong together. The "error:" prefix lets a single
    // string comparison tell which of the two is in force.
    std::string shown()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.errorText.empty() ? mainWindow.statusText : "error:" + mainWindow.errorText;
    }

    // A stamp of 0 means that no plain text is waiting to be cleared.
    int32_t stamp()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.statusStamp;
    }

    // Runs per-second steps until the seconds counter reaches the value.
    void stepTo(int32_t seconds)
    {
        while (mainWindow.statusSeconds < seconds)
            mainWindow.stepStatusTimer();
    }

    gui::HeadlessWindow window;
};

TEST_F(StatusLineTest, AnErrorTextBlocksPlainTextsUntilItIsReplacedOrEmptied)
{
    mainWindow.showStatus("Scanning for liveries ...", false);
    mainWindow.showError("41: Apronix_P3D must be run from the Apronix_P3D folder!");
    EXPECT_EQ(shown(), "error:41: Apronix_P3D must be run from the Apronix_P3D folder!");
    EXPECT_EQ(stamp(), 0);

    // While an error stands, a plain text is dropped before it is logged, even with the log flag
    // set, and clearStatus leaves the error alone. A newer error or emptyErrorText gets past it.
    mainWindow.showStatus("a plain text", true);
    mainWindow.clearStatus();
    EXPECT_EQ(shown(), "error:41: Apronix_P3D must be run from the Apronix_P3D folder!");

    mainWindow.showError("Reader error");
    EXPECT_EQ(shown(), "error:Reader error");

    mainWindow.emptyErrorText();
    mainWindow.showStatus("shown again", false);
    EXPECT_EQ(shown(), "shown again");

    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("Error 41: Apronix_P3D must be run from the Apronix_P3D folder!\r\n"));
    EXPECT_THAT(text, HasSubstr("Error Reader error\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("a plain text")));
    EXPECT_THAT(text, Not(HasSubstr("Scanning")));
}

TEST_F(StatusLineTest, APlainTextIsLoggedOnlyWhenAskedAndNeverWhenEmpty)
{
    mainWindow.showStatus("logged text", true);
    mainWindow.showStatus("quiet text", false);
    mainWindow.showStatus("", true);
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("\r\nlogged text\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("quiet text")));
    // Two line ends in a row would be the blank line left by logging the empty text.
    EXPECT_THAT(text, Not(HasSubstr("\r\n\r\n")));
}

TEST_F(StatusLineTest, APlainTextIsClearedByThe25thPerSecondStepAfterItWasShown)
{
    struct Case {
        int32_t shownAt;
        int32_t stamp;
        int32_t lastStepKeeping;
    };
    // Second 0 is stamped 1 because 0 means no timer. The text goes once the counter is 25 past
    // the stamp: 1 + 25 = 26, so it is still there at 25, and 100 + 25 = 125, so it is still there
    // at 124.
    for (const Case c : {Case{0, 1, 25}, Case{1, 1, 25}, Case{100, 100, 124}}) {
        SCOPED_TRACE(c.shownAt);
        mainWindow.statusSeconds = c.shownAt;
        mainWindow.showStatus("timed", false);
        EXPECT_EQ(stamp(), c.stamp);
        stepTo(c.lastStepKeeping);
        EXPECT_EQ(shown(), "timed");
        mainWindow.stepStatusTimer();
        EXPECT_EQ(shown(), "");
        EXPECT_EQ(stamp(), 0);
    }
}

TEST_F(StatusLineTest, AnEmptyTextOrAnErrorStopsTheTimer)
{
    mainWindow.statusSeconds = 10;
    mainWindow.showStatus("timed", false);
    mainWindow.showStatus("", false);
    EXPECT_EQ(stamp(), 0);

    mainWindow.showStatus("timed again", false);
    mainWindow.showError("an error");
    // Far beyond second 35, where a plain text stamped 10 would have gone. The error stays, and no
    // older plain text comes back once it is emptied.
    stepTo(100);
    EXPECT_EQ(shown(), "error:an error");
    mainWindow.emptyErrorText();
    EXPECT_EQ(shown(), "");
}

TEST_F(StatusLineTest, EveryChangeRepaintsTheStatusFieldFromAnyThread)
{
    window.takeInvalidated();
    // The worker has ended before anything is checked, yet nothing is invalidated until pump()
    // runs on this thread. Three calls give two repaints, since the last text is blocked by the
    // error.
    std::thread([] {
        mainWindow.showStatus("from the worker", false);
        mainWindow.showError("and an error");
        mainWindow.showStatus("dropped", false);
    }).join();
    EXPECT_TRUE(window.takeInvalidated().empty());
    window.pump();
    EXPECT_EQ(window.takeInvalidated(), (std::vector<gui::Rect>{statusField, statusField}));

    const gui::RecordingCanvas canvas = [&] {
        gui::RecordingCanvas c;
        mainWindow.paint(c);
        return c;
    }();
    EXPECT_EQ(canvas.fillAt({10, 460}), colourRed);
    ASSERT_TRUE(canvas.findText("and an error"));
    EXPECT_EQ(canvas.findText("and an error")->colour, colourYellow);
}

TEST_F(StatusLineTest, CoreMessagesReachTheStatusLineOnceItIsConnected)
{
    gf_showStatusText("before the window", false);
    // A text sent before a sink is set is not kept for later.
    EXPECT_EQ(shown(), "");
    gf_setStatusSink([](std::string_view text, bool log) { mainWindow.showStatus(text, log); });
    gf_showStatusText("from the core", true);
    EXPECT_EQ(shown(), "from the core");
    EXPECT_THAT(log(), HasSubstr("from the core\r\n"));
}

TEST_F(StatusLineTest, CountersRepaintTheirBandOnlyWhenTheyChange)
{
    mainWindow.staticAverageFit = 0.0f; // the fits the counters show without parked aircraft
    mainWindow.liveAverageFit = 0.0f;
    window.takeInvalidated();
    gf_refreshCounters();
    EXPECT_TRUE(window.takeInvalidated().empty());

    // Counted: in the simulator and not at a stand.
    g_liveAircraft.resize(4);
    // Entry 0 counts as moving, entry 1 is at its stand, entry 2 is not in the simulator yet, and
    // entry 3 counts with its movement state left at the default, which gives 2.
    g_liveAircraft[0].objectState = inSimulator;
    g_liveAircraft[0].movementState = taxiing;
    g_liveAircraft[1].objectState = inSimulator;
    g_liveAircraft[1].movementState = atStand;
    g_liveAircraft[2].objectState = createRequested;
    g_liveAircraft[3].objectState = inSimulator;
    gf_refreshCounters();
    // The one at its stand changes the live fit and the parked count too.
    EXPECT_EQ(window.takeInvalidated(), (std::vector<gui::Rect>{parkingBand, indicatorBand, parkingBand}));
    EXPECT_EQ(mainWindow.liveMoving, 2);
    gf_refreshCounters();
    EXPECT_TRUE(window.takeInvalidated().empty());
    g_liveAircraft.clear();
    gf_refreshCounters();
    window.takeInvalidated();

    // A count set by hand is worked out again on refresh. With no static aircraft it falls back to
    // 0, and that change alone repaints the parking band.
    mainWindow.parkedStatic = 2;
    gf_refreshCounters();
    EXPECT_EQ(window.takeInvalidated(), (std::vector<gui::Rect>{parkingBand}));
    EXPECT_EQ(mainWindow.parkedStatic, 0);
}

} // namespace
} // namespace apx::test
