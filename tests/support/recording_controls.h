// A window of option controls that records what was created, written and repainted, in place
// of the main window. It becomes the main window's controls for its lifetime.
#pragma once
#include "platform/gui/controls.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace apx::test {

enum class ControlKind { checkBox, button, edit };

class RecordingControl : public gui::Control {
public:
    RecordingControl(ControlKind kind, gui::Box box, std::u16string text, bool enabled, gui::EnterHandler onEnter);

    void setText(std::u16string_view text) override;
    std::u16string text() const override;
    void setChecked(bool checked) override;
    bool isChecked() const override;
    void enable(bool enabled) override;

    bool isEnabled() const;
    int textWrites() const;
    void pressEnter() const;

    const ControlKind kind;
    const gui::Box box;

private:
    mutable std::mutex mutex_;
    std::u16string text_;
    bool checked_ = false;
    bool enabled_;
    int textWrites_ = 0;
    gui::EnterHandler onEnter_;
};

struct Invalidation {
    gui::Rect region;
    bool erase;
};

class RecordingControlWindow : public gui::ControlWindow {
public:
    RecordingControlWindow();
    ~RecordingControlWindow() override;

    gui::Control* createCheckBox(uint16_t controlId, gui::Box box) override;
    gui::Control* createButton(uint16_t controlId, gui::Box box, std::u16string_view caption) override;
    gui::Control* createEdit(uint16_t controlId, gui::Box box, gui::EnterHandler onEnter) override;
    gui::Control* child(uint16_t controlId) override;
    void invalidate(gui::Rect region, bool erase) override;

    // The control with that id; null when none was created.
    RecordingControl* control(uint16_t controlId);
    std::vector<Invalidation> invalidations() const;

private:
    gui::Control* add(uint16_t controlId, std::unique_ptr<RecordingControl> control);

    mutable std::mutex mutex_;
    std::map<uint16_t, std::unique_ptr<RecordingControl>> controls_;
    std::vector<Invalidation> invalidations_;
};

} // namespace apx::test
