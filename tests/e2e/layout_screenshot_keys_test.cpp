// The edit boxes of the real window take their keys as the options expect: typing and Tab
// change no setting, Enter applies the box's text.
#include "core/data_folders.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "platform/gui/fltk_window.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "tests/e2e/xvfb.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace fs = std::filesystem;

namespace apx::test {
namespace {

// Matches the top-left corner among the frame's direct children and ignores width and height.
// Gives nullptr when nothing starts there, for example after the layout has moved.
Fl_Widget* widgetAt(Fl_Window& frame, const gui::Box& box)
{
    for (int i = 0; i < frame.children(); ++i) {
        Fl_Widget* child = frame.child(i);
        if (child->x() == box.x && child->y() == box.y)
            return child;
    }
    return nullptr;
}

// One key as the X server would deliver it to the focused widget.
void pressKey(Fl_Window& frame, int key, const char* text)
{
    // FLTK keeps the current event in globals, so they must be filled before handle is called. The
    // text is not copied here and has to outlive that call.
    Fl::e_keysym = key;
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = static_cast<int>(std::char_traits<char>::length(text));
    Fl::handle(FL_KEYDOWN, &frame);
}

void type(Fl_Window& frame, const std::string& text)
{
    for (const char c : text) {
        // The character doubles as key code and needs a terminating NUL, since pressKey measures
        // the text's length.
        const char one[2] = {c, '\0'};
        pressKey(frame, c, one);
    }
}

class EditBoxKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        // Runs after the environment is set, so that the data folder is found below the temporary
        // folder.
        gf_locateDataFolder();
        fs::create_directories(dataFolder);
        // Starts with no stored settings, so a value found in this file later was written by the
        // test's Enter key.
        writeFile(parametersFilePath, "<?xml version=\"1.0\"?>\n<parameters>\n</parameters>\n");
        gf_openLog();
    }

    void TearDown() override
    {
        // The test's local window is already destroyed here, so the globals that refer to it are
        // reset before another test uses them.
        mainWindow.hwnd = nullptr;
        gui::setMainControlWindow(nullptr);
        forgetWindowControls();
        gf_closeLog();
    }

    const VirtualDisplay& display = processDisplay();
    TempDir dir;
};

TEST_F(EditBoxKeysTest, TypingAndTabChangeNothingAndEnterApplies)
{
    ASSERT_TRUE(gui::openDisplay());
    gui::FltkWindow window;
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    for (int i = 0; i < 10; ++i)
        Fl::wait(0.05);
    Fl_Window* frame = Fl::first_window();
    ASSERT_NE(frame, nullptr);
    // A disabled box would refuse the focus that the following steps depend on.
    window.setEnabled(MAX_LIVE.controlId, true);
    window.setEnabled(AIRPORT_RANGE.controlId, true);
    Fl_Widget* box = widgetAt(*frame, {601, 315, 34, 16});
    ASSERT_NE(box, nullptr);

    ASSERT_TRUE(box->take_focus());
    type(*frame, "150");
    EXPECT_EQ(window.text(MAX_LIVE.controlId), "150");
    // The box shows 150 while the setting still holds -1: text and setting stay separate until
    // Enter.
    EXPECT_EQ(MAX_LIVE.value, -1);

    pressKey(*frame, FL_Tab, "\t");
    EXPECT_NE(Fl::focus(), box) << "Tab moves on";
    EXPECT_EQ(MAX_LIVE.value, -1) << "leaving the box applies nothing";
    EXPECT_EQ(window.text(MAX_LIVE.controlId), "150");

    // Nothing is typed again, so Enter must apply the 150 that survived the Tab.
    ASSERT_TRUE(box->take_focus());
    pressKey(*frame, FL_Enter, "\r");
    EXPECT_EQ(MAX_LIVE.value, 150);
    // Enter must also store the value on disk, not just change it in memory.
    EXPECT_NE(readFile(parametersFilePath).find("name=\"MAX_LIVE\" value=\"150\""), std::string::npos);
    EXPECT_EQ(Fl::focus(), box) << "Enter stays in the box";
}

} // namespace
} // namespace apx::test
