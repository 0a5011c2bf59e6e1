#include "airports/stand_search.h"

#include <algorithm>

namespace apx {

std::set<std::string> standSearchLiveCallsigns;

void lf_searchStands(WeekTime, bool, int32_t, std::vector<StandCandidate>&, const std::vector<StandCandidate>&) {}

Stand* gf_standByNumber(uint32_t number)
{
    for (Stand& stand : parkAirport.stands)
        if (stand.number == number)
            return &stand;
    return nullptr;
}

void gf_markStandTaken(Stand& stand)
{
    stand.taken = true;
    for (const uint32_t number : stand.neighbours)
        if (Stand* neighbour = gf_standByNumber(number))
            neighbour->blocked = true;
}

std::vector<Stand>::iterator gf_findStand(const std::string& id)
{
    return std::find_if(parkAirport.stands.begin(), parkAirport.stands.end(),
                        [&](const Stand& stand) { return stand.id == id; });
}

bool lf_isQueuedParkingFor(const StandOption&)
{
    return false;
}

WeekTime gf_weekTimeMinus(WeekTime weekTime, int32_t halfHours)
{
    int32_t day = static_cast<int32_t>(weekDay(weekTime));
    int32_t slot = static_cast<int32_t>(weekSlot(weekTime)) - halfHours;
    while (slot < 0) {
        slot += halfHoursPerDay;
        day = day == 1 ? 7 : day - 1;
    }
    return makeWeekTime(static_cast<uint32_t>(day), static_cast<uint32_t>(slot));
}

WeekTime gf_nextHalfHour(WeekTime weekTime)
{
    const uint32_t day = weekDay(weekTime);
    const uint32_t slot = weekSlot(weekTime);
    if (slot >= halfHoursPerDay - 1)
        return makeWeekTime(day == 7 ? 1 : day + 1, 0);
    return makeWeekTime(day, slot + 1);
}

} // namespace apx
