// The real window, drawn with FLTK 1.3 on X11. Only the window thread calls FLTK: work
// posted from other threads reaches it through the mailbox and one Fl::awake. A window destroyed
// from outside or a lost display closes the window; the loop then goes on without it.
#pragma once
#include "platform/gui/window.h"

#include <map>
#include <memory>
#include <string_view>

class Fl_Widget;

namespace apx::gui {

class FltkFrame;

class FltkWindow : public Window {
public:
    FltkWindow();
    ~FltkWindow() override;

    void show() override;
    int run() override;
    std::optional<Point> framePosition() const override;

    // Called by the widgets on the window thread.
    void onPaint(Canvas& canvas) { dispatch(EventKind::Paint, 0, &canvas); }
    void onClose() { dispatch(EventKind::Close); }
    void onCommand(uint16_t id) { dispatch(EventKind::Command, id); }
    void onEnter(uint16_t id) { pressEnter(id); }
    void onTyped(uint16_t id, std::string utf8) { noteTyped(id, std::move(utf8)); }

    // Window thread: the native window or the display went away. The window closes for that
    // reason, and nothing calls into the native window any more.
    void nativeWindowGone(const std::string& reason);
    // The native window's X id; 0 while it is not shown.
    unsigned long xid() const;

protected:
    bool createNative(const std::string& title, Point framePosition, int32_t width, int32_t height) override;
    void createNativeControl(uint16_t id, const ControlState& state) override;
    void applyControl(uint16_t id, const ControlState& state) override;
    void applyInvalidate(const Rect& rect) override;
    void applyTopmost(bool topmost) override;
    void stopLoop(int code) override;
    void wake() override;

private:
    // False once the native window or the display is gone.
    bool nativeUsable() const;
    static void onAwake(void* data);
    static void onDrainBeat(void* data);

    std::unique_ptr<FltkFrame> frame_;
    std::map<uint16_t, Fl_Widget*> widgets_; // owned by the frame
    bool topmost_ = false;
    bool running_ = false;
    bool nativeGone_ = false;
    int quitCode_ = 0;
};

// The width in pixels of a text as the window paints it; on the window thread of an FltkWindow.
int32_t paintTextWidth(std::string_view utf8);

// Opens the X display for FLTK; false when there is none. (FLTK itself would end the process
// when it cannot open one.) The connection stays open, so that a server without other clients
// does not reset between a test and the real use.
bool openDisplay();

} // namespace apx::gui
