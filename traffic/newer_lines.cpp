/*
 * Merges a newer traffic line into a live aircraft that the program already tracks. takeLine first
 * decides by object and movement state whether the line may change anything, lets updateRoute
 * merge origin and destination, and then compares the callsign key. If the route or key has
 * changed and GUID_CHANGES is on, liveryChange prepares the samples and state for the swap, and
 * the simulator object is queued for removal. An empty newer value counts as no news, so a sparse
 * line does not wipe what is known.
 */
#include "airports/stand_table.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_line_queue.h"
#include "traffic/live_stands.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

namespace apx {

namespace {

constexpr double degreesPerRadian = 57.29577951308232;

// A non-empty newer value that differs from the aircraft's replaces it.
void lf_takeIfNew(std::string& mine, const std::string& newer)
{
    if (!newer.empty() && newer != mine)
        mine = newer;
}

// An empty value of the aircraft takes the newer one (false); otherwise notes a difference.
bool lf_keepOrNote(std::string& mine, const std::string& newer, bool& differs)
{
    if (newer.empty())
        return true;
    if (mine.empty()) {
        mine = newer;
        return false;
    }
    differs = newer != mine;
    return true;
}

} // namespace

void LiveAircraft::takeRouteIfNew(const Aircraft& other)
{
    lf_takeIfNew(destination, other.destination);
    lf_takeIfNew(origin, other.origin);
}

bool LiveAircraft::updateRoute(const Aircraft& other)
{
    bool unchanged = true;
    bool destinationDiffers = false;
    bool originDiffers = false;
    // The call stands left of && so that both ends are merged; with unchanged first, a filled
    // destination would skip the origin.
    unchanged = lf_keepOrNote(destination, other.destination, destinationDiffers) && unchanged;
    unchanged = lf_keepOrNote(origin, other.origin, originDiffers) && unchanged;
    // One differing end alone is not taken: with AMS to LHR held, a line saying AMS to CDG changes
    // nothing, while FRA to CDG goes on to the checks below. An end that was empty and has just
    // been filled does not count as differing.
    if (!originDiffers || !destinationDiffers)
        return unchanged;
    // Back to the park airport it departed from: the same aircraft's return leg.
    if (origin == parkAirport.airport.iata && other.destination == origin)
        return unchanged;
    origin = other.origin;
    destination = other.destination;
    if (onGround && movementState != MovementState::ToStand && movementState != MovementState::AtStand) {
        setMovementState(MovementState::Taxiing);
        targetHeading = heading;
    }
    return false;
}

// The result is false when a livery change was started or the new key is a ghost whose base
// exists. True can also follow a merge, for example with GUID_CHANGES off.
bool LiveAircraft::takeLine(const Aircraft& other)
{
    if (takingOff || approach)
        return true;
    if (objectState == ObjectState::None) {
        takeRouteIfNew(other);
        if (registration.empty())
            registration = other.registration;
        if (callsignKey.empty())
            callsignKey = other.callsignKey;
        return true;
    }
    if (objectState != ObjectState::InSimulator || movementState == MovementState::PushingBack ||
        movementState == MovementState::PushedBack)
        return true;
    const bool unchanged = updateRoute(other);
    const std::string& key = other.callsignKey;
    // A key equal to the registration is not taken as a new callsign.
    if (!key.empty() && key != callsignKey && key != registration) {
        callsignKey = key;
        callsign = key;
        secondCallsign.clear();
        if (!key.ends_with('_'))
            gf_removeGhostOf(key);
        else if (gf_ghostBaseExists(key))
            return false;
    } else if (unchanged) {
        return true;
    }
    if (!GUID_CHANGES.value)
        return true;
    if (LOG.value)
        gf_logLine(fmt::format("          {}", nameRegRouteTypeText()));
    liveryChange();
    keptHeading = heading;
    g_removalQueue.push_back(objectId);
    return false;
}

// Needs at least one sample. A copy of the front sample goes before it, due at the next tick: at
// tick 500 it gets playTick 501. At a stand both are stationary and the samples behind them are
// dropped; elsewhere the copy carries the present position, bank and altitude.
void LiveAircraft::liveryChange()
{
    PositionSample copy = samples.front();
    PositionSample& first = samples.front();
    if (movementState == MovementState::AtStand) {
        if (samples.size() > 1) {
            gf_logLine(fmt::format("{:8}: {} {} livery change stream.size: {} !", gf_standLabel(standNumber),
                                   callsignKey, gf_utcClockText(), samples.size()));
            samples.resize(1);
        }
        first.stationary = true;
        copy.stationary = true;
        // Radians become degrees: a heading of 1.5708 gives a track of about 90.
        first.track = heading * degreesPerRadian;
    } else {
        copy.position = position;
        copy.roll = bank;
        copy.altitude = altitude;
        // The comparison is exact: the old front sample is stationary only if the aircraft is
        // already at its position.
        first.stationary = first.position.lat == position.lat && first.position.lon == position.lon;
    }
    copy.playTick = g_trafficTickCounter + 1;
    samples.push_front(copy);
    objectState = ObjectState::LiveryChange;
}

} // namespace apx
