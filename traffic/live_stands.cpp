/*
 * Settles which live aircraft gets a parking stand when several want the same one or adjacent
 * ones. A newcomer created at a stand is tested against one holder at a time by lf_checkStandClaim
 * and lf_checkNeighbourAtCreation, and may lose its claim. An aircraft that picks its stand
 * through chooseStandForParking has priority instead: holders on the stand or colliding beside it
 * are asked to go. These checks act on holders that are parked in the simulator. Keys of removed
 * ghosts collect in g_removedGhosts until gf_clearRemovedGhosts empties it.
 */
#include "traffic/live_stands.h"

#include "airports/parking_services.h"
#include "airports/stand_choice.h"
#include "airports/stand_search.h"
#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "traffic/admission.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

std::vector<std::string> g_removedGhosts;

namespace {

constexpr double landedSearchRadiusNm = 0.029697624190064796; // 55 m
constexpr double taxiSearchRadiusNm = 0.010799136069114472;   // 20 m

// An aircraft in another object state, Removing for example, does not count as a holder, even if
// it still carries the stand number.
bool lf_parkedInSimulatorAt(const LiveAircraft& aircraft, uint32_t standNumber)
{
    return aircraft.movementState == MovementState::AtStand && aircraft.standNumber == standNumber &&
           aircraft.objectState == ObjectState::InSimulator;
}

std::string lf_withoutLast(const std::string& key)
{
    return key.empty() ? key : key.substr(0, key.size() - 1);
}

bool lf_isGhostKey(const std::string& key)
{
    return !key.empty() && key.back() == '_';
}

void lf_logWhenOn(const std::string& text)
{
    // Callers build the text before this test, so the formatting and its label lookups run with
    // logging off as well.
    if (LOG.value)
        gf_logLine(text);
}

// True when two aircraft types parked at the two stands would touch wing tips.
bool lf_wingspansCollide(const std::string& typeA, const std::string& typeB, const Stand& a, const Stand& b)
{
    // Compares the sum of the half wingspans with the distance between the stands, in nautical
    // miles: 0.010 + 0.009 at 0.018 apart collides, while a sum equal to the distance still fits.
    return gf_halfWingspanNm(typeA) + gf_halfWingspanNm(typeB) > gf_distanceNm(a.position, b.position);
}

// Never the user's reserved stand, nor the stand the user aircraft stands on.
bool lf_mayParkAt(const Stand& stand)
{
    const std::string& reserved = parkAirport.reservedStand;
    if (!reserved.empty() && stand.id == reserved)
        return false;
    return stand.id != gf_getUserStand({g_userAircraft.latitude, g_userAircraft.longitude});
}

} // namespace

// The order of the key tests decides. Against holder "ABC1" a new "ABC1_" is refused; against
// holder "ABC1_" a new "ABC1" replaces it. A ghost holder also yields to an unrelated key that is
// no ghost, and a ghost newcomer is refused by another ghost. The sampledAtStand test is reached
// only when neither key is a ghost: a holder with that flag stays, one without it is removed. The
// claim is cleared here but never set.
bool lf_checkStandClaim(bool& claim, uint32_t standNumber, const std::string& newKey, LiveAircraft& holder)
{
    if (!lf_parkedInSimulatorAt(holder, standNumber))
        return false;
    const std::string stand = gf_standLabel(standNumber);
    const std::string& n = newKey;
    const std::string& x = holder.callsignKey;
    if (n == x) {
        lf_logWhenOn(fmt::format("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ", stand, x, n));
        holder.requestRemoval();
        return true;
    }
    if (x == lf_withoutLast(n)) {
        claim = false;
        lf_logWhenOn(fmt::format("{:8}: {:8} ghost {} wants it, but don't do it ... ", stand, x, n));
    } else if (n == lf_withoutLast(x) || (lf_isGhostKey(x) && !lf_isGhostKey(n))) {
        lf_logWhenOn(fmt::format("{:8}: {:8} ghost, replace by {}", stand, x, n));
        holder.requestRemoval();
    } else if (lf_isGhostKey(n)) {
        claim = false;
        lf_logWhenOn(fmt::format("{:8}: {:8} ghost {} wants it, refused ", stand, x, n));
    } else if (holder.sampledAtStand) {
        claim = false;
        lf_logWhenOn(fmt::format("{:8}: {:8} other live {} wants it? {} ", stand, x, n, gf_trafficTimeText()));
    } else {
        lf_logWhenOn(fmt::format("{:8}: {:8} removed because of new {}", stand, x, n));
        holder.requestRemoval();
    }
    return true;
}

