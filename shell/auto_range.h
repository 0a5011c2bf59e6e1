// The auto range: the injection range chosen from the user aircraft's state, on the ground, by
// its height and by its distance to the nearest park airport.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>

namespace apx {

// AUTO_RANGE is on and the range is 10 nm (the range on the ground); read by the traffic code.
extern std::atomic<bool> g_tenMileRange;

struct AutoRangeInput {
    bool onGround = false;
    double altitudeFeet = 0.0;
    // Distance to the first park airport; none while the park-airport list is empty.
    std::optional<double> parkAirportDistanceNm;
    int32_t aboveHeightFeet = 40000;
    int32_t airportHeightFeet = 18000;
};

// The range in nautical miles: 10 on the ground, 100 above the auto-range height, by the
// distance to the park airport at or below the airport height, else 40.
int32_t lf_autoRangeTarget(const AutoRangeInput& input);

// Sets LATERAL_RANGE (shown when it changed, not saved), the working range and g_tenMileRange
// from the present user aircraft data.
void gf_setAutoRange();

} // namespace apx
