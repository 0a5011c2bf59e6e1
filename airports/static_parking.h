// The static parking computation: how many stands of the park airport get a parked aircraft,
// and which aircraft stand where, from the learned use of the stands at the current week time.
// The result is the parking queue (parkAirport.parkingQueue), best fit at the back. Worker
// thread only.
#pragma once
#include "airports/stand_search.h"
#include "core/time.h"

#include <cstdint>
#include <vector>

namespace apx {

// The offsets reached by the last fit passes (-1 for soft when only the real pass ran), and
// whether the last pass that found stands was the soft one.
struct StaticFit {
    int32_t real = -1;
    int32_t soft = -1;
    bool softMark = false;
};
extern StaticFit staticFit;

// For a newly loaded park airport: fills the parking queue.
void gf_computeStaticParking();
// The number of stands to fill; also the window's max park figure and percentage.
int32_t gf_wantedParkedCount();
// Logs the current week time and returns it.
WeekTime lf_logWeekTime();
// Marks the reserved stand and the user's stand reserved.
void lf_markReservedStands();
// Runs the fit passes (real, then soft when allowed) and appends parking items for up to wanted
// minus placed stands.
void lf_placeParkedAircraft(WeekTime weekTime, int32_t wanted, int32_t placed);
// One fit pass over growing offsets up to MAX_FIT; true when the wanted count of taken stands
// was reached, and the offset list then holds that offset's results.
bool lf_fitStands(WeekTime weekTime, bool soft, int32_t wanted, std::vector<StandCandidate>& offsetList,
                  std::vector<StandCandidate>& total);
// Shuffles the list (RANDOM on) and removes up to count candidates from its end.
void lf_shuffleAndDrop(int32_t count, std::vector<StandCandidate>& offsetList);
// Orders the parking queue by offset, items of equal offset in their order.
void gf_sortParkingQueue(bool ascending);
// Hands the callsigns collected by the traffic feed to the stand search.
void gf_resetStandSearchMaps();

} // namespace apx
