#include "airports/static_parking.h"

namespace apx {

StaticFit staticFit;

void gf_computeStaticParking() {}

int32_t gf_wantedParkedCount()
{
    return 0;
}

WeekTime lf_logWeekTime()
{
    return 0;
}

void lf_markReservedStands() {}
void lf_placeParkedAircraft(WeekTime, int32_t, int32_t) {}

bool lf_fitStands(WeekTime, bool, int32_t, std::vector<StandCandidate>&, std::vector<StandCandidate>&)
{
    return false;
}

void lf_shuffleAndDrop(int32_t, std::vector<StandCandidate>&) {}
void gf_resetStandSearchMaps() {}

} // namespace apx
