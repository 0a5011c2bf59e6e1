/*
 * Converts codes to and from their stored form with a character shift that depends on the
 * position; type codes are also reordered, and airline codes are spread among filler characters.
 * Both directions read the same tables, so an edit to a table keeps them inverse only while its
 * ranges and positions stay distinct, and it makes data stored earlier unreadable. Writing rejects
 * characters it cannot represent, whereas reading a type or airline passes unknown characters
 * through unchanged. No function keeps state between calls.
 */
#include "core/scramble.h"

#include "core/log.h"

#include <array>
#include <cstddef>
#include <fmt/format.h>
#include <stdexcept>

namespace apx {

namespace {

// A plain character range and the distance its characters move when stored.
struct RangeShift {
    char first;
    char last;
    int offset;
};

// Digits and the two halves of the alphabet move apart, each to a range of its
// own, so the stored ranges never overlap and the move can be undone.
using Substitution = std::array<RangeShift, 3>;

// With shifts(-0x01, 0x2D, -0x0E), '0' to '9' become '/' to '8', 'A' to 'M' become 'n' to 'z', and
// 'N' to 'Z' become '@' to 'L'.
constexpr Substitution shifts(int digits, int aToM, int nToZ)
{
    return {{{'0', '9', digits}, {'A', 'M', aToM}, {'N', 'Z', nToZ}}};
}

// One substitution per output position.
constexpr std::array<Substitution, 4> typeShifts{
    shifts(-0x01, 0x2D, -0x0E), shifts(0x41, -0x02, 0x0D), shifts(0x30, 0x0E, -0x21), shifts(0x12, 0x2E, 0x0F)};
constexpr std::array<Substitution, 3> airlineShifts{
    shifts(0x31, -0x14, 0x20), shifts(-0x01, 0x1D, -0x0E), shifts(0x41, 0x0D, -0x0F)};

// Output position i of a type code comes from stored position order[i].
constexpr std::array<size_t, 2> typeOrder2{1, 0};
// Each order must name every stored position once, or two characters would be written to the same
// place and one would be lost.
constexpr std::array<size_t, 3> typeOrder3{2, 0, 1};
constexpr std::array<size_t, 4> typeOrder4{1, 3, 0, 2};

// The stored positions of an airline's three characters; the rest is filler.
constexpr std::array<size_t, 3> airlinePositions{4, 1, 3};
// Together with airlinePositions these cover positions 0 to 5 exactly once, so no blank of the
// initial string remains.
constexpr std::array<size_t, 3> fillerPositions{0, 2, 5};
constexpr std::string_view fillers = "h3TqZ9_wKd7";

// Registrations move within one range of printable characters, wrapping.
constexpr int regFirst = 0x2D; // '-'
constexpr int regLast = 0x7E;  // '~'
// The range has 82 characters, and '+' lies below it, so a stored '+' cannot be confused with a
// shifted character.
constexpr int regCount = regLast - regFirst + 1;
// One offset per position, so the number of entries is also the longest registration that can be
// stored.
constexpr std::array<int, 24> regOffsets{17, 5, 42, 63, 28, 9, 71, 36, 54, 13, 80, 22,
                                         47, 3, 66, 31, 58, 11, 75, 39, 26, 69, 8, 50};

char unshift(const Substitution& substitution, char stored)
{
    for (const RangeShift& range : substitution)
        if (stored >= range.first + range.offset && stored <= range.last + range.offset)
            return static_cast<char>(stored - range.offset);
    return stored;
}

char shift(const Substitution& substitution, char plain)
{
    for (const RangeShift& range : substitution)
        if (plain >= range.first && plain <= range.last)
            return static_cast<char>(plain + range.offset);
    throw std::invalid_argument(fmt::format("character '{}' cannot be scrambled", plain));
}

template <size_t N>
std::string decryptTypeIn(const std::string& stored, const std::array<size_t, N>& order)
{
    std::string code(N, ' ');
    for (size_t i = 0; i < N; ++i)
        code[i] = unshift(typeShifts[i], stored[order[i]]); // stored[size()] is the terminating zero
    return code;
}

template <size_t N>
std::string encryptTypeIn(const std::string& code, const std::array<size_t, N>& order)
{
    std::string stored(N, ' ');
    // For "A32", 'A' becomes 'n' at position 2, '3' becomes 't' at position 0 and '2' becomes 'b'
    // at position 1, which stores "tbn".
    for (size_t i = 0; i < N; ++i)
        stored[order[i]] = shift(typeShifts[i], code[i]);
    return stored;
}

int wrapIntoRegAlphabet(int value)
{
    // In C++ the remainder of a negative number is negative, hence the added regCount and the
    // second remainder. Undoing offset 17 on '-' (45) gives 28, which is 17 below the range and
    // wraps to 110, 'n'; storing 'n' gives 127, which wraps back to 45.
    return regFirst + ((value - regFirst) % regCount + regCount) % regCount;
}

} // namespace

std::string gf_decryptType(const std::string& stored)
{
    // Without this test the two-character order would read index 1 of an empty string, beyond its
    // terminating zero.
    if (stored.empty())
        return {};
    if (stored.size() == 3)
        return decryptTypeIn(stored, typeOrder3);
    if (stored.size() == 4)
        return decryptTypeIn(stored, typeOrder4);
    return decryptTypeIn(stored, typeOrder2);
}

std::string gf_decryptAirline(const std::string& stored)
{
    if (stored.empty())
        return {};
    // The length alone tells the forms apart: a plain code has three characters, a stored one six.
    if (stored.size() == 3) {
        gf_logWarning(fmt::format("Unencrypted airline {} in decrypt airl?", stored));
        return stored;
    }
    if (stored.size() != 6)
        throw std::runtime_error(fmt::format("decrypt airl \"{}\" error", stored));
    std::string code(3, ' ');
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = unshift(airlineShifts[i], stored[airlinePositions[i]]);
    return code;
}

std::string gf_decryptRegcode(const std::string& stored)
{
    std::string registration;
    for (size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        // A '+' still uses up its position, so the characters after it meet the same offsets as
        // when they were stored.
        if (c == '+')
            registration += c;
        else
            registration += static_cast<char>(wrapIntoRegAlphabet(static_cast<unsigned char>(c) - regOffsets.at(i)));
    }
    return registration;
}

std::string gf_encryptType(const std::string& code)
{
    if (code.size() == 2)
        return encryptTypeIn(code, typeOrder2);
    if (code.size() == 3)
        return encryptTypeIn(code, typeOrder3);
    if (code.size() == 4)
        return encryptTypeIn(code, typeOrder4);
    throw std::invalid_argument(fmt::format("type code \"{}\" is not 2 to 4 characters long", code));
}

std::string gf_encryptAirline(const std::string& code)
{
    if (code.size() != 3)
        throw std::invalid_argument(fmt::format("airline code \"{}\" is not 3 characters long", code));
    std::string stored(6, ' ');
    // The fillers depend on the code alone, so equal codes are stored equally. "ABC" sums to 198,
    // which picks filler indices 0, 5 and 10 of 11; decryption ignores them.
    size_t seed = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        stored[airlinePositions[i]] = shift(airlineShifts[i], code[i]);
        seed += static_cast<unsigned char>(code[i]);
    }
    for (size_t i = 0; i < fillerPositions.size(); ++i)
        stored[fillerPositions[i]] = fillers[(seed + i * 5) % fillers.size()];
    return stored;
}

std::string gf_encryptRegcode(const std::string& registration)
{
    // This check is what allows regOffsets[i] below to be used without a bounds test.
    if (registration.size() > regOffsets.size())
        throw std::invalid_argument(fmt::format("registration \"{}\" is longer than {} characters", registration,
                                                regOffsets.size()));
    std::string stored;
    stored.reserve(registration.size());
    for (size_t i = 0; i < registration.size(); ++i) {
        const int c = static_cast<unsigned char>(registration[i]);
        if (c == '+')
            stored += '+';
        else if (c >= regFirst && c <= regLast)
            stored += static_cast<char>(wrapIntoRegAlphabet(c + regOffsets[i]));
        else
            throw std::invalid_argument(fmt::format("registration \"{}\" holds a character that cannot be stored",
                                                    registration));
    }
    return stored;
}

} // namespace apx
