// The commands of the option check boxes and buttons, the locking of the parking controls,
// and the requests of the option handlers that the worker serves: the handlers run on the
// window thread, the traffic and parking data they change belong to the worker.
#pragma once
#include "platform/gui/window.h"

#include <cstdint>
#include <vector>

namespace apx {

// wParam's low 16 bits are the control id.
void lf_onCommand(gui::Window& window, uint64_t wParam);

// While a parking calculation runs: parkingBusy set, the parking controls disabled.
void gf_disableParkingControls();
// When it is done: parkingBusy cleared, 19 minutes to the next renewal, the controls enabled.
void gf_enableParkingControls();

// Worker thread, at every main-loop step: carries out what the option handlers asked for.
void gf_serveOptionRequests();
// The simulator objects whose navigation lights follow NAV_LIGHTS_WHILE_PARKED: statically
// parked aircraft in the simulator, then live aircraft in the simulator parked at a stand.
std::vector<uint32_t> lf_parkedObjectIds();

} // namespace apx