// Here the newcomer gives way, the opposite of lf_removeNeighbourColliding, so the holder is
// const. False lets the walk go on: the holder is not parked at this neighbour, has the newcomer's
// own key, or fits beside it.
bool lf_checkNeighbourAtCreation(uint32_t neighbourNumber, const LiveAircraft& newcomer, const Stand& claimed,
                                 bool& claim, const LiveAircraft& holder)
{
    if (!lf_parkedInSimulatorAt(holder, neighbourNumber) || holder.callsignKey == newcomer.callsignKey)
        return false;
    const Stand* neighbour = gf_standByNumber(neighbourNumber);
    if (neighbour == nullptr)
        return false;
    const std::string neighbourLabel = gf_standLabel(neighbourNumber);
    if (lf_wingspansCollide(newcomer.type, holder.type, *neighbour, claimed)) {
        claim = false;
        lf_logWhenOn(fmt::format("{:8}: {:8} at adjacent and colliding, {} blocks live {} parking", neighbourLabel,
                                 holder.callsignKey, claimed.id, newcomer.callsignKey));
        return true;
    }
    lf_logWhenOn(fmt::format("{:8}: {:8} stays, while live {} at adjacent, and possibly colliding {}, is parking, but "
                             "wingspans fit {}",
                             neighbourLabel, holder.callsignKey, newcomer.callsignKey, claimed.id,
                             gf_trafficTimeText()));
    return false;
}

// The pointers lead to the elements of g_liveAircraft themselves, so they must not be kept across
// a change that moves or erases those elements.
std::vector<LiveAircraft*> gf_liveAircraftAtOrBeside(const Stand& stand)
{
    const auto atOrBeside = [&](const LiveAircraft& aircraft) {
        if (aircraft.movementState != MovementState::AtStand)
            return false;
        const uint32_t number = aircraft.standNumber;
        return number == stand.number ||
               std::find(stand.neighbours.begin(), stand.neighbours.end(), number) != stand.neighbours.end();
    };
    std::vector<LiveAircraft*> found;
    for (LiveAircraft& aircraft : g_liveAircraft)
        if (atOrBeside(aircraft))
            found.push_back(&aircraft);
    return found;
}

bool lf_removeLiveAtStand(uint32_t standNumber, LiveAircraft& holder)
{
    if (!lf_parkedInSimulatorAt(holder, standNumber))
        return false;
    lf_logWhenOn(fmt::format("{:8}: {:8} removed {}", gf_standLabel(standNumber), holder.callsignKey,
                             gf_trafficTimeText()));
    holder.requestRemoval();
    return true;
}

void lf_removeNeighbourColliding(uint32_t neighbourNumber, const LiveAircraft& parking, const Stand& chosen,
                                 LiveAircraft& holder)
{
    if (!lf_parkedInSimulatorAt(holder, neighbourNumber))
        return;
    const Stand* neighbour = gf_standByNumber(neighbourNumber);
    if (neighbour == nullptr)
        return;
    const std::string neighbourLabel = gf_standLabel(neighbourNumber);
    if (lf_wingspansCollide(holder.type, parking.type, *neighbour, chosen)) {
        lf_logWhenOn(fmt::format("{:8}: {:8} removed by adjacent parking {} {}", neighbourLabel, holder.callsignKey,
                                 parking.callsignKey, gf_utcClockText()));
        holder.requestRemoval();
        return;
    }
    lf_logWhenOn(fmt::format("{:8}: {:8} stays, while live {} at adjacent, and possibly colliding {}, is parking, but "
                             "wingspans fit",
                             neighbourLabel, holder.callsignKey, parking.callsignKey, chosen.id));
}

