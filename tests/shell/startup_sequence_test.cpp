/*
 * Runs the whole start-up, either directly through lf_startUpAPRX or on a worker thread started by
 * a message to a headless window. SampleStartUpTest supplies a sample working folder, a download
 * server and a simulator, and the test thread then plays the window thread by pumping posted work.
 * The enabled Re-read button tells that the worker has reached its wait for a flight. Exits go
 * through an exit environment that a test can replace with a journal, so that they are recorded,
 * or with a fast clock, so that their waits pass quickly.
 */
#include "core/dbase.h"
#include "core/parameter_catalogue.h"
#include "platform/gui/headless_window.h"
#include "shell/final_exit.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "tests/shell/exit_journal.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/sample_run.h"
#include "tests/support/text_search.h"

#include <gmock/gmock.h>

#include <functional>
#include <thread>

namespace apx::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class StartUpTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The environment points at objects owned by the test, so it is dropped before they are
        // destroyed.
        gf_setExitEnvironment(nullptr, nullptr);
        ShellTest::TearDown();
        // Cleared only after the base class has waited for the threads, which may still be reading
        // these flags.
        g_exiting = false;
        g_restarting = false;
    }

    std::string errorText()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.errorText;
    }

    ExitJournal journal;
};

// Error 41 is a user error: the worker ends, the message stays in the window and no exit is
// requested, so the journal is empty. The check comes before the folders and the parameter file
// are made.
TEST_F(StartUpTest, StartedFromAFolderWithoutDocsItStopsWithError41AndCreatesNothing)
{
    gf_setExitEnvironment(&journal, &journal.clock);
    // The order matters: the second round leaves a plain file named docs behind, which must not
    // pass for the folder.
    for (const bool docsAsFile : {false, true}) {
        SCOPED_TRACE(docsAsFile ? "docs is a file" : "no docs");
        if (docsAsFile)
            writeFile("docs", "");
        lf_startUpAPRX();
        EXPECT_EQ(errorText(), "41: Apronix_P3D must be run from the Apronix_P3D folder!");
        for (const char* folder : {"input", "output", "airports"})
            EXPECT_FALSE(fs::exists(folder)) << folder;
        EXPECT_FALSE(fs::exists(parametersFilePath));
        EXPECT_EQ(g_activeThreads, 0);
        EXPECT_FALSE(gf_workerRunning());
    }
    EXPECT_TRUE(journal.calls().empty()) << "no exit";
}

// The sample data as the working folder, the download server and the simulator's registry.
class SampleStartUpTest : public StartUpTest {
protected:
    void SetUp() override
    {
        StartUpTest::SetUp();
        // The virtual withDatabase is called here and not in a constructor, where a derived
        // class's override would not yet take effect.
        run = std::make_unique<SampleRun>(dir.path(), withDatabase());
        run->enter();
        // The window makes it before the first worker starts.
        fs::create_directories(dataFolder);
        // The start-up uses relative paths such as output and airports, which have to fall into
        // the sample folder.
        fs::current_path(run->work);
    }
    virtual bool withDatabase() { return true; }

    // The window thread's part while a worker runs: posted work is run until the condition holds.
    bool pumpUntil(gui::HeadlessWindow& window, const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            window.pump();
            std::this_thread::sleep_for(5ms);
        }
        window.pump();
        return true;
    }

    // The worker is waiting for the simulator: the run phase has enabled "Re-read".
    bool waitingForFlight(gui::HeadlessWindow& window)
    {
        // The run phase enables this button shortly before it starts waiting for a flight, and
        // with no simulator running it stays in that wait.
        return pumpUntil(window, [&] { return window.isEnabled(rereadButton.controlId); });
    }

    // Built in SetUp, because it needs the temporary folder and the virtual choice of database.
    std::unique_ptr<SampleRun> run;
};

