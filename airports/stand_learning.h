// Learning which aircraft use which stand at which half hour of the week: real use of an
// aircraft known to stand on a stand, soft use of an aircraft near the park airport without a
// known stand; the count of stand-data updates and the average fit of the parked aircraft.
#pragma once
#include "core/time.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace apx {

struct Aircraft;
struct AiAircraft;
struct LiveAircraft;

// Per live aircraft identifier, the half-hour slot at which soft learning last handled it or
// a stand use of it was last learned.
extern std::vector<std::pair<uint32_t, int32_t>> softLearnSlots;

// A real use of the stand with the number; true when the stand data changed. fillGaps fills a
// gap of up to five half hours since the aircraft's last record at the stand; leaving forgets
// the aircraft's record.
bool gf_addRealOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps, WeekTime weekTime, bool leaving);
// A soft use of the stand with the number; true when the stand data changed.
bool gf_addSoftOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps, WeekTime weekTime);
// The soft-learning step for a live aircraft on the ground near the park airport without a stand.
void gf_learnSoftOption(const LiveAircraft& aircraft);
// The aircraft's entry of softLearnSlots gets the slot (appended when it has none).
void gf_setSoftLearnSlot(uint32_t hexId, int32_t slot);
// Counts one stand-data update and has the window show the new count.
void gf_countStandUpdate();

// Statically parked aircraft in the simulator (or being removed); with updateFit and WEEK off
// also the shown average fit: the mean hours since their uses were found, plus half an hour.
int32_t gf_countParkedStatics(bool updateFit);
// True when the parked aircraft counts; then, with updateFit, adds its half hours parked to sum.
bool gf_addParkedFitDistance(const AiAircraft& aircraft, int32_t& sum, WeekTime now, bool updateFit);

} // namespace apx
