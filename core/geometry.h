// Great-circle geometry on one sphere on which a minute of arc is one nautical mile.
#pragma once

namespace apx {

struct LatLon {
    double lat = 0.0; // degrees, north positive
    double lon = 0.0; // degrees, east positive
};

inline constexpr double degToRad = 0.017453292519943295;
inline constexpr double radToDeg = 57.29577951308232;
inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 6.283185307179586;
inline constexpr double twiceRadiusNm = 6875.493541569878;
inline constexpr double inverseRadiusFeet = 4.787404208238998e-8;

double gf_distanceNm(LatLon a, LatLon b);
// Radians in [0, 2pi).
double gf_initialBearing(LatLon from, LatLon to);
// Bearing in radians, distance in feet; longitude of the result in [-180, 180].
LatLon gf_destinationPoint(LatLon start, double bearing, double distanceFeet);
// The signed turn from a to b in radians; positive turns right.
double gf_angleDifference(double a, double b);

} // namespace apx
