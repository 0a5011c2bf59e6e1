// The creation of statically parked aircraft from the parking queue, one per call. Worker
// thread only.
#pragma once
#include "airports/parking_item.h"
#include "core/time.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>
#include <string>

namespace apx {

// Identifier of the last parked aircraft made: 1, 2, ... 9999, then 0 again.
extern uint32_t parkedAircraftCounter;

// Takes the item at the back of the parking queue and, when no live aircraft stands on or next
// to its stand and a livery fits, records it in g_parkedAircraft and queues its create request.
void gf_createNextStaticParked();
// The name a parked aircraft of the item gets in the simulator (always ending in "*").
std::string lf_parkedName(const ParkingItem& item, uint32_t counter);

} // namespace apx
