// Collision avoidance: AI aircraft in the way of the user's aircraft, and statically parked
// aircraft in the way of a taxiing live aircraft, are removed.
#include "core/geometry.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace apx {

namespace {

constexpr double feetPerNm = 6076.11549;

// The user position at the last check of the statically parked aircraft.
LatLon lastParkedCheckPosition;

LatLon lf_userPosition()
{
    return {g_userAircraft.latitude, g_userAircraft.longitude};
}

bool lf_samePosition(LatLon a, LatLon b)
{
    return a.lat == b.lat && a.lon == b.lon;
}

// Two aircraft closer than their half wingspans together, with a tenth to spare.
bool lf_wingsTouch(LatLon a, LatLon b, double halfSpanA, double halfSpanB)
{
    return gf_distanceNm(a, b) <= 1.1 * (halfSpanA + halfSpanB);
}

// Feet from the point at distance d (nm) and bearing angle f off a line through the origin.
double lf_lateralFeet(double distanceNm, double angle)
{
    return distanceNm * std::abs(std::sin(gf_wrapAngle(angle))) * feetPerNm;
}

} // namespace

bool gf_avoidCollisionUserAir(LiveAircraft& aircraft)
{
    if (aircraft.objectState != ObjectState::InSimulator)
        return false;
    const LatLon user = lf_userPosition();
    const double d = gf_distanceNm(user, aircraft.position);
    const double bearingToAircraft = gf_initialBearing(user, aircraft.position);
    bool inTheWay = false;
    if (!aircraft.onGround) {
        inTheWay = d <= 4.0 && std::abs(aircraft.altitude - g_userAircraft.altitude) < 1000.0 &&
                   lf_lateralFeet(d, aircraft.heading - bearingToAircraft) <= 700.0;
    } else if (g_userAircraft.altitudeAboveGround < 500.0) {
        // On the runway ahead of or behind the user aircraft, which is about to land or has
        // just taken off.
        inTheWay = d <= 1.0 && lf_lateralFeet(d, bearingToAircraft - g_userAircraft.heading) <= 50.0;
    }
    if (inTheWay)
        aircraft.requestRemoval();
    return inTheWay;
}

void gf_avoidCollisionUserGnd()
{
    const LatLon user = lf_userPosition();
    const double userHalfSpan = gf_userHalfWingspanNm();
    const auto live = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& a) {
        return a.onGround && lf_wingsTouch(user, a.position, userHalfSpan, a.halfSpan) &&
               a.objectState == ObjectState::InSimulator;
    });
    if (live != g_liveAircraft.end()) {
        live->requestRemoval();
        return;
    }
    // Statically parked aircraft do not move: only a user who moved can newly touch one.
    if (lf_samePosition(user, lastParkedCheckPosition))
        return;
    lastParkedCheckPosition = user;
    const auto parked = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const AiAircraft& a) {
        return lf_wingsTouch(user, a.standPosition, userHalfSpan, a.halfSpan) &&
               a.objectState == ObjectState::InSimulator;
    });
    if (parked != g_parkedAircraft.end())
        parked->requestRemoval();
}

bool LiveAircraft::avoidCollisionLiveParkedGnd(AiAircraft& parked)
{
    if (!lf_wingsTouch(position, parked.standPosition, halfSpan, parked.halfSpan) ||
        parked.objectState != ObjectState::InSimulator)
        return false;
    if (LOG.value)
        gf_logLine(fmt::format("{:8}: {:8} removed for collision avoidance with live {}",
                               gf_standLabel(parked.standNumber), parked.callsignKey, callsignKey));
    parked.requestRemoval();
    return true;
}

void gf_avoidCollisionLiveParked()
{
    for (LiveAircraft& live : g_liveAircraft) {
        const bool moving = live.movementState == MovementState::Taxiing || live.movementState == MovementState::ToStand;
        if (!live.onGround || !moving || live.objectState != ObjectState::InSimulator || live.landingRoll ||
            live.takingOff || lf_samePosition(live.position, live.collisionCheckPosition))
            continue;
        live.collisionCheckPosition = live.position;
        for (AiAircraft& parked : g_parkedAircraft) {
            if (live.avoidCollisionLiveParkedGnd(parked))
                break;
        }
    }
}

} // namespace apx
