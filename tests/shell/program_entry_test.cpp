/*
 * Takes the program through its start, its message loop and its end on headless windows.
 * gf_programEntry is called for the starts that fail early, initInstance for opening the window
 * from the stored settings, and lf_runMainWindow for a whole run with its worker thread. Posted
 * messages take effect only when the window is pumped or run, and the window position is saved
 * while the end message is handled.
 */
#include "core/parameter_catalogue.h"
#include "platform/system/single_instance.h"
#include "shell/final_exit.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"

#include <gmock/gmock.h>
#include <thread>

namespace apx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class ProgramEntryTest : public ShellTest {
protected:
    // Posts WM_APP+2 and runs it, as the end of an exit does.
    void endProgram()
    {
        window.post(endProgramMessage);
        window.pump();
    }

    gui::HeadlessWindow window;
};

TEST_F(ProgramEntryTest, ASecondInstanceEndsAtOnceWithoutALog)
{
    // The log is closed and deleted first, so a Log.txt found afterwards could only come from the
    // second start.
    gf_closeLog();
    fs::remove(dir / "Log.txt");
    // The guard has to live until gf_programEntry returns, since it plays the first instance. The
    // check below makes sure that no other holder of the name was there before it.
    sys::SingleInstanceGuard first("Local\\$Apronix_P3D$", sys::lockFolder());
    ASSERT_FALSE(first.alreadyExists());
    EXPECT_EQ(gf_programEntry(), -1);
    EXPECT_FALSE(fs::exists(dir / "Log.txt"));
}

TEST_F(ProgramEntryTest, ALogThatCannotBeOpenedEndsTheProgramWithAMessage)
{
    gf_closeLog();
    fs::remove(dir / "Log.txt");
    // A folder with the name of the log makes opening the file fail. The result is then 1,
    // distinct from the -1 of a second instance.
    fs::create_directory(dir / "Log.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(gf_programEntry(), 1);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Log.txt"));
}

TEST_F(ProgramEntryTest, WithoutParametersTheWindowOpensAtTheDefaultPositionAndNothingIsWritten)
{
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    EXPECT_EQ(window.framePosition(), (gui::Point{400, 20}));
    EXPECT_EQ(window.clientSize(), (gui::Point{880, 476}));
    EXPECT_EQ(window.title(), "Apronix_P3D");
    EXPECT_TRUE(window.shown());
    EXPECT_EQ(mainWindow.hwnd.load(), &window);
    EXPECT_FALSE(fs::exists(parametersFilePath));
}

TEST_F(ProgramEntryTest, AStoredPositionOnItsBoundIsResetToItsDefaultAndSaved)
{
    struct Case {
        std::string x, y;
        gui::Point opened;
        std::string storedX, storedY;
    };
    // The bounds themselves are already out of range: 29999 is kept, 30000 is reset. An axis out
    // of range gets its default, 400 for x and 20 for y, both for the opened window and in the
    // file.
    for (const Case& c : {Case{"123", "-45", {123, -45}, "123", "-45"},
                          Case{"30000", "20", {400, 20}, "400", "20"},
                          Case{"99999", "-30000", {400, 20}, "400", "20"},
                          Case{"-29999", "29999", {-29999, 29999}, "-29999", "29999"}}) {
        SCOPED_TRACE(c.x + "," + c.y);
        writeParameters("<parameter name=\"MAIN_WINDOW_X\" value=\"" + c.x + "\" />\n" +
                        "<parameter name=\"MAIN_WINDOW_Y\" value=\"" + c.y + "\" />\n");
        gui::HeadlessWindow opened;
        ASSERT_TRUE(initInstance(opened, "Apronix_P3D"));
        EXPECT_EQ(opened.framePosition(), c.opened);
        EXPECT_EQ(storedValue("MAIN_WINDOW_X"), c.storedX);
        EXPECT_EQ(storedValue("MAIN_WINDOW_Y"), c.storedY);
        // The window ends with this pass of the loop, so the global pointer to it must be cleared
        // first.
        mainWindow.hwnd = nullptr;
    }
}

