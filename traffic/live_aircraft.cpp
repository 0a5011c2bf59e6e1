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

double gf_wrapAngle(double radians)
{
    if (!std::isfinite(radians))
        return 0.0;
    double wrapped = std::remainder(radians, twoPi);
    if (wrapped < -pi)
        wrapped += twoPi;
    return wrapped;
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
