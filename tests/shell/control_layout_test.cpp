/*
 * Creates the controls in a headless window and checks their order, places, enabled state and
 * starting content. CreationOrder stands between lf_createControls() and the window: it notes each
 * new id and passes the call on. The fixture first creates the window and empties its list of
 * invalidated regions, so that what a test finds there comes from the controls.
 */
#include "core/parameter_catalogue.h"
#include "shell/control_layout.h"
#include "shell/main_window.h"
#include "tests/shell/shell_fixture.h"

#include <vector>

namespace apx::test {
namespace {

// Notes the order in which controls are made, and makes them in the headless window.
class CreationOrder : public gui::ControlWindow {
public:
    explicit CreationOrder(gui::HeadlessWindow& window) : window_(window) {}

    gui::Control* createCheckBox(uint16_t id, gui::Box box) override
    {
        ids.push_back(id);
        return window_.createCheckBox(id, box);
    }
    gui::Control* createButton(uint16_t id, gui::Box box, std::u16string_view caption) override
    {
        ids.push_back(id);
        return window_.createButton(id, box, caption);
    }
    gui::Control* createEdit(uint16_t id, gui::Box box, gui::EnterHandler onEnter) override
    {
        ids.push_back(id);
        return window_.createEdit(id, box, std::move(onEnter));
    }
    // Lookups and invalidations pass through without a note, because ids holds creations alone.
    gui::Control* child(uint16_t id) override { return window_.child(id); }
    void invalidate(gui::Rect region, bool erase) override { window_.invalidate(region, erase); }

    std::vector<uint16_t> ids;

private:
    // Not owned: the window must outlive this object.
    gui::HeadlessWindow& window_;
};

class ControlLayoutTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        window.create("Apronix_P3D", {400, 20}, clientWidth, clientHeight, [](const gui::Event&) {});
        // Drops regions that creating the window may have invalidated; the repaint test expects
        // the options panel and nothing else.
        window.takeInvalidated();
    }

    // Call it after lf_createControls() and for a control that was made, because the pointer is
    // used at once.
    gui::Box boxOf(const WindowControl& control) { return window.control(control.controlId)->box; }

    gui::HeadlessWindow window;
};

// Template code inside EXPECT_EQ would not find this operator, which is not in the namespace of
// gui::Box, so the tests compare inside EXPECT_TRUE.
bool operator==(const gui::Box& a, const gui::Box& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST_F(ControlLayoutTest, TheControlsAreMadeInTheOrderOfTheLayoutAndThePanelIsRepainted)
{
    CreationOrder order(window);
    lf_createControls(order);
    // The ids do not ascend, for example 32779 follows 32800, so sorting them would break this
    // order.
    const std::vector<uint16_t> expected{
        32788, 32797, 32798, 32799, 32800, 32779, 32771, 32802, 32803, 32778, 32777, 32808, 32809,
        32810, 32811, 32775, 32773, 32818, 32819, 32820, 32834, 32833, 32835, 32828, 32829, 32865,
        32821, 32840, 32841, 32842, 32852, 32854, 32851, 32848, 32850, 32855, 32838, 32857};
    EXPECT_EQ(order.ids, expected);
    EXPECT_EQ(window.takeInvalidated(), (std::vector<gui::Rect>{optionsPanel}));
}

TEST_F(ControlLayoutTest, ControlsSitOnTheirRowsAndStartAsTheirKindSays)
{
    lf_createControls(window);
    EXPECT_TRUE(boxOf(SCAN_LIVERIES) == (gui::Box{5, 149, 12, 12}));
    EXPECT_TRUE(boxOf(COLLISION_LIVE_PARKED_GND) == (gui::Box{430, 289, 12, 12}));
    EXPECT_TRUE(boxOf(ALL_INSTALL_PATH) == (gui::Box{111, 119, 1200, 16}));
    EXPECT_TRUE(boxOf(MAX_FIT_FL) == (gui::Box{566, 371, 24, 16}));
    EXPECT_TRUE(boxOf(unblockButton) == (gui::Box{323, 257, 70, 20}));
    EXPECT_TRUE(boxOf(rereadButton) == (gui::Box{758, 341, 90, 20}));
    EXPECT_TRUE(boxOf(flushStaticButton) == (gui::Box{758, 369, 90, 20}));
    EXPECT_EQ(window.control(flushStaticButton.controlId)->text, "Flush static");
    EXPECT_FALSE(window.control(MAX_FIT.controlId));

    EXPECT_TRUE(window.isEnabled(SCAN_LIVERIES.controlId));
    EXPECT_TRUE(window.isEnabled(WEEK.controlId));
    EXPECT_FALSE(window.isEnabled(ALL_INSTALL_PATH.controlId));
    EXPECT_FALSE(window.isEnabled(parking_percentage.controlId));
    EXPECT_FALSE(window.isEnabled(unblockButton.controlId));
    EXPECT_EQ(window.text(LATERAL_RANGE.controlId), "");
}

TEST_F(ControlLayoutTest, ACheckBoxShowsTheValueHeldWhenItIsMadeNotItsDefault)
{
    // Set before the controls are made, since a box takes its state from the value at that moment.
    LOG.value = false;
    ALWAYS_ON_TOP.value = true;
    lf_createControls(window);
    EXPECT_FALSE(window.isChecked(LOG.controlId));
    EXPECT_TRUE(window.isChecked(ALWAYS_ON_TOP.controlId));
    EXPECT_TRUE(window.isChecked(SCAN_LIVERIES.controlId));
    // The parameters are globals, so the defaults are put back for the tests that follow.
    LOG.value = LOG.defaultValue;
    ALWAYS_ON_TOP.value = ALWAYS_ON_TOP.defaultValue;
}

} // namespace
} // namespace apx::test
