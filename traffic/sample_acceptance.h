// Acceptance of a new position sample of a live aircraft: whether a sample from the feed joins
// the aircraft's queue (possibly changed), how the queue is shortened at a stop, and the
// transitions only the samples show (leaving a stand, driving off after a push back, a take-off
// from the landing roll, the start of a take-off run). The operations are members of
// apx::LiveAircraft (live_aircraft.h).
#pragma once
#include <cstddef>

namespace apx {

inline constexpr std::size_t sampleQueueLimit = 200;
inline constexpr double nearStandNm = 0.0458963282937365;          // 85 m
inline constexpr double standHysteresisNm = 0.0016198704103671706; // 3 m
inline constexpr double standJumpNm = 0.10799136069114472;         // 200 m
inline constexpr double stopRadiusNm = 0.011879049676025918;       // 22 m
inline constexpr double nearlySameDegrees = 0.00015;

} // namespace apx
