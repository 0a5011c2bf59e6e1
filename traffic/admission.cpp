/*
 * Decides when a buffered live aircraft may enter the simulator and in what state. admit() runs a
 * chain of checks that either leaves the aircraft waiting, discards its oldest sample so that a
 * later call tries the next one, marks it for removal from the buffer, or hands it to place().
 * There a new aircraft gets a livery and a state of airborne, taxiing or parked, and its first
 * sample becomes the initial position before its id is queued for creation. Parking also clears
 * the stand and its neighbours of parked traffic, so the shared lists of parked aircraft and
 * stands change along the way.
 */
#include "traffic/admission.h"

#include "airports/stand_learning.h"
#include "airports/stand_table.h"
#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "traffic/queued_creates.h"
#include "traffic/sim_commands.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace apx {

namespace {

constexpr double feetPerNm = 6076.11549;
// These limits are nautical miles, as gf_distanceNm returns: 500 metres is about 0.27.
constexpr double metres500Nm = 500.0 / 1852.0;
constexpr double metres150Nm = 0.08099352051835854;
constexpr double metres55Nm = 0.029697624190064796;
constexpr double metres35Nm = 0.018898488120950324;
constexpr double parkAirportReachNm = 5.0;
constexpr size_t maxWaitingLiveCreates = 10;

LatLon lf_userPosition() { return {g_userAircraft.latitude, g_userAircraft.longitude}; }

bool lf_endsInGhostMark(const std::string& key) { return !key.empty() && key.back() == '_'; }

// A buffer that spans a take-off or landing gives no single state to create the aircraft in, so
// admit() waits until the samples agree.
bool lf_samplesMixed(const std::deque<PositionSample>& samples)
{
    const bool anyAirborne = std::any_of(samples.begin(), samples.end(), [](const auto& s) { return s.airborne; });
    const bool anyOnGround = std::any_of(samples.begin(), samples.end(), [](const auto& s) { return !s.airborne; });
    return anyAirborne && anyOnGround;
}

// Feet between a point d nautical miles away and a line through the observer at the angle.
double lf_sideOffsetFeet(double distanceNm, double angle) { return distanceNm * feetPerNm * std::abs(std::sin(angle)); }

// True when the aircraft must wait to keep clear of the user aircraft.
bool lf_mustWaitForUser(LiveAircraft& aircraft)
{
    const PositionSample& first = aircraft.samples.front();
    const LatLon user = lf_userPosition();
    const double distance = gf_distanceNm(user, first.position);
    if (!g_userOnGround) {
        if (!COLLISION_USER_AIR.value)
            return false;
        bool near = false;
        if (first.airborne) {
            near = aircraft.nearUserAirborne();
        } else {
            // Once held back, an aircraft on the ground stays held for as long as the user is
            // airborne, even if the distance grows.
            if (aircraft.deferredNearUser)
                return true;
            const double side = gf_wrapAngle(gf_initialBearing(user, first.position) - g_userAircraft.heading);
            // Waits near the user's extended heading line while the user is low: at 1 nautical
            // mile, 2 degrees off the nose is about 212 feet aside and waits, 10 degrees is about
            // 1055 feet and does not.
            near = distance <= 1.5 && g_userAircraft.altitudeAboveGround < 1000.0 &&
                   lf_sideOffsetFeet(distance, side) <= 500.0;
        }
        if (near)
            aircraft.deferredNearUser = true;
        return near;
    }
    // An aircraft held back during the user's flight meets stricter rules after the landing: it
    // waits until the user has slowed to 8 knots and, if itself on the ground, until it is slow
    // too and at least 500 metres away. Others only have to keep the 150 metres below.
    if (aircraft.deferredNearUser) {
        if (g_userAircraft.groundVelocity > 8.0)
            return true;
        if (!first.airborne && (first.groundSpeed > 8.0 || distance < metres500Nm))
            return true;
    }
    return !first.airborne && COLLISION_USER_GND.value && distance < metres150Nm;
}

int64_t lf_liveCountTowardsLimit()
{
    const auto inSimulator = std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(), [](const LiveAircraft& a) {
        return a.objectState == ObjectState::InSimulator;
    });
    // Aircraft still waiting for creation count as well; otherwise a burst of admissions would
    // overshoot the limit before the first of them appears.
    return inSimulator + static_cast<int64_t>(g_idsToCreate.size() + g_liveCreateQueue.size());
}

// The reference database's airline, type and cargo flag for a known registration.
void lf_takeIdentityOfRegistration(Aircraft& aircraft)
{
    if (aircraft.registration.empty())
        return;
    const std::optional<DbaseRegistration> entry = gf_firstKnownSpelling(aircraft.registration);
    if (!entry)
        return;
    // The operator's code is preferred and the entry's airline is used only when there is none.
    aircraft.airline = entry->operatorCode.empty() ? entry->airline : entry->operatorCode;
    aircraft.type = entry->type;
    aircraft.cargo = entry->cargo;
    if (!aircraft.hasValidCallsign())
        aircraft.callsignKey = aircraft.registration;
}

