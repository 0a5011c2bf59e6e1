/*
 * Brings the fields of a position block or a start position into range one at a time and returns
 * the result as a new value. The block's pitch, bank and heading are in radians and wrap at pi,
 * the start position's are in degrees and wrap at 180. Latitude and longitude are in degrees in
 * both.
 */
#include "traffic/simulator_ranges.h"

#include "core/geometry.h"
#include "traffic/live_aircraft.h"

#include <algorithm>
#include <cmath>

namespace apx {

namespace {

constexpr double halfTurnDegrees = 180.0;

double clamped(double value, double low, double high)
{
    // The test for NaN comes first because std::clamp would hand a NaN back unchanged. An infinity
    // needs no test, as it ends at a bound.
    return std::isnan(value) ? 0.0 : std::clamp(value, low, high);
}

// A heading in [0, full turn].
double heading(double value, double halfTurn)
{
    // A full turn counts as in range, so 360 degrees stays 360 and is not turned into 0.
    if (0.0 <= value && value <= 2.0 * halfTurn)
        return value;
    const double angle = gf_wrapAngle(value, halfTurn);
    // A negative wrapped angle is moved up by one turn: -90 becomes 270.
    return angle < 0.0 ? angle + 2.0 * halfTurn : angle;
}

double latitude(double degrees)
{
    return clamped(degrees, -90.0, 90.0);
}

double altitude(double feet)
{
    return clamped(feet, lowestSentAltitudeFeet, highestSentAltitudeFeet);
}

} // namespace

AiPositionBlock gf_withinSimulatorRanges(const AiPositionBlock& block)
{
    AiPositionBlock sent;
    sent.latitude = latitude(block.latitude);
    sent.longitude = gf_wrapAngle(block.longitude, halfTurnDegrees);
    sent.pitch = gf_wrapAngle(block.pitch, pi);
    sent.bank = gf_wrapAngle(block.bank, pi);
    sent.heading = heading(block.heading, pi);
    sent.altitude = altitude(block.altitude);
    sent.verticalSpeed = clamped(block.verticalSpeed, -fastestSentVerticalSpeedFeetPerSecond,
                                 fastestSentVerticalSpeedFeetPerSecond);
    sent.trueAirspeed = clamped(block.trueAirspeed, -fastestSentAirspeedKnots, fastestSentAirspeedKnots);
    return sent;
}

SimConnectInitPosition gf_withinSimulatorRanges(const SimConnectInitPosition& init)
{
    // Starts as a copy, so fields not assigned below go out as they came.
    SimConnectInitPosition sent = init;
    sent.latitude = latitude(init.latitude);
    sent.longitude = gf_wrapAngle(init.longitude, halfTurnDegrees);
    sent.altitude = altitude(init.altitude);
    sent.pitch = gf_wrapAngle(init.pitch, halfTurnDegrees);
    sent.bank = gf_wrapAngle(init.bank, halfTurnDegrees);
    sent.heading = heading(init.heading, halfTurnDegrees);
    return sent;
}

} // namespace apx
