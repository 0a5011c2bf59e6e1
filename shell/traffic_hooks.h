// What the shell calls of the live-traffic subsystem. Minimal bodies stand here until that
// subsystem provides them.
#pragma once
#include <cstdint>

namespace apx {

// Live aircraft parked at a stand in the simulator; with updateFit also the live average fit.
int32_t gf_countParkedLive(bool updateFit);

} // namespace apx