TEST_F(SampleStartUpTest, AFullStartUpReachesTheRunPhaseAndAnExitEndsItsWait)
{
    // The file says no scan, but the sample has no scanned liveries yet, so the start-up turns the
    // option on by itself. The log lines below show this, and the stored value is false again once
    // the scan is done.
    writeParameters("<parameter name=\"SCAN_LIVERIES\" value=\"false\" />\n");
    gui::HeadlessWindow window;
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    window.post(startWorkerMessage);
    ASSERT_TRUE(waitingForFlight(window)) << log();
    EXPECT_TRUE(gf_workerRunning());
    EXPECT_EQ(errorText(), "");

    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("P3Dv5detected\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("Stock airports path does not exist")));
    EXPECT_THAT(text, HasSubstr("RealTraffic not detected at this PC\r\n"));
    EXPECT_THAT(text, HasSubstr("File output/LiveriesScanned.xml is gone, rescan liveries\r\nSCAN_LIVERIES=true\r\n"));
    EXPECT_THAT(text, HasSubstr("liveries scan automatic starts"));
    EXPECT_THAT(text, HasSubstr("airports scan automatic starts"));
    EXPECT_THAT(text, HasSubstr("dbase records read"));
    // The sample run's server has no AIG-regcodes.zip: the scan and the index build warn and go on.
    std::string warnings = text;
    for (const std::string aig : {"===> downloading AIG-regcodes failed?\r\n", "===> reading AIG-regcodes failed?\r\n"})
        for (size_t at = warnings.find(aig); at != std::string::npos; at = warnings.find(aig))
            warnings.erase(at, aig.size());
    EXPECT_THAT(warnings, Not(HasSubstr("===> ")));
    for (const char* folder : {"output/info", "output/errors", "airports/learned/stock", "airports/learned/ORBX",
                               "airports/learned/thirdparty", "airports/my_ORBX", "airports/my_thirdparty",
                               "airports/archive/stock", "airports/archive/ORBX", "airports/archive/thirdparty",
                               "input/my_regcodes"})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(storedValue("PROGRAM_INSTALL_PATH"), run->work.string());
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), run->simulator.string());
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), "false");
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "false");
    EXPECT_FALSE(dbase.dbKnownTypes.empty());
    EXPECT_EQ(window.text(ALL_INSTALL_PATH.controlId), run->simulator.string());
    EXPECT_TRUE(window.isEnabled(ALL_INSTALL_PATH.controlId));
    EXPECT_TRUE(window.isEnabled(MAX_LIVE.controlId));
    EXPECT_TRUE(window.isEnabled(AUTO_RANGE_ABOVE_HEIGHT.controlId)); // auto range is on
    EXPECT_FALSE(window.isEnabled(LATERAL_RANGE.controlId));
    EXPECT_FALSE(window.isEnabled(LEARN_SOFT.controlId));
    EXPECT_FALSE(window.isEnabled(flushStaticButton.controlId));
    EXPECT_FALSE(window.isEnabled(parking_percentage.controlId));
    EXPECT_EQ(window.text(parking_percentage.controlId), "");
    EXPECT_EQ(window.text(MAX_FIT_FL.controlId), "");
    // The field is empty on screen while the setting keeps its number, so the window text must not
    // be taken for the value.
    EXPECT_EQ(MAX_FIT_FL.value, 24.0f);
    EXPECT_FALSE(window.isChecked(SCAN_LIVERIES.controlId));

    // The wait for the flight ends as soon as the exit is asked for.
    FastClock fast;
    // Only the clock is replaced; the null first argument leaves the real exit steps in place,
    // which is why the window is asked to quit at the end.
    gf_setExitEnvironment(nullptr, &fast);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_FALSE(gf_startFinalExit(ExitReason::UserClosedSim, 0));
    ASSERT_TRUE(pumpUntil(window, [] { return !gf_workerRunning(); }));
    // Measured in real time: the worker has to leave its wait on the exit flag and not at the end
    // of some longer pause.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    ASSERT_TRUE(pumpUntil(window, [&] { return window.quitRequested(); }));
    EXPECT_THAT(log(), HasSubstr("Exiting: USER CLOSED SIM\r\nUser closed Apronix_P3D\r\n"));
}

