// The program's entry: one instance, the log, the main window and its message loop.
#pragma once
#include "platform/gui/window.h"

#include <string>

namespace apx {

// The body of main: -1 when another instance runs, else the message loop's result.
int gf_programEntry();

// Runs the window on this thread until WM_APP+2 ends it.
int lf_runMainWindow(gui::Window& window);
// Reads the stored window position, creates the window there and shows it.
bool initInstance(gui::Window& window, const std::string& title);
// Routes each event of the main window to the part that handles it.
void lf_mainWndProc(const gui::Event& event);

} // namespace apx
