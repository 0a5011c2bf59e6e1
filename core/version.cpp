#include "core/version.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace apx {

namespace {

struct Span {
    size_t begin;
    size_t end;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The separator between the numbers is any character but a line end.
bool isSeparator(char c) { return c != '\n' && c != '\r'; }

size_t digitRunEnd(std::string_view text, size_t from)
{
    while (from < text.size() && isDigit(text[from]))
        ++from;
    return from;
}

size_t trailingDigitsBegin(std::string_view text)
{
    size_t begin = text.size();
    while (begin > 0 && isDigit(text[begin - 1]))
        --begin;
    return begin;
}

// The three digit groups of a whole-text match of (\d+).(\d+).(\d+), chosen as a
// backtracking matcher chooses them (the first group longest, then the second). Worked
// out directly: a recursive matcher can exhaust the stack on a long line.
std::optional<std::array<Span, 3>> matchThreeNumbers(std::string_view text)
{
    const size_t n = text.size();
    const size_t leadingEnd = digitRunEnd(text, 0);
    const size_t thirdEarliest = trailingDigitsBegin(text);
    for (size_t first = leadingEnd; first >= 1; --first) {
        if (first + 1 >= n || !isSeparator(text[first]))
            continue;
        const size_t secondBegin = first + 1;
        const size_t secondRunEnd = secondBegin < leadingEnd ? leadingEnd : digitRunEnd(text, secondBegin);
        // Inside a digit run every end is followed by a digit, a valid separator.
        size_t second = std::min(secondRunEnd, n - 2);
        if (second == secondRunEnd && second < n && !isSeparator(text[second]))
            --second;
        if (second > secondBegin && second + 1 >= thirdEarliest)
            return std::array<Span, 3>{Span{0, first}, Span{secondBegin, second}, Span{second + 1, n}};
    }
    return std::nullopt;
}

// Decimal digits to a 32-bit integer; out of range raises like a standard conversion.
int32_t toInt(std::string_view digits)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        throw std::out_of_range("version number");
    return value;
}

// A JSON member as a 32-bit integer: numbers (fractions cut off) and booleans pass.
int32_t memberAsInt(const nlohmann::json& object, const char* name)
{
    const nlohmann::json& member = object.at(name);
    if (member.is_boolean())
        return member.get<bool>() ? 1 : 0;
    if (!member.is_number())
        throw std::invalid_argument("version member is not a number");
    const double number = std::trunc(member.get<double>());
    if (!(number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()))
        throw std::out_of_range("version member");
    return static_cast<int32_t>(number);
}

} // namespace

Version Version::parse(std::string_view text)
{
    Version version;
    if (text.empty())
        return version;
    try {
        if (const auto groups = matchThreeNumbers(text)) {
            const auto group = [&](int i) { return text.substr((*groups)[i].begin, (*groups)[i].end - (*groups)[i].begin); };
            version.major = toInt(group(0));
            version.minor = toInt(group(1));
            version.patch = toInt(group(2));
            return version;
        }
        const nlohmann::json object = nlohmann::json::parse(text);
        version.major = memberAsInt(object, "major");
        version.minor = memberAsInt(object, "minor");
        version.patch = memberAsInt(object, "patch");
    } catch (const std::exception&) {
        // The numbers read so far stand.
    }
    return version;
}

std::string Version::toString() const { return fmt::format("{}.{}.{}", major, minor, patch); }

} // namespace apx
