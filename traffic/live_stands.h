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

// A new aircraft's claim on a stand; walks over the live aircraft may refuse it.
struct StandClaim {
    bool granted = true;
    uint32_t standNumber = 0;
    std::string key; // the new aircraft's callsign key
};

// Keys of ghosts removed during this run: they are never admitted again.
extern std::vector<std::string> g_removedGhosts;

// One live aircraft against a claim on its stand; true ends the walk. The holder may be
// removed, or the claim refused.
bool lf_checkStandClaim(StandClaim& claim, LiveAircraft& holder);
// One live aircraft parked at a neighbour of the claimed stand; true ends the walk with the
// claim refused because the two wingspans do not fit.
bool lf_checkNeighbourAtCreation(uint32_t neighbourNumber, const LiveAircraft& newcomer, StandClaim& claim,
                                 const LiveAircraft& holder);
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
