// New AI objects wait here for about 2 s of notice passes before they get their initial state;
// live ones have their lights toggled twice on the way.
#pragma once
#include "traffic/sim_notices.h"

#include <vector>

namespace apx {

// Worker only, under simNoticeMutex.
extern std::vector<SimNotice> g_waitList;

// One pass of one entry; finished is set when the entry ends (its counter becomes -1).
void gf_allLightsToggle(SimNotice& entry, bool& finished);
// One pass over every entry in order; finished entries are erased, the others keep their order.
void gf_passWaitList();

} // namespace apx
