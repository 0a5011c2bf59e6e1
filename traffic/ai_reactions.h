// The worker's reactions to what the simulator reports about one live AI aircraft: its creation,
// its touchdown and its initial state at the end of the wait list (LiveAircraft members).
#pragma once
#include "traffic/live_aircraft.h"
#include "traffic/sim_notices.h"

namespace apx {

// The object of a live-created notice bound to its aircraft, with flight plan and static-CG
// request; false, with a warning, when the object id cannot be an AI object of ours.
bool liveAIAdded(LiveAircraft& aircraft, const SimNotice& notice);

} // namespace apx
