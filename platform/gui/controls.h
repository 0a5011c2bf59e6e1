// The option controls of the main window as the settings and buttons create and use them:
// check boxes, push buttons and edit boxes, found again by their control id.
//
// Texts are UTF-16, as window texts are. Calls come from the window thread and from the
// worker thread; an implementation hands the worker's calls to the window thread itself.
// No caller holds a settings lock while it calls in, and an implementation never calls back
// into the settings from inside one of these calls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace apx::gui {

// Position and size of a control in the client area of its window, in pixels.
struct Box {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// left, top, right, bottom of a region of the client area; right and bottom lie outside.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    bool operator==(const Rect&) const = default;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

// Runs on the window thread when the user presses Enter in an edit box; the box does not
// receive the character. Every other key keeps its usual meaning.
using EnterHandler = std::function<void()>;

// One child control. It belongs to its window and lives as long as the window.
class Control {
public:
    virtual ~Control() = default;
    virtual void setText(std::u16string_view text) = 0;
    virtual std::u16string text() const = 0;
    // The check mark of a check box; plain check boxes: a click changes nothing by itself.
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
    virtual void enable(bool enabled) = 0;
};

// A window that owns option controls.
class ControlWindow {
public:
    virtual ~ControlWindow() = default;
    // A plain check box without text, enabled, not checked.
    virtual Control* createCheckBox(uint16_t controlId, Box box) = 0;
    // A default push button showing the caption, disabled.
    virtual Control* createButton(uint16_t controlId, Box box, std::u16string_view caption) = 0;
    // A bordered edit box, empty, disabled.
    virtual Control* createEdit(uint16_t controlId, Box box, EnterHandler onEnter) = 0;
    // The child with that id; null when there is none.
    virtual Control* child(uint16_t controlId) = 0;
    // Has the region repainted, with its background erased first when asked.
    virtual void invalidate(Rect region, bool erase) = 0;
};

// The main window's controls: null until the main window exists (and in tests without one).
ControlWindow* mainControlWindow();
void setMainControlWindow(ControlWindow* window);

} // namespace apx::gui
