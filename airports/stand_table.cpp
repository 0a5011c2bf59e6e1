/*
 * Holds the single park airport state and the operations that build, look up and empty its stand
 * table. Stands are appended first, then numbered, and only then linked to their neighbours,
 * because the links are stand numbers. Adding or reordering stands afterwards calls for both steps
 * again.
 */
#include "airports/stand_table.h"

namespace apx {

ParkAirportState parkAirport;

// The radius comes in metres but is kept in nautical miles, so that it compares directly with
// gf_distanceNm: 30 m becomes about 0.0162.
Stand::Stand(std::string standId, std::vector<StandOption> standOptions, LatLon centre, double headingRadians,
             double radiusMetres, bool isCargo, bool isRamp, bool isHeli)
    : options(std::move(standOptions)), id(std::move(standId)), position(centre), heading(headingRadians),
      radius(radiusMetres * nmPerMetre), cargo(isCargo), ramp(isRamp), heli(isHeli)
{
    neighbours.reserve(8);
}

void lf_addManualStand(const std::string& id, const std::vector<StandOption>& options, LatLon position,
                       double heading, double radiusMetres, bool cargo, bool ramp, bool heli)
{
    parkAirport.stands.emplace_back(id, options, position, heading, radiusMetres, cargo, ramp, heli);
}

bool lf_positionIsSet(LatLon position)
{
    // Both coordinates must lie in the small box at 0/0, so a stand on the equator at longitude 30
    // still counts as set.
    const bool nearZeroLat = position.lat >= 0.0 && position.lat <= 0.0009;
    const bool nearZeroLon = position.lon >= 0.0 && position.lon <= 0.05;
    return !(nearZeroLat && nearZeroLon);
}

void lf_numberStands()
{
    uint32_t number = 0;
    for (Stand& stand : parkAirport.stands)
        stand.number = ++number;
}

Stand* gf_standByNumber(uint32_t number)
{
    for (Stand& stand : parkAirport.stands)
        if (stand.number == number)
            return &stand;
    return nullptr;
}

void lf_findNeighbourStands()
{
    std::vector<Stand>& stands = parkAirport.stands;
    for (Stand& a : stands) {
        a.neighbours.clear();
        for (const Stand& b : stands) {
            if (b.number == a.number)
                continue;
            // The factor 1.1 ignores slight overlaps. Two radii of 0.02 sum to 0.04: at distance
            // 0.035 the product is 0.0385 and they are neighbours, at 0.037 it is 0.0407 and they
            // are not.
            if (a.radius + b.radius > 1.1 * gf_distanceNm(a.position, b.position))
                a.neighbours.push_back(b.number);
        }
        a.neighbours.shrink_to_fit();
    }
}

void lf_clearStandTable()
{
    std::lock_guard lock(gf_standTableMutex());
    parkAirport.stands.clear();
}

std::mutex& gf_standTableMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace apx
