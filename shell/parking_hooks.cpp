/*
 * Reports zero statically parked aircraft whatever updateFit says, and works out no fit.
 */
#include "shell/parking_hooks.h"

namespace apx {

int32_t gf_countParkedStatics(bool)
{
    return 0;
}

} // namespace apx