double lf_initialPitch(const PositionSample& first)
{
    if (!first.airborne)
        return 0.6 * degToRad;
    const double climb = first.verticalSpeed >= 0.0 ? std::min(first.verticalSpeed, 2400.0)
                                                    : std::max(first.verticalSpeed, -3000.0) * 0.5;
    // A climb makes the value more negative and a descent raises it, at half weight: 1200 feet a
    // minute up gives -7.4 degrees, 1200 down gives -0.8. The clamps keep the result between -11.8
    // and 2.5 degrees.
    return -3.0 * degToRad - climb / 600.0 * 2.2 * degToRad;
}

// The walk over the parked aircraft of one neighbour stand: the first one too close is removed.
void lf_clearNeighbourStand(const LiveAircraft& aircraft, const Stand& stand, const Stand& neighbour)
{
    const double distance = gf_distanceNm(neighbour.position, stand.position);
    for (AiAircraft& parked : g_parkedAircraft) {
        if (parked.objectState != ObjectState::InSimulator || parked.standNumber != neighbour.number)
            continue;
        // Both aircraft fit when their half wingspans together do not exceed the distance between
        // the stands.
        if (gf_halfWingspanNm(aircraft.type) + gf_halfWingspanNm(parked.type) <= distance)
            continue;
        if (LOG.value)
            gf_logLine(fmt::format("{:8}: {:8} removed by adjacent parking {} at {}", neighbour.id, parked.callsignKey,
                                   aircraft.callsignKey, stand.number));
        parked.requestRemoval();
        return;
    }
}

std::string lf_makesPlaceText(const AiAircraft& parked, const LiveAircraft& aircraft, const Stand& stand)
{
    const bool sameAircraft = parked.callsign == aircraft.callsignKey || parked.registration == aircraft.registration;
    return fmt::format("{:8}: {:8} {} makes place for{} {} {} {}", gf_standLabel(stand.number), parked.callsignKey,
                       parked.registration, sameAircraft ? " the same live version" : "", aircraft.callsignKey,
                       aircraft.registration, gf_trafficTimeText());
}

// Turns the live aircraft into one standing exactly on the stand. The place is cleared first, and
// the stand fields must be set before markCargoStand(), which reads them.
void lf_parkAtStand(LiveAircraft& aircraft, const AdmissionContext& context, Stand& stand)
{
    gf_makePlaceAtStand(aircraft, stand);
    aircraft.standPosition = stand.position;
    aircraft.standHeading = stand.heading;
    aircraft.standNumber = stand.number;
    aircraft.standCargo = stand.cargo;
    aircraft.setMovementState(MovementState::AtStand);
    stand.occupied = true;
    aircraft.parkedClock = context.steadyClock;
    aircraft.lastStandDistance = 0.0;
    aircraft.standLeaveCount = 0;
    aircraft.markCargoStand();
    // Only the first sample survives and is rewritten to the stand, so code that runs afterwards
    // must not expect samples[1].
    aircraft.samples.resize(1);
    PositionSample& first = aircraft.samples.front();
    first.stationary = true;
    first.groundSpeed = 0.0;
    first.position = stand.position;
    // Tracks are kept in degrees, stand headings in radians.
    first.track = stand.heading * radToDeg;
    if (context.services.addRealOption(stand.number, aircraft, false, context.weekTime, false))
        context.services.setSoftLearnSlot(aircraft.hexId, static_cast<int32_t>(weekSlot(context.weekTime)));
    context.services.checkMaxPark(1);
}

// Neither the reserved stand, nor the user's, nor one that the live aircraft refuse.
bool lf_mayTakeStand(LiveAircraft& aircraft, const AdmissionContext& context, const Stand& stand)
{
    const std::string& reserved = parkAirport.reservedStand;
    if ((!reserved.empty() && stand.id == reserved) || stand.id == context.services.userStand(lf_userPosition()))
        return false;
    const std::vector<LiveAircraft*> others = context.services.liveAircraftAtOrBeside(stand);
    bool claim = true;
    for (LiveAircraft* other : others)
        if (context.services.checkStandClaim(claim, stand.number, aircraft.callsignKey, *other))
            break;
    // The neighbours are examined only while the claim to the stand itself holds, and the walk
    // ends at the first one that defeats it.
    for (auto neighbour = stand.neighbours.begin(); claim && neighbour != stand.neighbours.end(); ++neighbour)
        for (LiveAircraft* other : others)
            if (context.services.checkNeighbourAtCreation(*neighbour, aircraft, stand, claim, *other))
                break;
    return claim;
}

