/*
 * Converts a day's half-hour slots between a bitset and comma-separated text. Reading cuts the
 * text at its commas, takes the leading integer of each piece and sets that slot. A parse or range
 * exception from the helpers is caught in lf_hours2bitset and logged, so it does not reach the
 * caller.
 */
#include "airports/hours_bitset.h"

#include "core/log.h"

#include <charconv>
#include <climits>
#include <fmt/format.h>
#include <stdexcept>

namespace apx {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The leading integer of the text: blanks skipped, an optional sign, decimal digits, the rest
// ignored.
int leadingInt(std::string_view text)
{
    // std::from_chars accepts a minus sign but neither leading blanks nor a plus, so both are
    // passed over here.
    size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    long long number = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
    if (error == std::errc::invalid_argument)
        throw std::invalid_argument("invalid stoi argument");
    if (error == std::errc::result_out_of_range || number < INT_MIN || number > INT_MAX)
        throw std::out_of_range("stoi argument out of range");
    return static_cast<int>(number);
}

void setSlot(HoursBitset& hours, int slot)
{
    // Checked while still signed, since -1 cast to size_t would become a huge position.
    if (slot < 0 || slot >= halfHoursPerDay)
        throw std::out_of_range("invalid bitset position");
    hours.set(static_cast<size_t>(slot));
}

} // namespace

std::string lf_bitset2hours(const HoursBitset& hours)
{
    std::string text;
    for (int slot = 0; slot < halfHoursPerDay; ++slot) {
        if (!hours.test(static_cast<size_t>(slot)))
            continue;
        if (!text.empty())
            text += ',';
        text += std::to_string(slot);
    }
    return text;
}

HoursBitset lf_hours2bitset(std::string_view text)
{
    HoursBitset hours;
    try {
        // "3,7," ends without a warning because nothing is left after the last comma, while "3,,7"
        // stops at the empty piece and returns slot 3 alone.
        while (!text.empty()) {
            const size_t comma = text.find(',');
            setSlot(hours, leadingInt(text.substr(0, comma)));
            if (comma == std::string_view::npos)
                break;
            text.remove_prefix(comma + 1);
        }
    } catch (const std::exception& e) {
        gf_logWarning(fmt::format("exception {} in lf_hours2bitset", e.what()));
    }
    return hours;
}

} // namespace apx
