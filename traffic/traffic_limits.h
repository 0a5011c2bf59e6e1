// Limits of parked aircraft at the park airport: live and statically parked aircraft together
// stay within the wanted count, live aircraft silent at their stand too long go, and the counts
// and times the window shows.
#pragma once
#include <cstdint>

namespace apx {

// Before a live aircraft is counted as parked (n = 1 at its placement at a stand, 0 at its
// arrival): removes at most one live and one statically parked aircraft beyond the wanted count.
void gf_checkMaxPark(int32_t n);
// Removes the count live aircraft silent at their stands the longest.
void gf_removeLongestParkedLive(int32_t count);
// Removes live aircraft silent at their stand too long and lists the others.
void gf_removeExpiredParkedLive();

// Declared with the shell's hooks (traffic_services.h): gf_countParkedLive and the parked-live
// list that gf_removeExpiredParkedLive fills.

} // namespace apx
