// The commands of the option check boxes and buttons.
#pragma once
#include "platform/gui/window.h"

#include <cstdint>

namespace apx {

// wParam's low 16 bits are the control id.
void lf_onCommand(gui::Window& window, uint64_t wParam);

// While a parking calculation runs: parkingBusy set, the parking controls disabled.
void gf_disableParkingControls();

} // namespace apx
