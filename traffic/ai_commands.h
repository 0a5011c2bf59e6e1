// The commands for one AI aircraft that are not members of its record: the light events, and
// the tables behind the flaps and throttle settings of AiAircraft (ai_aircraft.h). Everything is
// appended to the simulator link's queues under the command mutex and sent on the next frame.
#pragma once
#include "traffic/live_aircraft.h"

#include <array>
#include <cstdint>

namespace apx {

// FLAPS_SET data by flaps index; a new aircraft starts at index 4.
inline constexpr std::array<uint32_t, 5> flapsSettings{0, 3072, 10240, 16383, 0};
// THROTTLE_SET data by throttle index; index 5 (noThrottle) sends nothing.
inline constexpr std::array<uint32_t, 5> throttleSettings{0, 4914, 8191, 11468, 16383};
inline constexpr int32_t noThrottle = 5;

// Navigation, beacon, landing, taxi, strobe, logo and cabin events, in that order.
void gf_queueLightEvents(uint32_t objectId, const LightSet& lights);
// One NAV_LIGHTS_SET (also used by the window's navigation-lights option).
void gf_queueNavLightsEvent(uint32_t objectId, uint32_t on);
void gf_queueCabinLightsEvent(uint32_t objectId, uint32_t on);
// The first stand of the park airport's table with the number is no longer occupied.
void gf_clearStandOccupied(uint32_t standNumber);

} // namespace apx
