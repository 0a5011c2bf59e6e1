// The option controls of the main window, made on its creation.
#pragma once
#include "platform/gui/controls.h"

namespace apx {

// Every control through its setting or button, in the order of the layout, then a repaint
// of the options panel.
void lf_createControls(gui::ControlWindow& window);

} // namespace apx
