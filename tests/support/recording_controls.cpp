/*
 * Keeps option controls in memory, so that a test can read back what the code under test wrote to
 * them. The window registers itself as the main control window when built; controls made through
 * its create functions are stored by id, and the test reaches the same objects through control().
 * The window and each control have a mutex of their own, so the writer and the test may run on
 * different threads. A control pointer is valid until its id is created again or the window ends.
 */
#include "tests/support/recording_controls.h"

namespace apx::test {

// The initial text does not count as a write: textWrites() starts at 0.
RecordingControl::RecordingControl(ControlKind kindOf, gui::Box at, std::u16string text, bool enabled,
                                   gui::EnterHandler onEnter)
    : kind(kindOf), box(at), text_(std::move(text)), enabled_(enabled), onEnter_(std::move(onEnter))
{
}

void RecordingControl::setText(std::u16string_view text)
{
    std::lock_guard lock(mutex_);
    text_ = text;
    // Writing the same text again counts too, so a test can detect needless writes.
    ++textWrites_;
}

std::u16string RecordingControl::text() const
{
    std::lock_guard lock(mutex_);
    return text_;
}

void RecordingControl::setChecked(bool checked)
{
    std::lock_guard lock(mutex_);
    checked_ = checked;
}

bool RecordingControl::isChecked() const
{
    std::lock_guard lock(mutex_);
    return checked_;
}

void RecordingControl::enable(bool enabled)
{
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool RecordingControl::isEnabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

int RecordingControl::textWrites() const
{
    std::lock_guard lock(mutex_);
    return textWrites_;
}

// Runs the handler on the calling thread without holding the mutex, so the handler may use this
// control without a deadlock. Without a handler nothing happens.
void RecordingControl::pressEnter() const
{
    if (onEnter_)
        onEnter_();
}

RecordingControlWindow::RecordingControlWindow() { gui::setMainControlWindow(this); }

// Unregisters only itself: if another window has registered since, that one stays.
RecordingControlWindow::~RecordingControlWindow()
{
    if (gui::mainControlWindow() == this)
        gui::setMainControlWindow(nullptr);
}

// The window owns the control. Creating an id a second time destroys the earlier control, so
// pointers to it become invalid.
gui::Control* RecordingControlWindow::add(uint16_t controlId, std::unique_ptr<RecordingControl> control)
{
    std::lock_guard lock(mutex_);
    auto& slot = controls_[controlId];
    slot = std::move(control);
    return slot.get();
}

gui::Control* RecordingControlWindow::createCheckBox(uint16_t controlId, gui::Box box)
{
    // A check box starts enabled, while buttons and edits start disabled.
    return add(controlId, std::make_unique<RecordingControl>(ControlKind::checkBox, box, u"", true, nullptr));
}

gui::Control* RecordingControlWindow::createButton(uint16_t controlId, gui::Box box, std::u16string_view caption)
{
    return add(controlId,
               std::make_unique<RecordingControl>(ControlKind::button, box, std::u16string(caption), false, nullptr));
}

gui::Control* RecordingControlWindow::createEdit(uint16_t controlId, gui::Box box, gui::EnterHandler onEnter)
{
    return add(controlId, std::make_unique<RecordingControl>(ControlKind::edit, box, u"", false, std::move(onEnter)));
}

gui::Control* RecordingControlWindow::child(uint16_t controlId) { return control(controlId); }

RecordingControl* RecordingControlWindow::control(uint16_t controlId)
{
    std::lock_guard lock(mutex_);
    // find() is used because operator[] would add an empty slot for an unknown id.
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second.get();
}

void RecordingControlWindow::invalidate(gui::Rect region, bool erase)
{
    std::lock_guard lock(mutex_);
    invalidations_.push_back({region, erase});
}

std::vector<Invalidation> RecordingControlWindow::invalidations() const
{
    std::lock_guard lock(mutex_);
    return invalidations_;
}

} // namespace apx::test
