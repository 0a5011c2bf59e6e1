// UTC time texts, the traffic clock and week times (day and half-hour slot).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace apx {

// (slot << 32) | day; day 1..7 with Monday = 1, slot 0..47.
using WeekTime = uint64_t;

constexpr WeekTime makeWeekTime(uint32_t day, uint32_t slot) { return (WeekTime(slot) << 32) | day; }
constexpr uint32_t weekDay(WeekTime t) { return static_cast<uint32_t>(t & 0xffffffffu); }
constexpr uint32_t weekSlot(WeekTime t) { return static_cast<uint32_t>(t >> 32); }

// The live feed's inputs of the traffic clock, written by the feed and read by any thread:
// the last traffic time (seconds since 1970, 0 when unknown) and whether the connected
// edition is the professional one.
extern std::atomic<double> g_feedTrafficTime;
extern std::atomic<bool> g_professionalFeed;

// The 24-character calendar text, e.g. "Mon Dec  1 09:05:03 2026".
std::string gf_utcTimeText(int64_t t);
std::string gf_utcClockText();
std::string gf_utcDateText();
std::string gf_trafficTimeText();
// Seconds since 1970 of the traffic clock.
int64_t gf_trafficClockNow();

uint32_t lf_decodeDay(const std::string& text);
uint32_t lf_halfHourSlotNow();
WeekTime gf_weekTimeNow();
const std::string& gf_dayName(int32_t day);
int32_t gf_slotDistance(WeekTime a, WeekTime b);

} // namespace apx
