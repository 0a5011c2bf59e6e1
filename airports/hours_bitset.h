// The half hours 0..47 of one day in which a stand was used, and their text form in the airport
// parking files: the set slots in ascending order, joined by ",".
#pragma once
#include <bitset>
#include <string>
#include <string_view>

namespace apx {

inline constexpr int halfHoursPerDay = 48;

// Bit n is slot n; set() and test() raise std::out_of_range outside 0..47.
using HoursBitset = std::bitset<halfHoursPerDay>;

// "0,13,47"; the empty set gives the empty text.
std::string lf_bitset2hours(const HoursBitset& hours);
// The slots of the text; a piece that is no slot number ends the parse with a warning and
// leaves the slots before it set.
HoursBitset lf_hours2bitset(std::string_view text);

} // namespace apx
