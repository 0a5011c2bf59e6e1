/*
 * Takes the process from its entry to its exit code. gf_programEntry holds the single-instance
 * guard, opens the log, makes the window and hands it to lf_runMainWindow, which creates it, posts
 * the first worker message and stays in the message loop. From then on lf_mainWndProc receives the
 * window's events: the worker message starts a detached start-up thread, the end message saves the
 * position, closes the log and quits the loop. The global mainWindow must be ready before the
 * window is created.
 */
#include "shell/program_entry.h"

#include "core/data_folders.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/status_sink.h"
#include "core/time.h"
#include "core/xml_helpers.h"
#include "platform/gui/back_end.h"
#include "platform/gui/close_signals.h"
#include "platform/system/single_instance.h"
#include "shell/control_layout.h"
#include "shell/error_reporting.h"
#include "shell/final_exit.h"
#include "shell/main_window.h"
#include "shell/option_commands.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <pugixml.hpp>
#include <thread>

namespace fs = std::filesystem;

namespace apx {

namespace {

const std::string instanceMutexName = "Local\\$Apronix_P3D$";
// The window's class name and title.
const std::string productName = "Apronix_P3D";

bool onBound(const IntParameter& parameter)
{
    return parameter.value == parameter.minValue || parameter.value == parameter.maxValue;
}

// A stored position on its bound is never used: it is set back to its default and saved.
void lf_loadWindowPosition()
{
    pugi::xml_document document;
    // When the file can't be loaded, both parameters keep the values they hold and nothing is
    // saved.
    if (!gf_loadXmlFile(document, parametersFilePath))
        return;
    for (IntParameter* position : {&MAIN_WINDOW_X, &MAIN_WINDOW_Y}) {
        position->read(document, false);
        if (onBound(*position))
            position->setAndSave(position->clamped(position->defaultValue));
    }
}

void lf_createDataFolder()
{
    // The error_code overloads don't throw: a failure becomes a warning and the start goes on.
    std::error_code error;
    if (!fs::exists(dataFolder, error))
        fs::create_directory(dataFolder, error);
    if (error)
        gf_logWarning(fmt::format("could not create the folder {}: {}", dataFolder.string(), error.message()));
}

void lf_savePosition(IntParameter& position, int32_t edge)
{
    // A window dragged past the permitted range is stored as the bound itself, which
    // lf_loadWindowPosition replaces by the default at the next start.
    position.setAndSave(position.clamped(edge));
}

// A window that is gone keeps the position stored before.
void lf_saveWindowPosition(const gui::Window& window)
{
    const std::optional<gui::Point> frame = window.framePosition();
    if (!frame)
        return;
    // Read before the two saves overwrite them, because keepWindowPosition is given the earlier
    // pair.
    const int32_t earlierX = MAIN_WINDOW_X.value;
    const int32_t earlierY = MAIN_WINDOW_Y.value;
    lf_savePosition(MAIN_WINDOW_X, frame->x);
    lf_savePosition(MAIN_WINDOW_Y, frame->y);
    mainWindow.keepWindowPosition(earlierX, earlierY);
}

// WM_APP+2: the end of the program.
void lf_endProgram(gui::Window& window)
{
    // The position is read before the window quits, and the closing time is written before the log
    // closes.
    lf_saveWindowPosition(window);
    gf_logLine(gf_utcTimeText(std::time(nullptr)));
    gf_closeLog();
    window.quit(gf_programExitStatus());
}

// WM_APP+1: a new worker, never joined.
void lf_startWorker()
{
    // The thread counts itself in g_activeThreads; gf_programEntry looks at that count at the end,
    // since a detached thread can't be joined.
    std::thread(lf_startUpAPRX).detach();
}

void lf_closeWindow(std::string_view reason)
{
    // The log gets a line only when the event carries a reason; the status text appears either
    // way. The loop goes on until lf_endProgram quits it.
    if (!reason.empty())
        gf_logText(fmt::format("{}: closing {}", reason, productName));
    mainWindow.showStatus(fmt::format("Close window button clicked, closing {} ...", productName), false);
    gf_requestUserClose();
}

// The window through which every part finds the controls, known already during creation.
void lf_recordWindow(gui::Window& window)
{
    mainWindow.hwnd = &window;
    gui::setMainControlWindow(&window);
}

} // namespace

void lf_mainWndProc(const gui::Event& event)
{
    gui::Window& window = event.window;
    // Done ahead of the switch, because Create arrives while initInstance is still inside
    // window.create and has not set hwnd yet.
    lf_recordWindow(window);
    switch (event.kind) {
    case gui::EventKind::Create:
        lf_createControls(window);
        break;
    case gui::EventKind::Paint:
        mainWindow.paint(*event.canvas);
        break;
    case gui::EventKind::Close:
        lf_closeWindow(event.reason);
        break;
    case gui::EventKind::Command:
        lf_onCommand(window, event.controlId);
        break;
    case gui::EventKind::Message:
        if (event.message == startWorkerMessage)
            lf_startWorker();
        else if (event.message == endProgramMessage)
            lf_endProgram(window);
        break;
    }
}

bool initInstance(gui::Window& window, const std::string& title)
{
    using namespace std::chrono_literals;
    // Waits at most 18 x 50 ms = 900 ms, and less as soon as mainWindow is ready.
    for (int wait = 0; wait < 18 && !mainWindow.ready; ++wait)
        std::this_thread::sleep_for(50ms);
    if (!mainWindow.ready)
        return false;
    lf_loadWindowPosition();
    if (!window.create(title, {MAIN_WINDOW_X.value, MAIN_WINDOW_Y.value}, clientWidth, clientHeight, lf_mainWndProc))
        return false;
    mainWindow.hwnd = &window;
    window.show();
    return true;
}

int lf_runMainWindow(gui::Window& window)
{
    // Set before the window is created, since lf_mainWndProc already handles events during
    // creation.
    window.setExceptionReporter([] { lf_reportException("lf_mainWndProc"); });
    if (!initInstance(window, productName)) {
        gf_logLine("initInstance failed");
        return 0;
    }
    lf_createDataFolder();
    if (mainWindow.hwnd)
        window.post(startWorkerMessage);
    return window.run();
}

int gf_programEntry()
{
    // Lives until this function returns, so the name stays held for the whole message loop. A
    // second instance leaves before it opens the log.
    const sys::SingleInstanceGuard guard(instanceMutexName, sys::lockFolder());
    if (guard.alreadyExists())
        return -1;
    gui::blockCloseSignals();
    try {
        gf_openLog();
    } catch (const std::exception& e) {
        // Without a log, stderr is the place left for the message.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    gf_setStatusSink([](std::string_view text, bool log) { mainWindow.showStatus(text, log); });
    gui::WindowBackEnd backEnd = gui::makeWindow();
    if (backEnd.headless)
        gf_logLine("No display found: running without a window");
    // Never destroyed: the window lasts as long as the process, and the signal thread with it.
    static gui::Window* const window = backEnd.window.release();
    gui::closeOnSignals(*window);
    const int result = lf_runMainWindow(*window);
    // Threads that still run would meet the globals' destructors: end without them.
    if (g_activeThreads > 0)
        std::quick_exit(result);
    return result;
}

} // namespace apx
