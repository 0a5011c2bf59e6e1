// The main window on the headless back end with its option controls, an empty parameters.xml,
// and the status line and the requests of the options back at their start.
#pragma once
#include "airports/parking_services.h"
#include "core/parameter_catalogue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"

#include <mutex>
#include <string>

namespace apx::test {

class OptionTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        writeParameters("");
        ASSERT_TRUE(window.create("Apronix_P3D", {400, 20}, clientWidth, clientHeight, lf_mainWndProc));
        window.takeInvalidated();
    }

    std::string status()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.errorText.empty() ? mainWindow.statusText : "error: " + mainWindow.errorText;
    }

    // Types the text into the box (enabling it first, as the start-up does) and presses Enter.
    void enter(const WindowControl& box, const std::string& text)
    {
        window.setEnabled(box.controlId, true);
        window.typeEnter(box.controlId, text);
    }

    void click(const WindowControl& control)
    {
        window.setEnabled(control.controlId, true);
        window.click(control.controlId);
    }

    std::string boxText(const WindowControl& box) { return window.text(box.controlId); }

    gui::HeadlessWindow window;
};

} // namespace apx::test
