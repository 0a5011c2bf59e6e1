// Ground movement on curves: the quadratic Bezier path an aircraft taxis along between two
// samples, in a flat local frame whose origin is the aircraft's position when it was built.
#pragma once
#include "core/geometry.h"

#include <cmath>
#include <limits>

namespace apx {

inline constexpr double metresPerDegreeLatitude = 111132.95;

struct GroundCurve {
    double originLat = 0.0; // degrees, the start point
    double originLon = 0.0;
    double t0 = 0.0;
    double endNorth = 0.0; // metres from the origin
    double endEast = 0.0;
    double t1 = 0.0;
    double controlEast = std::numeric_limits<double>::quiet_NaN(); // metres
    double controlNorth = std::numeric_limits<double>::quiet_NaN();

    bool active() const { return !std::isnan(controlEast) && !std::isnan(controlNorth); }
    void clear();
    // The curve from origin through control to end, t from 0 to 1.
    void build(LatLon origin, LatLon control, LatLon end);
    // Point and direction of travel (radians, clockwise from north, in [0, 2pi)) at t; false
    // without a curve or outside t0..t1.
    bool pointAt(double t, LatLon& position, double& direction) const;
};

// Offset of a position from an origin in metres (north, east) in the flat frame.
struct LocalOffset {
    double north = 0.0;
    double east = 0.0;
};
LocalOffset gf_localOffset(LatLon origin, LatLon position);

} // namespace apx
