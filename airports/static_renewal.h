// The renewal of static parking every 20 minutes: parked aircraft whose use has ended or whose
// flight is live go, turnarounds take their next flight's callsign, new aircraft are queued for
// stands now in use, and the totals are cut back to the wanted count. Worker thread only.
#pragma once
#include "core/time.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace apx {

// A statically parked aircraft that keeps its stand.
struct ParkedStayer {
    std::string callsignKey;
    std::string callsign;
    std::string secondCallsign;
    std::string registration;
    std::string airline;
    std::string type;
    WeekTime parkedSince = 0;
    uint32_t standNumber = 0;
    bool turnaround = false;
};

extern std::vector<ParkedStayer> staticStayers;
// Statically parked aircraft to go: callsign key and stand number.
extern std::vector<std::pair<std::string, uint32_t>> staticRemovals;

// The renewal's second step (the first one started the callsign collection).
void gf_renewStaticParking();
// Week-time order of the renewal: Sunday counts as before Monday.
bool lf_weekTimeBefore(WeekTime a, WeekTime b);

} // namespace apx
