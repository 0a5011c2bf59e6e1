#include "airports/static_renewal.h"

namespace apx {

std::vector<ParkedStayer> staticStayers;
std::vector<std::pair<std::string, uint32_t>> staticRemovals;

void gf_renewStaticParking() {}

bool lf_weekTimeBefore(WeekTime a, WeekTime b)
{
    const uint32_t dayA = weekDay(a);
    const uint32_t dayB = weekDay(b);
    if (dayA == 7 && dayB == 1)
        return true;
    if (dayA == 1 && dayB == 7)
        return false;
    return dayA < dayB || (dayA == dayB && weekSlot(a) < weekSlot(b));
}

} // namespace apx
