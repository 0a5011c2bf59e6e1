/*
 * Checks how settings and buttons create their window controls, show their values in them and
 * react to input, using a window that records controls and repaint requests. A test creates the
 * controls it needs, changes a value or calls a method on the global setting, and then looks at
 * the recorded control with the same id. The settings keep pointers to their controls, so the
 * fixture resets the globals before each test and drops those pointers afterwards. The last test
 * runs without any window.
 */
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "tests/support/program_state.h"
#include "tests/support/recording_controls.h"
#include "tests/support/temp_dir.h"
#include "platform/win32/utf_conversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace apx {
namespace {

using test::ControlKind;
using test::RecordingControlWindow;

class ParameterControls : public ::testing::Test {
protected:
    void SetUp() override { test::resetProgramState(); }
    // The recorded controls end with the test.
    void TearDown() override { test::forgetWindowControls(); }
    // Each test gets its own window. It is destroyed after TearDown, by which time the global
    // settings must have let go of its controls.
    RecordingControlWindow window;
};

TEST_F(ParameterControls, ControlsSitOnTheirRowsWithTheirStartingState)
{
    // Both values are the opposite of their defaults, which proves that a new check box takes the
    // current value.
    AEROWINX.value = true; // differs from its default
    LOG.value = false;
    AEROWINX.createCheckBox(window, 652);
    LOG.createCheckBox(window, 652);
    MAX_LIVE.createEdit(window, 700, 40, nullptr);
    rereadButton.createButton(window, 5, 61);

    const auto* aerowinx = window.control(AEROWINX.controlId);
    ASSERT_NE(aerowinx, nullptr);
    EXPECT_EQ(aerowinx->kind, ControlKind::checkBox);
    EXPECT_EQ(aerowinx->box.x, 652);
    // Check boxes sit 2 below their row, so row 203 gives 205; edit boxes and buttons start on the
    // row itself.
    EXPECT_EQ(aerowinx->box.y, AEROWINX.rowY + 2);
    EXPECT_EQ(aerowinx->box.width, 12);
    EXPECT_EQ(aerowinx->box.height, 12);
    EXPECT_TRUE(aerowinx->isChecked());
    EXPECT_TRUE(aerowinx->isEnabled());
    EXPECT_EQ(aerowinx->text(), u"");
    EXPECT_FALSE(window.control(LOG.controlId)->isChecked());
    EXPECT_EQ(AEROWINX.window, aerowinx);

    const auto* maxLive = window.control(MAX_LIVE.controlId);
    EXPECT_EQ(maxLive->kind, ControlKind::edit);
    EXPECT_EQ(maxLive->box.y, MAX_LIVE.rowY);
    EXPECT_EQ(maxLive->box.width, 40);
    EXPECT_EQ(maxLive->box.height, 16);
    // Edit boxes and buttons start disabled, check boxes enabled. The edit box is also empty
    // although the value is -1: creation does not show it.
    EXPECT_FALSE(maxLive->isEnabled());
    EXPECT_EQ(maxLive->text(), u"");

    const auto* reread = window.control(rereadButton.controlId);
    EXPECT_EQ(reread->kind, ControlKind::button);
    EXPECT_EQ(reread->text(), u"Re-read");
    EXPECT_EQ(reread->box.x, 5);
    EXPECT_EQ(reread->box.y, rereadButton.rowY);
    EXPECT_EQ(reread->box.width, 61);
    EXPECT_EQ(reread->box.height, 20);
    EXPECT_FALSE(reread->isEnabled());

    rereadButton.enable();
    MAX_LIVE.enable();
    EXPECT_TRUE(reread->isEnabled());
    EXPECT_TRUE(maxLive->isEnabled());
    rereadButton.enable(false);
    EXPECT_FALSE(reread->isEnabled());
    unblockButton.enable(); // never created: nothing happens

    // Assigning the value alone leaves the box as it was; setCheckMark carries it over.
    LOG.value = true;
    LOG.setCheckMark();
    EXPECT_TRUE(window.control(LOG.controlId)->isChecked());
}

TEST_F(ParameterControls, EnterInAnEditBoxGoesToItsHandler)
{
    int entered = 0;
    BLOCK_CALLSIGN.createEdit(window, 100, 80, [&] { ++entered; });
    window.control(BLOCK_CALLSIGN.controlId)->pressEnter();
    EXPECT_EQ(entered, 1);
}

TEST_F(ParameterControls, ShowValueWritesTheBoxAndRepaintsTheOptionsPanel)
{
    MAX_LIVE.createEdit(window, 700, 40, nullptr);
    MAX_FIT_FL.createEdit(window, 600, 40, nullptr);
    BLOCK_CALLSIGN.createEdit(window, 100, 80, nullptr);

    MAX_LIVE.value = 150;
    MAX_LIVE.showValue();
    EXPECT_EQ(window.control(MAX_LIVE.controlId)->text(), u"150");
    // Floats are shown without needless zeros, so 24.0 appears as 24 and not as 24.0.
    const std::pair<float, std::u16string> floats[] = {{24.0f, u"24"}, {0.5f, u"0.5"}, {3.5f, u"3.5"}};
    for (const auto& [value, text] : floats) {
        MAX_FIT_FL.value = value;
        MAX_FIT_FL.showValue();
        EXPECT_EQ(window.control(MAX_FIT_FL.controlId)->text(), text);
    }
    // The literal is split because A is a hexadecimal digit and would otherwise be taken into the
    // \x9c escape.
    BLOCK_CALLSIGN.setValue("\xc3\x9c" "AL123");
    BLOCK_CALLSIGN.display();
    EXPECT_EQ(window.control(BLOCK_CALLSIGN.controlId)->text(), u"\u00dcAL123");

    const auto repaints = window.invalidations();
    // One repaint for MAX_LIVE, three for the floats and one for display make five; creating the
    // boxes requests none.
    ASSERT_EQ(repaints.size(), 5u);
    for (const auto& repaint : repaints) {
        EXPECT_EQ(repaint.region.left, 0);
        EXPECT_EQ(repaint.region.top, 112);
        EXPECT_EQ(repaint.region.right, 880);
        EXPECT_EQ(repaint.region.bottom, 392);
        EXPECT_TRUE(repaint.erase);
    }

    // A box that does not exist (MAX_FIT has none) is skipped.
    MAX_FIT.showValue();
    EXPECT_EQ(window.control(MAX_FIT.controlId), nullptr);
}

TEST_F(ParameterControls, InvalidTextLeavesTheBoxAndLogsTheConversionError)
{
    test::TempDir dir;
    gf_openLog();
    BLOCK_CALLSIGN.createEdit(window, 100, 80, nullptr);
    BLOCK_CALLSIGN.setValue("KLM");
    BLOCK_CALLSIGN.showValue();
    // The byte 0xff cannot occur in UTF-8, so the conversion fails and the box keeps KLM, without
    // a second repaint.
    BLOCK_CALLSIGN.setValue("KL\xff");
    BLOCK_CALLSIGN.showValue();
    gf_closeLog();
    EXPECT_EQ(window.control(BLOCK_CALLSIGN.controlId)->text(), u"KLM");
    EXPECT_EQ(window.invalidations().size(), 1u);
    // The expected text is taken from the same conversion, which keeps the wording of the
    // exception out of this test.
    std::string message;
    try {
        win32::Utf8ToUtf16("KL\xff");
    } catch (const win32::Utf8ConversionException& e) {
        message = e.what();
    }
    // An empty message would reduce the search below to a bare line end, which nearly any log
    // contains.
    ASSERT_FALSE(message.empty());
    EXPECT_THAT(test::readFile(dir / "Log.txt"), ::testing::HasSubstr(message + "\r\n"));
}

// TEST instead of TEST_F leaves out the fixture and with it the recording window.
TEST(ParameterControlsWithoutWindow, ShowingValuesBeforeTheWindowExistsDoesNothing)
{
    ASSERT_EQ(gui::mainControlWindow(), nullptr);
    MAX_LIVE.showValue();
    LOG.setCheckMark();
    LOG.enable();
}

} // namespace
} // namespace apx
