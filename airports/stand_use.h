// The small operations on a stand's use options that learning, the stand searches and static
// parking share. An option's sequence is its place in the stand's vector, counted from 1; a
// computation of static parking sets it to 0 to leave the option out, and every search here skips
// such options until they are numbered again. Half-hour arithmetic stays within the option's own day.
#pragma once
#include "airports/stand_table.h"
#include "core/time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace apx {

struct Aircraft;

// Tests the half hours start, start - 1, ... down to start - offset (not below 0) and is true at
// the first one set. Otherwise remaining is the part of the range before half hour 0 (at most
// 46), or -1 when the range does not reach below 0. A start above 47 is logged and gives false.
bool testRange(const StandOption& option, int32_t start, int32_t offset, int32_t& remaining);
// No live option of the week time's day holds its half hour.
bool lf_standFreeAt(const Stand& stand, WeekTime weekTime);
// A live real option with the text as callsign or second callsign, or with the aircraft's
// airline and type.
bool lf_optionNamesAircraft(const StandOption& option, const std::string& text, const Aircraft& aircraft);
// Some option of the stand names the aircraft; false for an empty text.
bool lf_standHasRealOptionFor(const Stand& stand, const std::string& text, const Aircraft& aircraft);
// Appends a learned option with the week time's half hour (airline and type from the reference
// database when it knows the registration) and gives its sequence, the next free one. Options
// left out of a computation stay where they are.
int32_t lf_appendStandOption(Stand& stand, const Aircraft& aircraft, bool soft, WeekTime weekTime,
                             const std::string& callsign, const std::string& registration);
// Sets the week time's half hour in the option with the sequence (its day is not compared) and
// records the callsign as its callsign or second callsign; false when there is no such option.
bool lf_markOptionSlot(Stand& stand, WeekTime weekTime, int32_t sequence, const std::string& callsign);
// The first live real option of the registration on the week time's day that holds its half
// hour or a neighbouring one of the same day; the end of the options when none does.
std::vector<StandOption>::const_iterator lf_findRealOptionNear(const Stand& stand, WeekTime weekTime,
                                                                const std::string& registration);
// Numbers the stand's options 1, 2, 3, ... in vector order, which takes those left out of a
// computation back in.
void gf_numberOptions(Stand& stand);
// "day=3 hh=17"
std::string lf_weekTimeText(WeekTime weekTime);
// The name is the callsign followed by one "*", as a statically parked aircraft is named.
bool gf_isParkedNameOf(const std::string& callsign, const std::string& name);
// The text without one trailing "_" (the mark of a live aircraft standing in for a parked twin).
std::string gf_withoutTwinMark(const std::string& callsign);

} // namespace apx
