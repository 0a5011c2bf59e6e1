/*
 * Computes distances, bearings, end points and turns on a sphere. Positions come and go in
 * degrees, while bearings and turns are in radians, so a computed bearing can be passed straight
 * to gf_destinationPoint. The functions keep no state.
 */
#include "core/geometry.h"

#include <cmath>

namespace apx {

namespace {
double squaredSine(double x)
{
    const double s = std::sin(x);
    return s * s;
}
} // namespace

double gf_distanceNm(LatLon a, LatLon b)
{
    const double phi1 = a.lat * degToRad, phi2 = b.lat * degToRad;
    // Haversine form, which stays accurate for close points. For one degree of latitude, asin
    // gives half a degree, 0.0087266, and times 6875.49 that is 60 miles.
    const double h = squaredSine((phi1 - phi2) / 2) +
                     std::cos(phi1) * std::cos(phi2) * squaredSine((a.lon - b.lon) * degToRad / 2);
    return twiceRadiusNm * std::asin(std::sqrt(h));
}

double gf_initialBearing(LatLon from, LatLon to)
{
    const double phi1 = from.lat * degToRad, phi2 = to.lat * degToRad;
    const double dLambda = (to.lon - from.lon) * degToRad;
    double theta = std::atan2(std::sin(dLambda) * std::cos(phi2),
                              std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    if (theta < 0)
        theta += twoPi;
    return theta;
}

LatLon gf_destinationPoint(LatLon start, double bearing, double distanceFeet)
{
    const double phi1 = start.lat * degToRad, lambda1 = start.lon * degToRad;
    const double delta = distanceFeet * inverseRadiusFeet;
    const double phi2 = std::asin(std::cos(bearing) * std::cos(phi1) * std::sin(delta) + std::sin(phi1) * std::cos(delta));
    const double change = std::atan2(std::sin(bearing) * std::sin(delta) * std::cos(phi1),
                                     std::cos(delta) - std::sin(phi2) * std::sin(phi1));
    // fmod keeps the sign of its argument, hence the correction below: 170 degrees plus a change
    // of 20 gives 180 - (-10) = 190, then -170.
    double lambda2 = pi - std::fmod(-lambda1 - change + pi, twoPi);
    if (lambda2 < -pi)
        lambda2 += twoPi;
    else if (lambda2 > pi)
        lambda2 -= twoPi;
    return {phi2 * radToDeg, lambda2 * radToDeg};
}

// Takes off one turn at most, so both angles should come from the same full circle. From 350 to 10
// degrees the call is swapped: 340 becomes -20, negated to 20.
double gf_angleDifference(double a, double b)
{
    if (a < b) {
        const double d = b - a;
        return d > pi ? d - twoPi : d;
    }
    if (a > b)
        return -gf_angleDifference(b, a);
    return 0.0;
}

} // namespace apx