// The exit thread has to wait for the old worker before it posts the message that starts a new
// one, since two workers would share the same settings and lists. WatchedProgramExit notes at the
// moment of the post whether a worker still ran and how many threads were left.
TEST_F(SampleStartUpTest, ARestartStartsTheNewWorkerOnlyAfterTheOldOneHasEnded)
{
    gui::HeadlessWindow window;
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    window.post(startWorkerMessage);
    ASSERT_TRUE(waitingForFlight(window)) << log();
    // Without the version file a second update check would warn.
    fs::remove(run->server / "release" / "version_P3D.json");

    FastClock fast;
    WatchedProgramExit exit;
    gf_setExitEnvironment(&exit, &fast);
    ASSERT_FALSE(gf_startFinalExit(ExitReason::RestartIpp, 1));
    ASSERT_TRUE(pumpUntil(window, [&] { return exit.posts == 1; }));
    EXPECT_FALSE(exit.workerRanAtPost);
    EXPECT_EQ(exit.threadsAtPost, 1) << "only the exit thread itself";
    EXPECT_TRUE(g_restarting);

    // The new worker reads the settings again and gets to the same wait.
    window.setEnabled(rereadButton.controlId, false);
    // The first worker left the button enabled, so it was switched off just above; otherwise this
    // wait would end at once without the new worker.
    ASSERT_TRUE(waitingForFlight(window)) << log();
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "********** parameters **********"), 2u);
    EXPECT_EQ(occurrences(text, "RealTraffic not detected at this PC"), 2u);
    // Settings and the RealTraffic check appear twice in the log but the reference database once,
    // as it stays loaded across a restart.
    EXPECT_EQ(occurrences(text, "dbase records read"), 1u);
    EXPECT_THAT(text, Not(HasSubstr("Program Version file not found?")));
    EXPECT_THAT(text, HasSubstr("Exiting: RESTART_IPP\r\n"));

    gf_startFinalExit(ExitReason::UserClosedSim, 0);
    ASSERT_TRUE(pumpUntil(window, [&] { return window.quitRequested(); }));
}

// The exit removes aircraft from lists that the worker also uses, so the removal has to wait until
// the worker has ended. Closing the server early serves to wake a worker that is still waiting for
// a client.
TEST_F(SampleStartUpTest, TheExitTouchesTheAircraftListsOnlyOnceTheWorkerHasLeftItsRunPhase)
{
    gui::HeadlessWindow window;
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    window.post(startWorkerMessage);
    ASSERT_TRUE(waitingForFlight(window)) << log();

    // No RealTraffic client: the server is closed at once, which would end a wait for it.
    FastClock fast;
    gf_setExitEnvironment(&journal, &fast);
    ASSERT_FALSE(gf_startFinalExit(ExitReason::UserClosedSim, 0));
    // A posted message marks the end of the recorded exit, so the list of calls is complete from
    // here on.
    ASSERT_TRUE(pumpUntil(window, [&] { return !journal.posted().empty(); }));
    const std::vector<std::string> calls = journal.calls();
    // Ends the test before the first entry is read from a list that is too short.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "stopReaders");
    // The server is closed early only while the worker still waits in its run phase; on a slow
    // machine the worker may have left it first, and the server closes in its usual place.
    EXPECT_THAT(calls, Contains("closeRealTrafficServer"));
    EXPECT_THAT(calls, Contains("removeStaticParked"));
    EXPECT_FALSE(gf_workerRunning());
    EXPECT_THAT(log(), Not(HasSubstr("The worker is still busy")));
    // The recording exit leaves the real simulator link running: it must end before the window does.
    gf_requestSimLinkStop();
    gf_joinSimLinkThread();
}

