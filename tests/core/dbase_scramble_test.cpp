/*
 * Sends aircraft types, airline codes and registrations through their scramblers and back, and
 * checks that the stored text can sit in a comma-separated list that gets split and trimmed.
 * codesOfLength supplies the types and airlines, and holdsCutCharacter judges their stored forms.
 * The last two tests fix the edges: what the unscramblers make of stored text of unusual length,
 * and which input the scramblers refuse by throwing.
 */
#include "core/scramble.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace apx;

namespace {

// Characters that list splitting or trimming would cut, or that no text should hold.
bool isCutCharacter(char c)
{
    // Where char is signed, a stored byte of 0x80 or more is negative and would pass for a control
    // character without the cast.
    return c == ',' || c == ' ' || c == '+' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool holdsCutCharacter(const std::string& text)
{
    for (char c : text)
        if (isCutCharacter(c))
            return true;
    return false;
}

// Every code of 2 to 4 characters over the code characters at the given length
// would be too many; every character at every position is enough.
std::vector<std::string> codesOfLength(size_t length)
{
    const std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> codes;
    for (size_t position = 0; position < length; ++position)
        for (char c : characters) {
            // The other positions stay at K, so length 3 gives 3 * 36 = 108 codes instead of
            // 46656, with KKK among them three times.
            std::string code(length, 'K');
            code[position] = c;
            codes.push_back(code);
        }
    return codes;
}

} // namespace

TEST(DbaseScramble, TypesComeBackUnchangedAndStoreNoCutCharacter)
{
    for (size_t length : {2u, 3u, 4u})
        for (const std::string& code : codesOfLength(length)) {
            const std::string stored = gf_encryptType(code);
            EXPECT_EQ(stored.size(), length);
            EXPECT_FALSE(holdsCutCharacter(stored)) << code << " -> " << stored;
            EXPECT_EQ(gf_decryptType(stored), code);
        }
    // A scrambler that returned its input would pass the loop above.
    EXPECT_NE(gf_encryptType("B738"), "B738");
}

TEST(DbaseScramble, AirlinesComeBackUnchangedAndStoreNoCutCharacter)
{
    for (const std::string& code : codesOfLength(3)) {
        const std::string stored = gf_encryptAirline(code);
        // A stored airline is twice as long as its code. ASSERT stops here on a wrong size,
        // because gf_decryptAirline throws on some other lengths.
        ASSERT_EQ(stored.size(), 6u);
        EXPECT_FALSE(holdsCutCharacter(stored)) << code << " -> " << stored;
        EXPECT_EQ(gf_decryptAirline(stored), code);
    }
}

TEST(DbaseScramble, RegistrationsComeBackUnchangedAndStoreNoCutCharacter)
{
    // 24 characters is the longest registration accepted, and an empty one has to stay empty.
    const std::vector<std::string> registrations{"D-AIAB", "N12345", "G-EZAA", "9H-ABC", "JA8089",
                                                 "A+B",    "",       "-.9AZaz~/", std::string(24, 'Z')};
    for (const std::string& registration : registrations) {
        const std::string stored = gf_encryptRegcode(registration);
        EXPECT_EQ(stored.size(), registration.size());
        std::string scrambledPart = stored;
        std::erase(scrambledPart, '+'); // a plus sign of the registration itself stays
        EXPECT_FALSE(holdsCutCharacter(scrambledPart)) << registration << " -> " << stored;
        EXPECT_EQ(gf_decryptRegcode(stored), registration);
    }
    EXPECT_EQ(gf_encryptRegcode("A+B")[1], '+');
}

TEST(DbaseScramble, UnscramblersFollowTheStoredLength)
{
    EXPECT_EQ(gf_decryptType(""), "");
    EXPECT_EQ(gf_decryptAirline(""), "");
    EXPECT_EQ(gf_decryptRegcode(""), "");
    // Any length but 3 and 4 gives two characters from the first two.
    EXPECT_EQ(gf_decryptType(gf_encryptType("EC") + "XYZ"), "EC");
    EXPECT_EQ(gf_decryptType("Q").size(), 2u);
    EXPECT_EQ(gf_decryptAirline("DLH"), "DLH"); // unscrambled, taken with a warning
    // Lengths 4, 5 and 7 are neither empty, nor a plain code of 3, nor a stored one of 6.
    for (const char* bad : {"DLHX", "ABCDE", "ABCDEFG"})
        EXPECT_THROW(gf_decryptAirline(bad), std::runtime_error) << bad;
    // EXPECT_THROW checks the type alone, so the message needs its own handler; the loop above
    // already proves that this input throws.
    try {
        gf_decryptAirline("ABCDE");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "decrypt airl \"ABCDE\" error");
    }
    // The limit of 24 applies to characters that need unscrambling: plus signs at index 24 and 25
    // are passed through, a letter at index 24 throws.
    EXPECT_EQ(gf_decryptRegcode(std::string(24, 'a') + "++").substr(24), "++");
    EXPECT_THROW(gf_decryptRegcode(std::string(25, 'a')), std::out_of_range);
}

TEST(DbaseScramble, ScramblersRefuseWhatCannotBeStored)
{
    for (const char* type : {"", "A", "B7377", "b738", "B7-8"})
        EXPECT_THROW(gf_encryptType(type), std::invalid_argument) << type;
    for (const char* airline : {"", "DL", "DLHX", "dlh", "D H"})
        EXPECT_THROW(gf_encryptAirline(airline), std::invalid_argument) << airline;
    for (const std::string& registration : {std::string(25, 'A'), std::string("D AIAB"), std::string("D,AIAB")})
        EXPECT_THROW(gf_encryptRegcode(registration), std::invalid_argument) << registration;
}
