// What goes to the simulator stays finite and within the ranges of its data definitions, whatever
// the feed said: the position block of every frame and the start position of a create.
#pragma once
#include "platform/simconnect/simconnect.h"
#include "traffic/sim_ids.h"

namespace apx {

// Highest altitude a transponder reports, and a little below the lowest land (about -1410 ft).
inline constexpr double highestSentAltitudeFeet = 130000.0;
inline constexpr double lowestSentAltitudeFeet = -1500.0;
// Beyond what the feed's sources can report (about 32600 ft/min and 4090 kt).
inline constexpr double fastestSentVerticalSpeedFeetPerSecond = 600.0;
inline constexpr double fastestSentAirspeedKnots = 5000.0;

// Values within their ranges are kept as they are; angles outside theirs are brought in by whole
// turns, other values clamped; a value that is not a number becomes 0.
AiPositionBlock gf_withinSimulatorRanges(const AiPositionBlock& block);
SimConnectInitPosition gf_withinSimulatorRanges(const SimConnectInitPosition& init);

} // namespace apx
