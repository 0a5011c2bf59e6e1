// Stands for live aircraft at the park airport: the stand a taxiing aircraft takes when it
// stops, the claim and neighbour checks of a new aircraft created at a stand, and ghosts (a
// second copy of a flight whose callsign key is the first one's followed by "_").
#pragma once
#include "airports/stand_table.h"
#include "traffic/live_aircraft.h"

#include <cstdint>
#include <string>
#include <vector>

namespace apx {

// Keys of ghosts removed during this run: they are never admitted again.
extern std::vector<std::string> g_removedGhosts;

// One live aircraft against the new aircraft's claim (starting true) on the stand; true ends
// the walk. The holder may be removed, or the claim cleared.
bool lf_checkStandClaim(bool& claim, uint32_t standNumber, const std::string& newKey, LiveAircraft& holder);
// One live aircraft parked at a neighbour of the claimed stand; true ends the walk with the
// claim cleared because the two wingspans do not fit between the stands.
bool lf_checkNeighbourAtCreation(uint32_t neighbourNumber, const LiveAircraft& newcomer, const Stand& claimed,
                                 bool& claim, const LiveAircraft& holder);
// The live aircraft parked at the stand or at one of its neighbours, in list order (whether in
// the simulator or not): the only ones the two checks above act on.
std::vector<LiveAircraft*> gf_liveAircraftAtOrBeside(const Stand& stand);
// Removes the holder when it is parked at the stand in the simulator; true when it did.
bool lf_removeLiveAtStand(uint32_t standNumber, LiveAircraft& holder);
// Removes the holder when it is parked at the neighbour stand and its wingspan and the
// parking aircraft's do not fit between the two stands.
void lf_removeNeighbourColliding(uint32_t neighbourNumber, const LiveAircraft& parking, const Stand& chosen,
                                 LiveAircraft& holder);

// Removes the first ghost of the key (key + "_", not already being removed) and remembers it.
void gf_removeGhostOf(const std::string& key);
// True when a live aircraft not being removed has the key without its last character.
bool gf_ghostBaseExists(const std::string& key);
bool gf_isRemovedGhost(const std::string& key);
void gf_clearRemovedGhosts();

} // namespace apx
