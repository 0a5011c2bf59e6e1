/*
 * Shares the main window pointer between threads; release and acquire make the window's earlier
 * setup visible with it.
 */
#include "platform/gui/controls.h"

#include <atomic>

namespace apx::gui {

namespace {
std::atomic<ControlWindow*> mainWindow{nullptr};
}

ControlWindow* mainControlWindow() { return mainWindow.load(std::memory_order_acquire); }
void setMainControlWindow(ControlWindow* window) { mainWindow.store(window, std::memory_order_release); }

} // namespace apx::gui
