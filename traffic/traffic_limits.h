// Limits of parked aircraft at the park airport: live and statically parked aircraft together
// stay within the wanted count, live aircraft silent at their stand too long go, and the counts
// and times the window shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace apx {

// A live aircraft parked at a stand in the simulator, as the renewal of static parking reads it.
struct ParkedLiveEntry {
    std::string callsignKey;
    uint32_t standNumber = 0;
    int32_t minutes = 0; // since its last report at the stand
};

// Rebuilt by gf_removeExpiredParkedLive, fewest minutes first; emptied by its caller.
extern std::vector<ParkedLiveEntry> g_parkedLiveList;

// Before a live aircraft is counted as parked (n = 1 at its placement at a stand, 0 at its
// arrival): removes at most one live and one statically parked aircraft beyond the wanted count.
void gf_checkMaxPark(int32_t n);
// Removes the count live aircraft silent at their stands the longest.
void gf_removeLongestParkedLive(int32_t count);
// Removes live aircraft silent at their stand too long and lists the others.
void gf_removeExpiredParkedLive();

// Declared with the shell's hooks (traffic_services.h): gf_countParkedLive.

} // namespace apx
