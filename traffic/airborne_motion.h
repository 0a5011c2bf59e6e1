// Airborne motion of a live aircraft: the vertical plan, pitch, bank and turn toward the next
// sample, flaps, gear, throttle and lights by height, and the one-tick motion that applies the
// planned increments, follows a ground curve, and flies the climb-out and the landing flare.
// The operations are members of apx::LiveAircraft (live_aircraft.h).
#pragma once

namespace apx {

inline constexpr double flarePitch = -0.06981317007977318;      // 4 degrees nose up
inline constexpr double basePitchInAir = -0.05235987755982989;  // 3 degrees nose up
inline constexpr double highLightsAltitude = 10000.0;           // feet

// Target pitch in the air for a vertical speed in feet per minute.
double gf_pitchForVerticalSpeed(double verticalSpeed);

} // namespace apx
