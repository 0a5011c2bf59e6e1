/*
 * Picks a range from the aircraft's state and applies it. gf_setAutoRange gathers the shared
 * aircraft data and settings into an AutoRangeInput, lf_autoRangeTarget decides from that input
 * alone, and the result goes to the range setting and the flag for the traffic code.
 */
#include "shell/auto_range.h"

#include "airports/parking_services.h"
#include "core/geometry.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_file.h"
#include "traffic/traffic_services.h"

#include <cmath>

namespace apx {

std::atomic<bool> g_tenMileRange{false};

namespace {
// Without a park airport the distance counts as this far.
constexpr double noParkAirportNm = 10000.0;
} // namespace

int32_t lf_autoRangeTarget(const AutoRangeInput& input)
{
    if (input.onGround)
        return 10;
    if (input.altitudeFeet > input.aboveHeightFeet)
        return 100;
    if (input.altitudeFeet > input.airportHeightFeet)
        return 40;
    const double distance = input.parkAirportDistanceNm.value_or(noParkAirportNm);
    if (distance <= 7.0)
        return 10;
    // Rounds and adds 3, which joins the fixed ranges at both ends: 7.2 gives 10, 12.4 gives 15
    // and 36.9 gives 40.
    if (distance < 37.0)
        return static_cast<int32_t>(std::round(distance)) + 3;
    return 40;
}

void gf_setAutoRange()
{
    AutoRangeInput input;
    input.onGround = g_userOnGround;
    input.altitudeFeet = g_userAircraft.altitude;
    if (const std::optional<LatLon> airport = gf_firstParkAirportPosition())
        input.parkAirportDistanceNm = gf_distanceNm({g_userAircraft.latitude, g_userAircraft.longitude}, *airport);
    input.aboveHeightFeet = AUTO_RANGE_ABOVE_HEIGHT.value;
    input.airportHeightFeet = AIRPORT_HEIGHT.value;

    // Taken before the range is set, so the display is refreshed only on a real change.
    const int32_t shown = LATERAL_RANGE.value;
    gf_setLateralRange(lf_autoRangeTarget(input));
    if (LATERAL_RANGE.value != shown)
        LATERAL_RANGE.showValue();
    g_tenMileRange = AUTO_RANGE.value && lateralRangeNm == 10.0;
}

} // namespace apx
