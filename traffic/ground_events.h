// Ground events of a live aircraft that the feed's positions alone do not show well: leaving a
// stand (pulled out forward, or pushed back with a quarter turn toward the taxi side, then engine
// start), the take-off run with the throttle following the speed and the rotation, the landing
// roll until the turn-off, and the arrival at a stand. The operations are members of
// apx::LiveAircraft (live_aircraft.h).
#pragma once

namespace apx {

inline constexpr double standArrivalRadiusNm = 0.0010799136069114472; // 2 m
// The take-off run decides on the rotation only from this ground speed on (knots).
inline constexpr double rotationDecisionSpeed = 43.0;
// A later sample climbing at this or less (feet per minute) has not really lifted off yet.
inline constexpr double liftOffVerticalSpeed = 256.0;

} // namespace apx
