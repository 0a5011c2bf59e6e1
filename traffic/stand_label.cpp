/*
 * Turns a stand number into log text, answering 0 before any lookup in the stand table.
 */
#include "traffic/stand_label.h"

#include "airports/stand_table.h"

namespace apx {

std::string gf_standLabel(uint32_t standNumber)
{
    if (standNumber == 0)
        return "sid==0?";
    const Stand* stand = gf_standByNumber(standNumber);
    return stand ? stand->id : "unknown";
}

} // namespace apx