TEST_F(ProgramEntryTest, TheEndSavesTheFramePositionUnlessAnAxisLiesOnItsBound)
{
    writeParameters("<parameter name=\"MAIN_WINDOW_X\" value=\"100\" />\n"
                    "<parameter name=\"MAIN_WINDOW_Y\" value=\"50\" />\n");
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    // Each axis is judged alone: -32000 is out of range, so the stored 100 stays, while the 77
    // replaces the 50.
    window.moveTo({-32000, 77});
    endProgram();
    EXPECT_EQ(storedValue("MAIN_WINDOW_X"), "100");
    EXPECT_EQ(storedValue("MAIN_WINDOW_Y"), "77");
    EXPECT_TRUE(window.quitRequested());
    EXPECT_FALSE(gf_logIsOpen());
    EXPECT_THAT(readFile(dir / "Log.txt"), HasSubstr("MAIN_WINDOW_Y=77\r\n"));
}

TEST_F(ProgramEntryTest, TheLoopEndsWithAFailureStatusOnlyAfterAnErrorExit)
{
    for (const auto& [reason, status] : {std::pair{ExitReason::UserClosedSim, 0}, std::pair{ExitReason::SimWasClosed, 0},
                                         std::pair{ExitReason::SystemError, 1}}) {
        SCOPED_TRACE(gf_exitReasonText(reason));
        gui::HeadlessWindow ended;
        ASSERT_TRUE(initInstance(ended, "Apronix_P3D"));
        g_exitReason = reason;
        // The end message is queued before the loop starts, so run handles it and returns instead
        // of waiting.
        ended.post(endProgramMessage);
        EXPECT_EQ(ended.run(), status);
        mainWindow.hwnd = nullptr;
    }
}

TEST_F(ProgramEntryTest, TheWindowMakesEveryControlAndTheMissingDataFolder)
{
    std::thread closer;
    int result = -2;
    // lf_runMainWindow holds this thread until the window ends, so the close must come from a
    // second one. It waits for the worker's error first, which fixes the order of error and close.
    closer = std::thread([&] {
        // The first worker stops at once (no docs folder here); then the user closes.
        EXPECT_TRUE(logShows("Apronix_P3D must be run from the Apronix_P3D folder!"));
        // A settings file of the user's, for the position saved at the end.
        writeParameters("");
        window.requestClose();
    });
    result = lf_runMainWindow(window);
    closer.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(fs::is_directory(dataFolder));
    EXPECT_TRUE(window.control(LOG.controlId));
    EXPECT_TRUE(window.control(flushStaticButton.controlId));
    {
        // The worker's error stays on the status line; the closing text is dropped under it.
        std::lock_guard lock(mainWindow.statusMutex);
        EXPECT_EQ(mainWindow.errorText, "41: Apronix_P3D must be run from the Apronix_P3D folder!");
    }
    // The workers must have ended before the log is read, or lines could still be missing from it.
    ASSERT_TRUE(threadsEnded());
    const std::string text = readFile(dir / "Log.txt");
    EXPECT_THAT(text, HasSubstr("Exiting: USER CLOSED SIM\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("Close window button clicked")));
    EXPECT_EQ(storedValue("MAIN_WINDOW_X"), "400");
}

TEST_F(ProgramEntryTest, ClosingOnlyAsksForTheExitAndTheWindowStaysUntilItEnds)
{
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    g_exiting = true; // an exit is already under way: the close is ignored
    window.pressClose();
    window.pump();
    EXPECT_FALSE(window.quitRequested());
    {
        std::lock_guard lock(mainWindow.statusMutex);
        EXPECT_EQ(mainWindow.statusText, "Close window button clicked, closing Apronix_P3D ...");
    }
    // The flag is shared by the whole program and would make later closes be ignored too.
    g_exiting = false;
}

TEST_F(ProgramEntryTest, EachStartMessageStartsOneWorker)
{
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    fs::create_directories(dataFolder);
    window.post(startWorkerMessage);
    window.pump();
    // One worker ran: it stopped once with its error (there is no docs folder here).
    ASSERT_TRUE(logShows("Error 41: "));
    ASSERT_TRUE(threadsEnded());
    const std::string text = log();
    // The first and the last match are at the same place only if the text occurs once. That it
    // occurs at all was asserted above.
    EXPECT_EQ(text.find("Error 41: "), text.rfind("Error 41: "));
}

} // namespace
} // namespace apx::test
