/*
 * Returns a constant zero, so gf_refreshCounters records no parked live aircraft.
 */
#include "shell/traffic_hooks.h"

namespace apx {

int32_t gf_countParkedLive(bool)
{
    return 0;
}

} // namespace apx
