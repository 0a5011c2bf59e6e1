// The window layer: one top-level window with check boxes, push buttons and edit boxes,
// painting through a canvas, and messages posted from any thread to the window thread.
// Two back ends implement it: FLTK for a real window and a headless model (tests, no display).
#pragma once
#include "platform/gui/controls.h"
#include "platform/gui/mailbox.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace apx::gui {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// What a paint draws with: fills, 1-pixel lines and texts anchored at their top-left point.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void fillRect(const Rect& rect, Rgb colour) = 0;
    virtual void line(Point from, Point to, Rgb colour) = 0;
    virtual void text(Point topLeft, std::string_view utf8, Rgb colour) = 0;
};

// Application messages, as posted to the window.
inline constexpr uint32_t WM_APP = 0x8000;

class Window;

enum class EventKind {
    Create,  // during Window::create: make the controls
    Paint,   // draw the client area on `canvas`
    Close,   // the close box, a termination signal, the window's loss: the window object stays
    Command, // a check box or a button was clicked
    Message, // a posted message
};

struct Event {
    Window& window;
    EventKind kind;
    uint16_t controlId = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    Canvas* canvas = nullptr;
    // Close: why, when it was not the close box.
    std::string_view reason{};
};

using WindowProc = std::function<void(const Event&)>;
// Called inside a catch block when a window handler throws; it may rethrow to inspect the
// exception. The message loop goes on.
using ExceptionReporter = std::function<void()>;

enum class ControlKind { CheckBox, Edit, Button };

struct ControlState {
    ControlKind kind = ControlKind::CheckBox;
    Box box{};
    std::string text; // a button's caption, an edit box's text (UTF-8)
    bool enabled = true;
    bool checked = false;
};

class Window : public ControlWindow {
public:
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Window thread only (the thread that made the object).
    // Makes the window with a client area of width x height at the frame position; the
    // Create event arrives before it returns.
    bool create(const std::string& title, Point framePosition, int32_t width, int32_t height, WindowProc proc);
    virtual void show() = 0;
    // The message loop; returns the code given to quit.
    virtual int run() = 0;
    // None once the native window is gone.
    virtual std::optional<Point> framePosition() const = 0;
    Control* createCheckBox(uint16_t controlId, Box box) override;
    Control* createButton(uint16_t controlId, Box box, std::u16string_view caption) override;
    Control* createEdit(uint16_t controlId, Box box, EnterHandler onEnter) override;

    // Any thread. Calls from the window thread act at once; calls from other threads go
    // through the mailbox, in the order made, and never wait for the window thread.
    void post(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    void invalidate(const Rect& region);
    void invalidate(Rect region, bool erase) override;
    void setChecked(uint16_t id, bool checked);
    void setEnabled(uint16_t id, bool enabled);
    void setText(uint16_t id, std::string utf8);
    void setTopmost(bool topmost);
    // As a click on the close box; the reason says why when it was none.
    void requestClose(std::string reason = {});
    void quit(int code);

    // Any thread: the state last set or typed (the screen may show it a moment later).
    Control* child(uint16_t controlId) override;
    std::optional<ControlState> control(uint16_t id) const;
    std::string text(uint16_t id) const;
    bool isChecked(uint16_t id) const;
    bool isEnabled(uint16_t id) const;

    bool onWindowThread() const { return std::this_thread::get_id() == windowThread_; }
    void setExceptionReporter(ExceptionReporter reporter);

protected:
    Window();

    // Back-end operations, called on the window thread.
    virtual bool createNative(const std::string& title, Point framePosition, int32_t width, int32_t height) = 0;
    virtual void createNativeControl(uint16_t id, const ControlState& state) = 0;
    virtual void applyControl(uint16_t id, const ControlState& state) = 0;
    virtual void applyInvalidate(const Rect& region) = 0;
    virtual void applyTopmost(bool topmost) = 0;
    virtual void stopLoop(int code) = 0;
    // Any thread: have the window thread call drainMailbox() soon.
    virtual void wake() = 0;

    // Runs the window procedure; an exception goes to the reporter.
    void dispatch(EventKind kind, uint16_t controlId = 0, Canvas* canvas = nullptr);
    // Enter in an enabled edit box runs its handler.
    void pressEnter(uint16_t id);
    // The user typed in an edit box: the text is already on the screen.
    void noteTyped(uint16_t id, std::string utf8);
    // The number of tasks run.
    size_t drainMailbox();
    Mailbox& mailbox() { return mailbox_; }

private:
    class Handle;

    Control* createControl(uint16_t id, ControlState state);
    void changeControl(uint16_t id, const std::function<void(ControlState&)>& change);
    void runOnWindowThread(Mailbox::Task task);
    void dispatchEvent(const Event& event);
    void runGuarded(const std::function<void()>& task);

    std::thread::id windowThread_;
    WindowProc proc_;
    ExceptionReporter reporter_;
    Mailbox mailbox_;
    std::map<uint16_t, EnterHandler> enterHandlers_; // window thread
    mutable std::mutex controlsMutex_;
    std::map<uint16_t, ControlState> controls_;
    std::map<uint16_t, std::unique_ptr<Handle>> handles_;
};

} // namespace apx::gui
