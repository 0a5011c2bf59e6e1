// The stand search of static parking: for one week time and look-back offset, at most one
// learned use per free stand, chosen so that the parked aircraft resemble the traffic that
// really stands there. Stands it fills are marked taken and their neighbours blocked.
// Worker thread only.
#pragma once
#include "airports/stand_table.h"
#include "core/time.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace apx {

struct StandCandidate {
    std::string airline;
    std::string type;
    uint32_t standNumber = 0;
    int32_t offset = 0;
    std::string registration;
    std::string callsign;
    std::string secondCallsign;
    bool nextSlotToo = false;
};

// Callsigns of the traffic lines received since the computation was announced.
extern std::set<std::string> standSearchLiveCallsigns;

// Appends to results the use chosen for each stand that is not taken, reserved or blocked, at
// the week time moved back by offset half hours; soft selects the soft uses. Uses of aircraft
// already in previous, live, queued or parked live are dropped for good.
void lf_searchStands(WeekTime weekTime, bool soft, int32_t offset, std::vector<StandCandidate>& results,
                     const std::vector<StandCandidate>& previous);
// Sets taken on the stand and blocked on its neighbours.
void gf_markStandTaken(Stand& stand);
// The first stand with the id, or the end of the table.
std::vector<Stand>::iterator gf_findStand(const std::string& id);
// A queued parking item has the use's callsign or second callsign, or its registration.
bool lf_isQueuedParkingFor(const StandOption& option);

// The week time moved back by half hours (0 or more); before Monday comes Sunday.
WeekTime gf_weekTimeMinus(WeekTime weekTime, int32_t halfHours);
// The half hour after the week time; after Sunday 47 comes Monday 0.
WeekTime gf_nextHalfHour(WeekTime weekTime);

} // namespace apx
