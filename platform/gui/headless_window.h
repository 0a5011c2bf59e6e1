// The window without a display: a model of the window and its controls that records what
// was invalidated and drawn. Tests drive it (pump, click, typeEnter, paint); the program
// uses it as its run mode when no display can be opened.
#pragma once
#include "platform/gui/recording_canvas.h"
#include "platform/gui/window.h"

#include <atomic>
#include <optional>
#include <vector>

namespace apx::gui {

class HeadlessWindow : public Window {
public:
    void show() override;
    // Runs posted work as it arrives and repaints what was invalidated, until quit.
    int run() override;
    std::optional<Point> framePosition() const override;

    // Test helpers, called on the window thread.
    // Runs everything posted so far (also what that posts meanwhile); the number of tasks run.
    size_t pump();
    void click(uint16_t id);
    // Types the text into the edit box (as the user would: replacing what it holds) and
    // presses Enter.
    void typeEnter(uint16_t id, const std::string& utf8);
    void typeText(uint16_t id, const std::string& utf8);
    void pressClose();
    RecordingCanvas paint();

    bool created() const { return created_; }
    bool shown() const { return shown_; }
    const std::string& title() const { return title_; }
    Point clientSize() const { return clientSize_; }
    bool topmost() const { return topmost_; }
    // The rectangles invalidated since the last call.
    std::vector<Rect> takeInvalidated();
    bool quitRequested() const { return quitCode_.has_value(); }
    // Where the window's frame is now; a test moves it to see what the program saves.
    void moveTo(Point framePosition) { position_ = framePosition; }

protected:
    bool createNative(const std::string& title, Point framePosition, int32_t width, int32_t height) override;
    void createNativeControl(uint16_t id, const ControlState& state) override;
    void applyControl(uint16_t id, const ControlState& state) override;
    void applyInvalidate(const Rect& rect) override;
    void applyTopmost(bool topmost) override;
    void stopLoop(int code) override;
    void wake() override;

private:
    bool created_ = false;
    bool shown_ = false;
    bool topmost_ = false;
    std::string title_;
    Point position_;
    Point clientSize_;
    std::vector<Rect> invalidated_;
    std::optional<int> quitCode_;
};

} // namespace apx::gui
