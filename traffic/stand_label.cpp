#include "traffic/stand_label.h"

#include "airports/stand_table.h"

#include <algorithm>

namespace apx {

std::string gf_standLabel(uint32_t standNumber)
{
    if (standNumber == 0)
        return "sid==0?";
    const auto& stands = parkAirport.stands;
    const auto stand =
        std::find_if(stands.begin(), stands.end(), [&](const Stand& s) { return s.number == standNumber; });
    return stand == stands.end() ? "unknown" : stand->id;
}

} // namespace apx
