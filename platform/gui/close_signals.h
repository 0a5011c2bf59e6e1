// The signals that ask a process to end politely (SIGINT, SIGTERM, SIGHUP) act like the window's
// close box.
#pragma once
#include "platform/gui/window.h"

namespace apx::gui {

// First thing in main, before any thread starts, so that every thread inherits the mask and
// the signals reach only the waiting thread. A hangup ignored at the start (nohup) stays ignored.
void blockCloseSignals();
// Starts the thread that turns each of these signals into a close request of the window.
void closeOnSignals(Window& window);

} // namespace apx::gui
