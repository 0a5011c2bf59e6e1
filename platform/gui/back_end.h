// Chooses the window's back end: FLTK when an X display can be opened, else the headless one.
#pragma once
#include "platform/gui/window.h"

#include <memory>

namespace apx::gui {

struct WindowBackEnd {
    std::unique_ptr<Window> window;
    bool headless = false;
};

// Call on the thread that will be the window thread.
WindowBackEnd makeWindow();

} // namespace apx::gui
