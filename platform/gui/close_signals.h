// SIGINT and SIGTERM act like the window's close box.
#pragma once
#include "platform/gui/window.h"

namespace apx::gui {

// First thing in main, before any thread starts, so that every thread inherits the mask and
// the signals reach only the waiting thread.
void blockCloseSignals();
// Starts the thread that turns each of the two signals into a close request of the window.
void closeOnSignals(Window& window);

} // namespace apx::gui