TEST_F(SampleStartUpTest, AnExitUnderWayBeforeTheScansEndSkipsTheAirportScanAndTheRunPhase)
{
    gf_setExitEnvironment(&journal, &journal.clock);
    // Set before the start-up begins, so it runs through the livery scan and stops at the next
    // exit check. The airport option stays stored as true and the skipped scan is made up for at
    // the next start.
    g_exiting = true;
    lf_startUpAPRX();
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("liveries scan automatic starts"));
    EXPECT_THAT(text, Not(HasSubstr("airports scan")));
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "true");
    EXPECT_TRUE(journal.calls().empty()) << "nothing requested";
}

TEST_F(SampleStartUpTest, AFailingFolderIsASystemErrorOfTheStartUp)
{
    gf_setExitEnvironment(&journal, &journal.clock);
    fs::create_directories("airports");
    // create_directory fails when a plain file has the folder's name, which gives a filesystem
    // error without any need to change permissions.
    writeFile("airports/my_ORBX", "a file in the folder's place");
    lf_startUpAPRX();
    EXPECT_THAT(errorText(), HasSubstr("lf_startUpAPRX: filesystem error: create_directory"));
    EXPECT_THAT(errorText(), HasSubstr("airports/my_ORBX"));
    // A system error starts the exit on a thread of its own, so the log is polled, and the threads
    // must have ended before the posted messages are compared.
    EXPECT_TRUE(logShows("Exiting: SYSTEM ERROR"));
    ASSERT_TRUE(threadsEnded());
    EXPECT_EQ(journal.posted(), std::vector<uint32_t>{endProgramMessage});
}

TEST_F(SampleStartUpTest, ARegcodesFolderOfAnOlderVersionIsRemovedWithItsFiles)
{
    gf_setExitEnvironment(&journal, &journal.clock);
    writeFile("input/regcodesAIG/a.txt", "x");
    writeFile("input/AIG-regcodes.xml", "x");
    writeFile("input/dbase.xml", "x");
    // Keeps the run short: the old files are removed before the point where the start-up stops for
    // an exit.
    g_exiting = true;
    lf_startUpAPRX();
    EXPECT_FALSE(fs::exists("input/regcodesAIG"));
    EXPECT_FALSE(fs::exists("input/AIG-regcodes.xml"));
    EXPECT_FALSE(fs::exists("input/dbase.xml"));
    EXPECT_EQ(errorText(), "");
}

TEST_F(SampleStartUpTest, AFolderThatCannotBeEmptiedIsUserError5)
{
    // The emptying does not cope with a subfolder that holds a file, so the start-up stops with a
    // user error and the file stays.
    writeFile("input/regcodesAIG/sub/a.txt", "x");
    lf_startUpAPRX();
    EXPECT_THAT(errorText(), ::testing::StartsWith("5: "));
    EXPECT_TRUE(fs::exists("input/regcodesAIG/sub/a.txt"));
}

class NoDatabaseStartUpTest : public SampleStartUpTest {
protected:
    bool withDatabase() override { return false; }
};

// Without the reference database the start-up cannot go on: it ends in a system error and requests
// an exit, unlike the user errors above. The loaded flag stays false, so a later start would not
// take the data as present.
TEST_F(NoDatabaseStartUpTest, TheReferenceDatabaseMissingOnTheServerEndsTheStartUpWithItsError)
{
    gf_setExitEnvironment(&journal, &journal.clock);
    fs::remove_all("input/my_regcodes"); // the sample's user file: the start-up creates the folder
    lf_startUpAPRX();
    EXPECT_EQ(errorText(), "lf_startUpAPRX: sys error 23: data base could not be read from on-line?");
    EXPECT_TRUE(logShows("Exiting: SYSTEM ERROR"));
    ASSERT_TRUE(threadsEnded());
    EXPECT_FALSE(g_referenceDataLoaded);
    // This folder is made only after the database has been read, so its absence shows where the
    // start-up stopped.
    EXPECT_FALSE(fs::exists("input/my_regcodes")) << "the start-up stopped there";
}

} // namespace
} // namespace apx::test
