#include "platform/gui/x_failures.h"

#include "platform/gui/fltk_window.h"

#include <FL/Fl.H>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fmt/format.h>
#include <vector>
// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>

namespace apx::gui {

namespace {

std::atomic<Display*> watchedDisplay{nullptr};
std::atomic<bool> connectionLost{false};

// Every X call, and so every handler, runs on the window thread.
std::vector<FltkWindow*>& watchedWindows()
{
    static std::vector<FltkWindow*> windows;
    return windows;
}

FltkWindow* watchedWindow(XID xid)
{
    if (xid == 0)
        return nullptr;
    for (FltkWindow* window : watchedWindows())
        if (window->xid() == xid)
            return window;
    return nullptr;
}

int onXEvent(void* event, void*)
{
    const XEvent& x = *static_cast<const XEvent*>(event);
    if (x.type != DestroyNotify)
        return 0;
    FltkWindow* window = watchedWindow(x.xdestroywindow.window);
    if (!window)
        return 0;
    window->nativeWindowGone("The window was destroyed by another X client");
    return 1;
}

// Replaces Xlib's handler, which ends the process; FLTK's own only warns.
int onXError(Display* display, XErrorEvent* error)
{
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    const std::string description = fmt::format("X error {} (request {}.{}, resource 0x{:x})", text,
                                                error->request_code, error->minor_code, error->resourceid);
    // Our window's id is invalid only once another client has destroyed it: a request made
    // before its notice was read.
    const bool resourceMissing = error->error_code == BadWindow || error->error_code == BadDrawable;
    FltkWindow* window = resourceMissing ? watchedWindow(error->resourceid) : nullptr;
    if (window)
        window->nativeWindowGone("The window was destroyed: " + description);
    else
        std::fprintf(stderr, "%s\n", description.c_str());
    return 0;
}

// The window's loop sees it once the call that met the loss has returned. Any other connection
// of the process ends it, as Xlib's handler would.
int onConnectionLost(Display* display)
{
    if (display == watchedDisplay)
        connectionLost = true;
    return 0;
}

// After the handler above Xlib would end the process; returning lets it go on.
void goOn(Display*, void*) {}

} // namespace

void watchDisplay(Display* display)
{
    watchedDisplay = display;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onConnectionLost);
    XSetIOErrorExitHandler(display, goOn, nullptr);
    Fl::add_system_handler(onXEvent, nullptr);
}

void watchWindow(FltkWindow& window)
{
    auto& windows = watchedWindows();
    if (std::find(windows.begin(), windows.end(), &window) == windows.end())
        windows.push_back(&window);
}

void unwatchWindow(FltkWindow& window)
{
    auto& windows = watchedWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), &window), windows.end());
}

bool displayLost()
{
    return connectionLost;
}

} // namespace apx::gui
