// What ends the FLTK window from outside the program: another X client destroying it, an X error
// about it, the loss of the display connection. Each becomes the window's close, with its reason;
// the process goes on (Xlib would end it at once), so that the exit can still run.
#pragma once

struct _XDisplay;

namespace apx::gui {

class FltkWindow;

// Once, on the display FLTK uses, before any window is shown.
void watchDisplay(_XDisplay* display);
// Window thread: from the window's show to its end.
void watchWindow(FltkWindow& window);
void unwatchWindow(FltkWindow& window);
// True once the connection to the display has failed: nothing may call into it any more.
bool displayLost();

} // namespace apx::gui
