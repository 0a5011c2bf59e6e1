/*
 * Gives a shell test its own folders and log and clears process-wide state around it. SetUp points
 * the XDG variables at the temporary folder before the data folder is located, because the log is
 * opened from there. TearDown first waits for background threads, which could still use the log or
 * the window, and only then closes the one and resets the other.
 */
#include "tests/shell/shell_fixture.h"

#include "core/parameter_catalogue.h"
#include "core/parameter_file.h"
#include "core/status_sink.h"
#include "platform/gui/controls.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/support/program_state.h"
#include "tests/support/wait_until.h"

#include <cstdlib>
#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace apx::test {

namespace {

void resetMainWindow()
{
    {
        // The status texts and their stamp are shared with other threads and change only under
        // this mutex; the fields below are set outside it.
        std::lock_guard lock(mainWindow.statusMutex);
        mainWindow.statusText.clear();
        mainWindow.errorText.clear();
        mainWindow.statusStamp = 0;
    }
    mainWindow.statusSeconds = 0;
    mainWindow.liveMoving = 0;
    mainWindow.parkedLive = 0;
    mainWindow.parkedStatic = 0;
    mainWindow.hwnd = nullptr;
    gui::setMainControlWindow(nullptr);
}

} // namespace

void ShellTest::SetUp()
{
    resetProgramState();
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    gf_locateDataFolder();
    fs::create_directories(dataFolder.parent_path());
    gf_openLog();
}

void ShellTest::TearDown()
{
    // A failed expectation does not return, so the clean-up below still runs.
    EXPECT_TRUE(threadsEnded());
    gf_closeLog();
    gf_setStatusSink({});
    resetMainWindow();
    forgetWindowControls();
}

std::string ShellTest::log()
{
    // Lines may still be buffered; without the flush the file could lack the latest ones.
    gf_flushLog();
    return readFile(dir / "Log.txt");
}

void ShellTest::writeParameters(const std::string& elements)
{
    writeFile(parametersFilePath, "<?xml version=\"1.0\"?>\n<parameters>\n" + elements + "</parameters>\n");
}

std::string ShellTest::storedValue(const std::string& key)
{
    pugi::xml_document document;
    if (!document.load_file(parametersFilePath.c_str()))
        return "<no file>";
    const pugi::xml_node node = document.select_node(gf_parameterXPath(key).c_str()).node();
    return node ? node.attribute("value").as_string() : "<none>";
}

bool ShellTest::threadsEnded(std::chrono::milliseconds limit)
{
    return waitUntil([] { return g_activeThreads <= 0; }, limit);
}

bool ShellTest::logShows(const std::string& text, std::chrono::milliseconds limit)
{
    return waitUntil([&] { return log().find(text) != std::string::npos; }, limit);
}

} // namespace apx::test
