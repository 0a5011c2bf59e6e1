// Parked twins: a statically parked aircraft that stands for a live aircraft goes when the live
// one shows up. Also the freeing of the user's reserved stand and the withdrawal of every
// statically parked aircraft.
#pragma once
#include "traffic/live_aircraft.h"

#include <string>

namespace apx {

// True (with a log line) when the parked aircraft, in the simulator, stands for the live one:
// same identifier, same registration, or a callsign in common. keyBase is the live key
// without its last character.
bool lf_isParkedTwinOfLive(const LiveAircraft& live, const std::string& keyBase, bool onGround,
                           const AiAircraft& parked);

// Declared with the shell's hooks (traffic_services.h): gf_checkNextParkedTwin,
// gf_freeReservedStand, gf_removeStaticParked; LiveAircraft::removeParkedTwin.

} // namespace apx
