/*
 * Builds a parked aircraft's record by taking over the given aircraft, leaving the object state
 * None and id 0.
 */
#include "traffic/ai_aircraft.h"

#include <utility>

namespace apx {

AiAircraft::AiAircraft(Aircraft&& aircraft, uint32_t number, LatLon stand, double standHeadingRadians,
                       bool cargoStand)
    : Aircraft(std::move(aircraft)), standPosition(stand), standHeading(standHeadingRadians), standNumber(number),
      standCargo(cargoStand)
{
}

} // namespace apx
