// Sample following: how a live aircraft works through its queue of timed samples, times the
// next one, and extrapolates a few samples when the feed's samples run out. The operations are
// members of apx::LiveAircraft (live_aircraft.h); these are the shared helpers and constants.
#pragma once
#include "core/geometry.h"

#include <cstdint>

namespace apx {

inline constexpr int32_t minimumTicksToGo = 25;
inline constexpr int32_t defaultWindow = 1000;
inline constexpr int32_t oneWeekTicks = 60480000;
inline constexpr double feetPerNm = 6076.11549;
// Ticks per hour: a distance in nautical miles at a speed in knots takes d * this / v ticks.
inline constexpr double ticksPerHour = 360000.0;

// A number of ticks rounded and kept within what a play tick can hold.
int32_t gf_roundTicks(double ticks);
// a + b without leaving the range of a play tick.
int32_t gf_addTicks(int32_t a, int64_t b);
bool gf_samePosition(LatLon a, LatLon b);

} // namespace apx