// Taxiing, or parked at a free stand of the park airport; false when the aircraft was held back
// or dropped.
bool lf_placeOnGround(LiveAircraft& aircraft, const AdmissionContext& context)
{
    auto& samples = aircraft.samples;
    const PositionSample& first = samples.front();
    const bool nearParkAirport = !parkAirport.stands.empty() && !parkAirport.airport.icao.empty() &&
                                 gf_distanceNm(first.position, parkAirport.airport.position()) <= parkAirportReachNm;
    // The probe is the point to search a stand from: the first position if the aircraft stands, or
    // the last known one if it is slow and moves no more than 35 metres in all, as when rolling
    // its final metres. Without a probe it is taxiing.
    std::optional<LatLon> probe;
    if (nearParkAirport && first.stationary)
        probe = first.position;
    else if (nearParkAirport && samples[1].groundSpeed <= 5.0 &&
             gf_distanceNm(samples.back().position, first.position) <= metres35Nm)
        probe = samples.back().position;
    Stand* stand =
        probe ? context.services.findNearestFreeStand(*probe, aircraft, metres55Nm, first.stationary) : nullptr;
    if (stand == nullptr) {
        // The aircraft is coming to rest but no free stand was found, so the oldest sample goes
        // and a later call tries again.
        if (probe && samples[1].stationary) {
            samples.pop_front();
            return false;
        }
        aircraft.setMovementState(MovementState::Taxiing);
        return true;
    }
    if (!lf_mayTakeStand(aircraft, context, *stand)) {
        // A stand that may not be taken ends the admission; no second stand is searched.
        aircraft.removeFromBuffer = true;
        return false;
    }
    lf_parkAtStand(aircraft, context, *stand);
    return true;
}

} // namespace

// The order of the checks matters: later ones rely on there being at least two samples, and the
// identity lookup must precede the callsign test because it can supply the missing key. Each
// hold-back returns at once, as it destroys the sample that first refers to.
void LiveAircraft::admit(const AdmissionContext& context)
{
    const auto drop = [this] { removeFromBuffer = true; };
    const auto holdBack = [this] { samples.pop_front(); };

    if (samples.empty())
        return drop();
    const PositionSample& first = samples.front();
    // Aircraft moving on the ground are taken up earlier: with a play tick of 5000 they are
    // considered from tick 4700, others from 4900.
    const int64_t leadTicks = !first.airborne && first.groundSpeed != 0.0 ? 300 : 100;
    if (context.tick < int64_t{first.playTick} - leadTicks)
        return;
    if (samples.size() == 1)
        return drop();
    if (lf_endsInGhostMark(callsignKey) && context.services.isRemovedGhost(callsignKey))
        return drop();
    if (lf_samplesMixed(samples))
        return holdBack();
    if (lf_mustWaitForUser(*this))
        return holdBack();
    // Only new aircraft wait for the queue to drain, once it holds 11 or more.
    if (g_liveCreateQueue.size() > maxWaitingLiveCreates && movementState == MovementState::New)
        return holdBack();
    // The default value means no limit. The conditions run left to right, so removeFarthestLive()
    // is called only once the limit is reached.
    if (MAX_LIVE.value != MAX_LIVE.defaultValue && lf_liveCountTowardsLimit() >= MAX_LIVE.value &&
        context.services.removeFarthestLive(gf_distanceNm(lf_userPosition(), samples.front().position)))
        return drop();
    if (const std::string blocked = BLOCK_CALLSIGN.getValue(); !blocked.empty() && blocked == callsignKey)
        return drop();
    lf_takeIdentityOfRegistration(*this);
    if (!hasValidCallsign())
        return drop();
    // "PVT" is the fallback when neither the data nor the callsign gives an airline.
    if (airline.empty() && !airlineFromIcaoCallsign())
        airline = "PVT";
    // place() fills this set when no livery matches, so the same combination is not matched again
    // and again.
    if (unmatchedAircraft.contains(noLiveryText()))
        return drop();
    if (lf_endsInGhostMark(callsignKey) && context.services.ghostBaseExists(callsignKey))
        return drop();
    place(context);
}

bool LiveAircraft::nearUserAirborne() const
{
    const PositionSample& first = samples.front();
    const LatLon user = lf_userPosition();
    const double distance = gf_distanceNm(user, first.position);
    if (distance > 6.0 || std::abs(first.altitude - g_userAircraft.altitude) >= 3000.0)
        return false;
    // The direction the aircraft flies in: its reported track.
    const double angle = first.track * degToRad - gf_initialBearing(user, first.position);
    // Measures how far the aircraft's track line passes from the user: at 3 nautical miles, an
    // angle of 10 degrees gives about 3165 feet and counts as near, 20 degrees about 6234 feet and
    // does not.
    return lf_sideOffsetFeet(distance, angle) <= 4000.0;
}

