// What the shell calls of the airports-and-parking subsystem. Minimal bodies stand here until
// that subsystem provides them.
#pragma once
#include <cstdint>

namespace apx {

// Statically parked aircraft in the simulator; with updateFit (and WEEK off) also the static
// average fit.
int32_t gf_countParkedStatics(bool updateFit);

} // namespace apx