void gf_removeGhostOf(const std::string& key)
{
    const std::string ghostKey = key + "_";
    const auto ghost = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& a) {
        // A ghost already in state Removing is passed over, so its key is not recorded again.
        return a.callsignKey == ghostKey && a.objectState != ObjectState::Removing;
    });
    if (ghost == g_liveAircraft.end())
        return;
    if (ghost->movementState == MovementState::AtStand)
        lf_logWhenOn(fmt::format("{:8}: {:8} is a ghost and will be removed, continue with {}",
                                 gf_standLabel(ghost->standNumber), ghost->callsignKey, key));
    else
        lf_logWhenOn(fmt::format("          {:8} is a ghost and will be removed, continue with {}", ghost->callsignKey,
                                 key));
    g_removedGhosts.push_back(ghost->callsignKey);
    ghost->requestRemoval();
}

bool gf_ghostBaseExists(const std::string& key)
{
    // For "ABC1_" this looks for "ABC1". The last character is dropped whatever it is, so the key
    // passed in should be a ghost's.
    const std::string base = lf_withoutLast(key);
    return std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& a) {
        return a.callsignKey == base && a.objectState != ObjectState::Removing;
    });
}

bool gf_isRemovedGhost(const std::string& key)
{
    return std::find(g_removedGhosts.begin(), g_removedGhosts.end(), key) != g_removedGhosts.end();
}

void gf_clearRemovedGhosts()
{
    g_removedGhosts.clear();
}

// Searches around the last sample, then makes room before taking the stand: first the aircraft on
// it, then colliding neighbours, then gf_makePlaceAtStand. No removal is requested until the stand
// has passed lf_mayParkAt, so a false return costs no parked aircraft its place.
bool LiveAircraft::chooseStandForParking(bool landed)
{
    if (samples.empty())
        return false;
    const LatLon probe = samples.back().position;
    // The aircraft stands where it stood at the last search: the answer would be the same.
    if (probe.lat == standSearchPosition.lat && probe.lon == standSearchPosition.lon)
        return false;
    // Stored before the search, so that a search without a result counts too and is not repeated
    // until the position changes. The comparison above is exact: the smallest movement allows a
    // new search.
    standSearchPosition = probe;
    const auto stand =
        gf_findNearestFreeStand(probe, *this, landed ? landedSearchRadiusNm : taxiSearchRadiusNm, landed);
    if (stand == parkAirport.stands.end() || !lf_mayParkAt(*stand))
        return false;
    for (LiveAircraft& holder : g_liveAircraft) {
        if (lf_removeLiveAtStand(stand->number, holder))
            break;
    }
    for (const uint32_t neighbour : stand->neighbours) {
        // There is no break here: each aircraft is tested against each neighbour, whereas on the
        // stand itself the first holder found ends the walk. Removal is requested in mid-walk,
        // which relies on requestRemoval leaving the current element in the list.
        for (LiveAircraft& holder : g_liveAircraft)
            lf_removeNeighbourColliding(neighbour, *this, *stand, holder);
    }
    gf_makePlaceAtStand(*this, *stand);
    standPosition = stand->position;
    standHeading = stand->heading;
    standNumber = stand->number;
    standCargo = stand->cargo;
    // The samples are not empty at this point, so this keeps the first one and drops the rest.
    samples.resize(1);
    setMovementState(MovementState::ToStand);
    driveToStand(stand->position, stand->heading);
    return true;
}

} // namespace apx
