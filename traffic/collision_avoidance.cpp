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
#include <optional>
#include <vector>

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

// On the sphere no two points are nearer than a nautical mile per minute of latitude between
// them: aircraft farther apart than this in latitude cannot touch wings. The margin covers rounding.
double lf_latitudeReachDegrees(double halfSpanA, double halfSpanB)
{
    return 1.1 * (halfSpanA + halfSpanB) / 60.0 * (1.0 + 1e-6);
}

bool lf_onTheSphere(double lat)
{
    return std::abs(lat) <= 90.0;
}

bool lf_touchesParked(const LiveAircraft& live, const AiAircraft& parked)
{
    return parked.objectState == ObjectState::InSimulator &&
           lf_wingsTouch(live.position, parked.standPosition, live.halfSpan, parked.halfSpan);
}

// The statically parked aircraft in the simulator in order of latitude, so that a moving live
// aircraft is checked only against those within wing reach in latitude.
class ParkedByLatitude {
public:
    ParkedByLatitude()
    {
        for (size_t i = 0; i < g_parkedAircraft.size(); ++i) {
            const AiAircraft& parked = g_parkedAircraft[i];
            if (parked.objectState != ObjectState::InSimulator)
                continue;
            allOnTheSphere_ = allOnTheSphere_ && lf_onTheSphere(parked.standPosition.lat);
            entries_.push_back({parked.standPosition.lat, i});
            widestHalfSpan_ = std::max(widestHalfSpan_, parked.halfSpan);
        }
        if (allOnTheSphere_)
            std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.lat < b.lat; });
    }

    // The first parked aircraft of the list that the live one touches; null when none.
    AiAircraft* firstTouched(const LiveAircraft& live) const
    {
        if (!allOnTheSphere_ || !lf_onTheSphere(live.position.lat)) {
            const auto parked = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                                             [&](const AiAircraft& p) { return lf_touchesParked(live, p); });
            return parked == g_parkedAircraft.end() ? nullptr : &*parked;
        }
        const double reach = lf_latitudeReachDegrees(live.halfSpan, widestHalfSpan_);
        auto entry = std::lower_bound(entries_.begin(), entries_.end(), live.position.lat - reach,
                                      [](const Entry& e, double lat) { return e.lat < lat; });
        size_t firstIndex = g_parkedAircraft.size();
        for (; entry != entries_.end() && entry->lat <= live.position.lat + reach; ++entry) {
            if (entry->index < firstIndex && lf_touchesParked(live, g_parkedAircraft[entry->index]))
                firstIndex = entry->index;
        }
        return firstIndex == g_parkedAircraft.size() ? nullptr : &g_parkedAircraft[firstIndex];
    }

private:
    struct Entry {
        double lat;
        size_t index;
    };
    std::vector<Entry> entries_;
    double widestHalfSpan_ = 0.0;
    // Latitudes within [-90, 90] (none is NaN), which the latitude bound needs.
    bool allOnTheSphere_ = true;
};

bool lf_checksParkedOnTheWay(const LiveAircraft& live)
{
    const bool moving = live.movementState == MovementState::Taxiing || live.movementState == MovementState::ToStand;
    return live.onGround && moving && live.objectState == ObjectState::InSimulator && !live.landingRoll &&
           !live.takingOff && !lf_samePosition(live.position, live.collisionCheckPosition);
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
        return a.onGround && a.objectState == ObjectState::InSimulator &&
               lf_wingsTouch(user, a.position, userHalfSpan, a.halfSpan);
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
        return a.objectState == ObjectState::InSimulator &&
               lf_wingsTouch(user, a.standPosition, userHalfSpan, a.halfSpan);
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
    std::optional<ParkedByLatitude> parkedByLatitude;
    for (LiveAircraft& live : g_liveAircraft) {
        if (!lf_checksParkedOnTheWay(live))
            continue;
        live.collisionCheckPosition = live.position;
        if (!parkedByLatitude)
            parkedByLatitude.emplace();
        if (AiAircraft* parked = parkedByLatitude->firstTouched(live))
            live.avoidCollisionLiveParkedGnd(*parked);
    }
}

} // namespace apx