void LiveAircraft::place(const AdmissionContext& context)
{
    // The second sample decides whether the first counts as standing, and leftover speeds of
    // standing samples are set to zero. This comes before the stand search, which depends on these
    // values.
    if (samples[1].stationary) {
        samples[0].stationary = true;
        samples[0].groundSpeed = 0.0;
        samples[1].groundSpeed = 0.0;
        if (samples.size() > 2 && samples[2].stationary)
            samples[2].groundSpeed = 0.0;
    } else {
        samples[0].stationary = false;
    }

    if (movementState == MovementState::New) {
        if (!findLivery([&](Aircraft& aircraft) { context.services.matchLiveLivery(aircraft); })) {
            unmatchedAircraft.insert(noLiveryText());
            removeFromBuffer = true;
            return;
        }
        if (samples.front().airborne) {
            // On false the helper has already discarded the sample or marked the aircraft for
            // removal, so nothing is left to do.
            setMovementState(MovementState::Airborne);
        } else if (!lf_placeOnGround(*this, context)) {
            return;
        }
    }

    gf_addTwinCheck(hexId);
    const PositionSample& first = samples.front();
    position = first.position;
    pitch = lf_initialPitch(first);
    bank = first.roll.value_or(0.0);
    altitude = first.altitude;
    // From feet per minute to feet per second: 1200 becomes 20.
    blockVerticalSpeed = first.verticalSpeed / 60.0;
    blockAirspeed = first.trueAirspeed;
    // A kept heading wins, then the stand's, then the direction to the next sample if the aircraft
    // moves, and last the reported track. The size test is needed because parking leaves a single
    // sample.
    if (keptHeading)
        heading = *keptHeading;
    else if (movementState == MovementState::AtStand)
        heading = standHeading;
    else if (samples.size() > 1 && !samples[1].stationary)
        heading = gf_initialBearing(first.position, samples[1].position);
    else
        heading = first.track * degToRad;
    heading = gf_keepHeading(heading);
    headingRate = 0.0;
    objectState = ObjectState::CreateRequested;
    deferredNearUser = false;
    g_idsToCreate.push_back(hexId);
    // The real aircraft replaces its ghost; a ghost must not remove itself.
    if (!lf_endsInGhostMark(callsignKey))
        context.services.removeGhostOf(callsignKey);
}

void LiveAircraft::markCargoStand()
{
    // Acts only for a cargo aircraft on a stand not yet marked for cargo, so the change is counted
    // and logged once per stand.
    if (!cargo || standCargo)
        return;
    Stand* stand = gf_standByNumber(standNumber);
    if (!stand)
        return;
    stand->cargo = true;
    stand->cargoChanged = true;
    gf_countStandUpdate();
    gf_logWarning(fmt::format("{} stand: {}, cargo attribute set to true, {} parked here", parkAirport.airport.icao,
                              stand->id, nameRegRouteTypeText()));
}

void gf_makePlaceAtStand(const LiveAircraft& aircraft, const Stand& stand)
{
    const auto parked = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                                     [&](const AiAircraft& p) { return p.standNumber == stand.number; });
    if (parked != g_parkedAircraft.end()) {
        if (parked->objectState == ObjectState::InSimulator) {
            if (LOG.value)
                gf_logLine(lf_makesPlaceText(*parked, aircraft, stand));
            parked->requestRemoval();
        } else if (parked->objectState == ObjectState::CreateRequested) {
            const std::string line = LOG.value ? "queued " + lf_makesPlaceText(*parked, aircraft, stand) : "";
            // A creation still in the queue is cancelled; one that can no longer be cancelled is
            // marked to be removed as soon as it exists.
            if (!gf_cancelQueuedStaticCreate(parked->callsignKey))
                parked->removeWhenCreated = true;
            else if (LOG.value)
                gf_logLine(line);
            // This may remove the entry that parked points to, so parked must not be used after
            // it.
            gf_eraseCancelledParked();
        }
    }
    for (const uint32_t number : stand.neighbours)
        if (const Stand* neighbour = gf_standByNumber(number))
            lf_clearNeighbourStand(aircraft, stand, *neighbour);
}

void gf_addTwinCheck(uint32_t hexId) { g_parkedTwinChecks.push_back(hexId); }

std::vector<LiveAircraft*> AdmissionServices::liveAircraftAtOrBeside(const Stand&)
{
    // The stand is not looked at: all live aircraft are returned, and the checks of the caller do
    // the selection. The pointers lead into g_liveAircraft and should not be kept.
    std::vector<LiveAircraft*> all;
    all.reserve(g_liveAircraft.size());
    for (LiveAircraft& aircraft : g_liveAircraft)
        all.push_back(&aircraft);
    return all;
}

} // namespace apx
