// Cancelling queued create requests, and the withdrawal of every live aircraft. A cancel takes
// the requests out at once but erases their records only when the caller's walk over the list
// has ended, so that a walk never sees its list change under it.
#pragma once
#include "traffic/live_aircraft.h"

#include <functional>
#include <string>

namespace apx {

// Takes every queued parked create with the callsign out (the others keep their order) and
// notes the parked aircraft it was made for; true when one was taken out.
bool gf_cancelQueuedStaticCreate(const std::string& callsign);
// Erases the parked aircraft noted by the cancels since the last call.
void gf_eraseCancelledParked();
// Erases the live aircraft noted by gf_cancelQueuedCreate since the last call.
void gf_eraseCancelledLive();

// Declared with the shell's hooks (traffic_services.h): gf_cancelQueuedCreate and
// gf_withdrawLiveAircraft, which erases the cancelled records after its walk.

} // namespace apx
