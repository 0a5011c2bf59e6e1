#include "traffic/simulator_ranges.h"

#include "core/geometry.h"

#include <algorithm>
#include <cmath>

namespace apx {

namespace {

constexpr double halfTurnDegrees = 180.0;

double clamped(double value, double low, double high)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, low, high);
}

// An angle in [-half turn, half turn].
double signedAngle(double value, double halfTurn)
{
    if (!std::isfinite(value))
        return 0.0;
    if (-halfTurn <= value && value <= halfTurn)
        return value;
    return std::remainder(value, 2.0 * halfTurn);
}

// A heading in [0, full turn].
double heading(double value, double halfTurn)
{
    if (0.0 <= value && value <= 2.0 * halfTurn)
        return value;
    const double angle = signedAngle(value, halfTurn);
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
    sent.longitude = signedAngle(block.longitude, halfTurnDegrees);
    sent.pitch = signedAngle(block.pitch, pi);
    sent.bank = signedAngle(block.bank, pi);
    sent.heading = heading(block.heading, pi);
    sent.altitude = altitude(block.altitude);
    sent.verticalSpeed = clamped(block.verticalSpeed, -fastestSentVerticalSpeedFeetPerSecond,
                                 fastestSentVerticalSpeedFeetPerSecond);
    sent.trueAirspeed = clamped(block.trueAirspeed, -fastestSentAirspeedKnots, fastestSentAirspeedKnots);
    return sent;
}

SimConnectInitPosition gf_withinSimulatorRanges(const SimConnectInitPosition& init)
{
    SimConnectInitPosition sent = init;
    sent.latitude = latitude(init.latitude);
    sent.longitude = signedAngle(init.longitude, halfTurnDegrees);
    sent.altitude = altitude(init.altitude);
    sent.pitch = signedAngle(init.pitch, halfTurnDegrees);
    sent.bank = signedAngle(init.bank, halfTurnDegrees);
    sent.heading = heading(init.heading, halfTurnDegrees);
    return sent;
}

} // namespace apx
