/*
 * Builds a live aircraft around its first sample, records its state changes and brings angles into
 * range for the motion code.
 */
#include "traffic/live_aircraft.h"

#include <cmath>
#include <utility>

namespace apx {

LiveAircraft::LiveAircraft(const PositionSample& first, Aircraft&& aircraft, double lineTime)
    : AiAircraft(std::move(aircraft), 0, LatLon{}, 0.0, false), samples{first}, lastLineTime(lineTime)
{
}

void LiveAircraft::setMovementState(int32_t state)
{
    previousMovementState = movementState;
    movementState = state;
}

double gf_wrapAngle(double angle, double halfTurn)
{
    if (-halfTurn <= angle && angle <= halfTurn)
        return angle;
    // A difference of 350 degrees becomes -10. NaN fails the test above and ends here as 0.
    return std::isfinite(angle) ? std::remainder(angle, 2.0 * halfTurn) : 0.0;
}

double gf_keepHeading(double radians)
{
    if (radians < 0.0)
        radians += twoPi;
    else if (radians >= twoPi)
        radians -= twoPi;
    return radians;
}

} // namespace apx
