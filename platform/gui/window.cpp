/*
 * Keeps the controls' state in a map under a mutex and carries it to the native window on the
 * window thread, which is the thread that constructed the object. A change first updates the map,
 * then runs or queues a task that reads the map again, so getters on other threads see the new
 * value before the screen does. Events, Enter handlers and queued tasks run through one guard that
 * hands exceptions to the reporter.
 */
#include "platform/gui/window.h"

#include "platform/win32/utf_conversion.h"

namespace apx::gui {

// A control as the settings see it: every call goes to the window by the control's id.
class Window::Handle : public Control {
public:
    Handle(Window& window, uint16_t id) : window_(window), id_(id) {}

    void setText(std::u16string_view text) override { window_.setText(id_, win32::Utf16ToUtf8(text)); }
    std::u16string text() const override { return win32::Utf8ToUtf16(window_.text(id_)); }
    void setChecked(bool checked) override { window_.setChecked(id_, checked); }
    bool isChecked() const override { return window_.isChecked(id_); }
    void enable(bool enabled) override { window_.setEnabled(id_, enabled); }

private:
    Window& window_;
    uint16_t id_;
};

Window::Window() : windowThread_(std::this_thread::get_id()) {}

Window::~Window() = default;

bool Window::create(const std::string& title, Point framePosition, int32_t width, int32_t height, WindowProc proc)
{
    // Stored before the native window is made, so that the Create dispatch finds it. If the native
    // window fails, no Create event is sent.
    proc_ = std::move(proc);
    if (!createNative(title, framePosition, width, height))
        return false;
    dispatch(EventKind::Create);
    return true;
}

Control* Window::createCheckBox(uint16_t controlId, Box box)
{
    return createControl(controlId, {ControlKind::CheckBox, box, "", true, false});
}

Control* Window::createButton(uint16_t controlId, Box box, std::u16string_view caption)
{
    // The two flags are enabled and checked: buttons and edit boxes start disabled, while a check
    // box starts enabled.
    return createControl(controlId, {ControlKind::Button, box, win32::Utf16ToUtf8(caption), false, false});
}

Control* Window::createEdit(uint16_t controlId, Box box, EnterHandler onEnter)
{
    enterHandlers_[controlId] = std::move(onEnter);
    return createControl(controlId, {ControlKind::Edit, box, "", false, false});
}

Control* Window::createControl(uint16_t id, ControlState state)
{
    Control* handle = nullptr;
    {
        std::lock_guard lock(controlsMutex_);
        controls_[id] = state;
        auto& slot = handles_[id];
        // An id created a second time keeps its handle, so pointers given out earlier stay valid
        // and then refer to the new state. The map owns the handles until the window object ends.
        if (!slot)
            slot = std::make_unique<Handle>(*this, id);
        handle = slot.get();
    }
    // Called after the lock is released: the mutex is not recursive, so a back end that read the
    // state through control() here would block itself.
    createNativeControl(id, state);
    return handle;
}

void Window::post(uint32_t message, uint64_t wParam, int64_t lParam)
{
    // Posted messages always queue, also from the window thread, as a posted message would.
    if (mailbox_.push([this, message, wParam, lParam] {
            dispatchEvent({*this, EventKind::Message, 0, message, wParam, lParam, nullptr});
        }))
        wake();
}

void Window::invalidate(const Rect& region)
{
    runOnWindowThread([this, region] { applyInvalidate(region); });
}

void Window::invalidate(Rect region, bool)
{
    // The whole region is painted again; there is no background to erase apart from it.
    invalidate(region);
}

void Window::setChecked(uint16_t id, bool checked)
{
    changeControl(id, [checked](ControlState& state) { state.checked = checked; });
}

void Window::setEnabled(uint16_t id, bool enabled)
{
    changeControl(id, [enabled](ControlState& state) { state.enabled = enabled; });
}

void Window::setText(uint16_t id, std::string utf8)
{
    // Capturing by reference works because changeControl runs the change before it returns; only
    // the id travels with a queued task.
    changeControl(id, [&utf8](ControlState& state) { state.text = std::move(utf8); });
}

void Window::setTopmost(bool topmost)
{
    runOnWindowThread([this, topmost] { applyTopmost(topmost); });
}

void Window::requestClose(std::string reason)
{
    // The task owns the reason and the event merely views it, so a procedure that needs the text
    // later must copy it.
    if (mailbox_.push([this, reason = std::move(reason)] {
            dispatchEvent({*this, EventKind::Close, 0, 0, 0, 0, nullptr, reason});
        }))
        wake();
}

void Window::quit(int code)
{
    runOnWindowThread([this, code] { stopLoop(code); });
}

Control* Window::child(uint16_t controlId)
{
    std::lock_guard lock(controlsMutex_);
    const auto found = handles_.find(controlId);
    return found == handles_.end() ? nullptr : found->second.get();
}

std::optional<ControlState> Window::control(uint16_t id) const
{
    std::lock_guard lock(controlsMutex_);
    const auto found = controls_.find(id);
    if (found == controls_.end())
        return std::nullopt;
    return found->second;
}

std::string Window::text(uint16_t id) const
{
    const auto state = control(id);
    return state ? state->text : std::string();
}

bool Window::isChecked(uint16_t id) const
{
    const auto state = control(id);
    // An unknown id reads as unchecked.
    return state && state->checked;
}

bool Window::isEnabled(uint16_t id) const
{
    const auto state = control(id);
    return state && state->enabled;
}

void Window::setExceptionReporter(ExceptionReporter reporter)
{
    reporter_ = std::move(reporter);
}

// Changes to an unknown id are dropped. If another thread sets "A" and then "B" before the window
// thread gets to the tasks, both tasks apply "B".
void Window::changeControl(uint16_t id, const std::function<void(ControlState&)>& change)
{
    {
        std::lock_guard lock(controlsMutex_);
        const auto found = controls_.find(id);
        if (found == controls_.end())
            return;
        change(found->second);
    }
    // The window thread applies the state as it is then, so changes from several threads
    // end in the state set last.
    runOnWindowThread([this, id] {
        if (const auto state = control(id))
            applyControl(id, *state);
    });
}

void Window::runOnWindowThread(Mailbox::Task task)
{
    // On the window thread the task runs right here, ahead of tasks still queued by others, and
    // its exception reaches the caller. A queued task runs later under the guard.
    if (onWindowThread())
        task();
    else if (mailbox_.push(std::move(task)))
        wake();
}

void Window::dispatch(EventKind kind, uint16_t controlId, Canvas* canvas)
{
    dispatchEvent({*this, kind, controlId, 0, 0, 0, canvas});
}

void Window::pressEnter(uint16_t id)
{
    const auto handler = enterHandlers_.find(id);
    // isEnabled has released the lock again before the handler runs, so the handler may read and
    // change controls.
    if (handler != enterHandlers_.end() && handler->second && isEnabled(id))
        runGuarded(handler->second);
}

void Window::noteTyped(uint16_t id, std::string utf8)
{
    std::lock_guard lock(controlsMutex_);
    const auto found = controls_.find(id);
    if (found != controls_.end())
        found->second.text = std::move(utf8);
}

void Window::dispatchEvent(const Event& event)
{
    if (proc_)
        runGuarded([this, &event] { proc_(event); });
}

void Window::runGuarded(const std::function<void()>& task)
{
    try {
        task();
    } catch (...) {
        // Without a reporter the exception is dropped.
        if (!reporter_)
            return;
        try {
            reporter_();
        } catch (...) {
            // Not even a failing reporter ends the message loop.
        }
    }
}

size_t Window::drainMailbox()
{
    // The batch is taken out before the first task runs, so work posted by these tasks waits for
    // the next drain and cannot keep this loop going forever.
    auto tasks = mailbox_.takeAll();
    for (auto& task : tasks)
        runGuarded(task);
    return tasks.size();
}

} // namespace apx::gui
