// The hand-written line matchers accept exactly the lines of the configuration files'
// regular expressions; std::regex serves as the reference on short lines only.
#include "liveries/cfg_line_matchers.h"

// libstdc++'s regex trips a false maybe-uninitialized warning in sanitizer builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace apx;

namespace {

// Case is ignored, as the matchers must do too. In this grammar "." stops at \r and \n while \s
// accepts them, and many of the lines below turn on that difference.
constexpr auto grammar = std::regex::ECMAScript | std::regex::icase;

// Changes ASCII letters only, so the result does not depend on the locale.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Lines built from pieces around a key: blanks, comment marks, near-miss keys, values
// with line breaks, NUL and bytes above 127, and text after the value.
std::vector<std::string> keyLines(const std::string& key)
{
    const std::vector<std::string> leads = {"", " ", "\t", "//", ";", "\r", "\v\f", "x"};
    // The key itself and its upper-case form can match. The shortened and lengthened forms must
    // not: for "title" these are "titl", "titles" and "title_x".
    const std::vector<std::string> keys = {key, upper(key), key.substr(0, key.size() - 1), key + "s", key + "_x",
                                           "atc_id"};
    const std::vector<std::string> equals = {"=", " = ", "\t=\t", "==", " ", ":", "=\r\n"};
    // The explicit length 3 keeps the text from ending at its NUL. "a\rb" and "a\nb" have a break
    // inside the value and are refused, whereas the break at the end of "x\r" is trimmed as a
    // blank.
    const std::vector<std::string> values = {"",      " ",       "A",        "Boeing 737", "a\rb",  "a\nb",
                                             " x ",   "x\r",     "\x85",     "\xa0",       "\xc3\xa9",
                                             std::string("a\0b", 3), "a // c", "[x]",       "=",     " \t "};
    const std::vector<std::string> tails = {"", " ", "\t\r", "\n", "\f"};
    std::vector<std::string> lines;
    // All combinations are formed, 8 * 6 * 7 * 16 * 5 = 26880 lines for a key.
    for (const auto& lead : leads)
        for (const auto& k : keys)
            for (const auto& eq : equals)
                for (const auto& value : values)
                    for (const auto& tail : tails)
                        lines.push_back(lead + k + eq + value + tail);
    return lines;
}

// Random short lines over an alphabet that the key patterns care about.
std::vector<std::string> randomLines(const std::string& start, size_t count)
{
    // NUL is added as a character of its own because a literal converted to a string ends at its
    // first NUL.
    const std::string alphabet = std::string(" \t\r\n\v\f=;/[].0123456789_xtTiIlLeEfFsSmM\x85\xa0") + '\0';
    // The fixed seed gives the same lines on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 engine(20261221);
    std::uniform_int_distribution<size_t> length(0, 24), pick(0, alphabet.size() - 1), coin(0, 1);
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
        // About half of the lines begin with the key or header. Purely random text would hardly
        // ever get past the first characters of a pattern.
        std::string line = coin(engine) ? start : std::string();
        for (size_t n = length(engine); n > 0; --n)
            line += alphabet[pick(engine)];
        lines.push_back(line);
    }
    return lines;
}

struct ReferenceResult {
    bool matched;
    std::string value;
};

// The pattern must cover the whole line, not just a part of it. A refused line gives an empty
// value, which the tests of matchers without a separate result flag rely on.
ReferenceResult referenceMatch(const std::regex& pattern, const std::string& line, size_t group)
{
    std::smatch match;
    if (!std::regex_match(line, match, pattern))
        return {false, {}};
    return {true, match[group].str()};
}

std::string printable(const std::string& line)
{
    std::string text;
    // As unsigned char a byte above 127 stays positive; a signed char would turn 0x85 into a
    // negative number instead of 133.
    for (const unsigned char c : line)
        text += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
    return text;
}

} // namespace

TEST(CfgLineMatchers, KeyMatcherAcceptsExactlyTheLinesOfThePattern)
{
    const std::vector<std::string> allKeys = {std::string(keyTitle),          std::string(keyAtcParkingCodes),
                                              std::string(keyAtcParkingTypes), std::string(keyAtcId),
                                              std::string(keyModel),           std::string(keySim),
                                              std::string(keyTexture),         std::string(keyAtcModel)};
    for (const auto& key : allKeys) {
        // Group 2 has to end in a non-blank, so blanks after the value are left out and a value of
        // blanks alone is refused. With "==" the second sign belongs to the value.
        const std::regex pattern("\\s*(" + key + ")\\s*=\\s*(.*\\S)\\s*", grammar);
        auto lines = keyLines(key);
        const auto random = randomLines(key, 3000);
        lines.insert(lines.end(), random.begin(), random.end());
        size_t accepted = 0;
        for (const auto& line : lines) {
            const auto expected = referenceMatch(pattern, line, 2);
            // A refused line must leave the caller's value as it was. The marker makes any write
            // to it visible.
            std::string value = "unchanged";
            const bool matched = lf_matchKey(key, line, value);
            // The first difference ends the test, as one wrong rule could otherwise fail on
            // thousands of lines.
            ASSERT_EQ(matched, expected.matched) << key << ": " << printable(line);
            ASSERT_EQ(value, matched ? expected.value : "unchanged") << key << ": " << printable(line);
            accepted += matched;
        }
        EXPECT_GT(accepted, 100u) << key; // the table holds accepted lines, not only refused ones
    }
}

TEST(CfgLineMatchers, KeyValuesOfTypicalLines)
{
    struct Case {
        std::string line;
        bool matched;
        std::string value;
    };
    // Comment marks count only before the key: "//title=Old" is refused, but " // old" after a
    // value stays part of it.
    const Case cases[] = {
        {"Title = Boeing 737-800 Demo ", true, "Boeing 737-800 Demo"},
        {"TITLE=x", true, "x"},
        {"//title=Old", false, ""},
        {"title=Livery A // old", true, "Livery A // old"},
        {"title=   ", false, ""},
        {"title=AI Livery\r", true, "AI Livery"},
        {"  title\t=\tA\t", true, "A"},
    };
    for (const auto& c : cases) {
        std::string value;
        EXPECT_EQ(lf_matchKey(keyTitle, c.line, value), c.matched) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

TEST(CfgLineMatchers, HeaderMatcherAcceptsExactlyTheLinesOfThePattern)
{
    // Only blanks may stand around the brackets, so "] ;x" and "]]" are refused.
    const std::regex pattern("\\s*(\\[fltsim\\.)(\\d+)\\]\\s*", grammar);
    const std::vector<std::string> leads = {"", " ", "\t\r", "//", "x"};
    const std::vector<std::string> openings = {"[fltsim.", "[FltSim.", "[FLTSIM.", "[fltsim", "fltsim.", "[fltsim..",
                                               "[flt sim."};
    // The digits are taken as text: 007 keeps its zeros and 99999999999 is accepted, with no check
    // of the range. The last entry is a full-width zero in UTF-8, whose bytes are no digits.
    const std::vector<std::string> numbers = {"", "0", "12", "007", "x", "1x", "99999999999", "\xef\xbc\x90"};
    const std::vector<std::string> closings = {"]", "", "]]", "] ;x", " ]"};
    const std::vector<std::string> tails = {"", " ", "\r", "\n\v"};
    std::vector<std::string> lines;
    for (const auto& lead : leads)
        for (const auto& opening : openings)
            for (const auto& number : numbers)
                for (const auto& closing : closings)
                    for (const auto& tail : tails)
                        lines.push_back(lead + opening + number + closing + tail);
    const auto random = randomLines("[fltsim.", 3000);
    lines.insert(lines.end(), random.begin(), random.end());
    for (const auto& line : lines) {
        const auto expected = referenceMatch(pattern, line, 2);
        const auto digits = lf_matchFltsimHeader(line);
        // An empty result can stand for "refused" because a match holds at least one digit.
        ASSERT_EQ(!digits.empty(), expected.matched) << printable(line);
        ASSERT_EQ(std::string(digits), expected.value) << printable(line);
    }
}

TEST(CfgLineMatchers, IvaoPathMatcherFollowsThePattern)
{
    // At least one character must precede \IVAO_MTL, so the path that begins with it is refused.
    // The dot before cfg is not escaped and accepts any character but a line break: aircraft_cfg
    // matches, aircraft\rcfg does not. The hyphen in B7-38 is no word character, so that folder is
    // refused too.
    const std::regex pattern(".+\\\\IVAO_MTL\\\\IVAO_(\\w+)\\\\aircraft.cfg$", grammar);
    const std::vector<std::string> paths = {
        "D:\\AI\\IVAO_MTL\\IVAO_B738w\\aircraft.cfg",
        "D:\\AI\\ivao_mtl\\ivao_b738\\Aircraft.CFG",
        "x\\IVAO_MTL\\IVAO_GLID_KA8\\aircraft.cfg",
        "\\IVAO_MTL\\IVAO_B738\\aircraft.cfg",
        "D:\\AI\\IVAO_MTL\\IVAO_B738\\sim.cfg",
        "D:\\AI\\IVAO_MTL\\IVAO_\\aircraft.cfg",
        "D:\\AI\\IVAO_MTL\\IVAO_B7-38\\aircraft.cfg",
        "D:\\AI\\IVAO_MTL\\sub\\IVAO_B738\\aircraft.cfg",
        "D:\\AI\\IVAO_MTL\\IVAO_B738\\aircraft_cfg",
        "D:\\AI\\IVAO_MTL\\IVAO_B738\\aircraft.cfg.bak",
        "D:\\AI\\IVAO_MTL\\IVAO_B738\\x\\aircraft.cfg",
        "D:\\ivao_x-csl\\B738\\aircraft.cfg",
        "D:\\AI\\XIVAO_MTL\\IVAO_B738\\aircraft.cfg",
        "D:\\A\rI\\IVAO_MTL\\IVAO_B738\\aircraft.cfg",
        "D:\\AI\\IVAO_MTL\\IVAO_B738\\aircraft\rcfg",
        "aircraft.cfg",
        "",
    };
    for (const auto& path : paths) {
        const auto expected = referenceMatch(pattern, path, 1);
        EXPECT_EQ(lf_matchIvaoModelPath(path), expected.value) << printable(path);
        std::string slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        // The pattern knows only backslashes, so the path with slashes is held against the result
        // for its original: both separators must give the same model.
        EXPECT_EQ(lf_matchIvaoModelPath(slashed), expected.value) << printable(slashed);
    }
}

TEST(CfgLineMatchers, IvaoTitleMatcherFollowsThePattern)
{
    const std::vector<std::string> models = {"B738", "A320", "T154"};
    const std::vector<std::string> titles = {
        "B738 AAL American Airlines", "B738AAL", "A320 AAL", "b738 aal x", "B738   KLM", "B738 AA", "B738 A-L x",
        "B738\tDLH", "B738 \xc3\xa9LM", "B738", "", "B738 DLH\rx", "B738\r\nUAL", "B738 B7380", "T154 AFL",
    };
    for (const auto& model : models) {
        // Blanks after the model are optional and the three characters need not be a whole word:
        // "B738AAL" gives AAL and "B738 B7380" gives B73. "B738 AA" is too short, and the break in
        // "B738 DLH\rx" cannot be covered by ".*".
        const std::regex pattern(model + "\\s*(\\w\\w\\w).*$", grammar);
        for (const auto& title : titles) {
            const auto expected = referenceMatch(pattern, title, 1);
            EXPECT_EQ(lf_matchIvaoTitleAirline(model, title), expected.value) << model << ": " << printable(title);
        }
    }
}

TEST(CfgLineMatchers, LinesOfAHundredThousandCharactersAreRead)
{
    // The expected values are written out here, since std::regex can exhaust the stack on lines of
    // this length.
    const std::string value(100000, 'A');
    std::string found;
    EXPECT_TRUE(lf_matchKey(keyTitle, "title=" + value, found));
    EXPECT_EQ(found, value);
    // Blanks on both sides of a single character make the matcher trim from either end over the
    // full length.
    EXPECT_TRUE(lf_matchKey(keyTitle, "title=" + std::string(100000, ' ') + "x" + std::string(100000, '\t'), found));
    EXPECT_EQ(found, "x");
    EXPECT_FALSE(lf_matchKey(keyTitle, "title=" + std::string(100000, ' '), found));
    const std::string digits(100000, '1');
    EXPECT_EQ(lf_matchFltsimHeader("[fltsim." + digits + "]"), digits);
    EXPECT_EQ(lf_matchIvaoTitleAirline("B738", "B738 " + value), "AAA");
    // The long run of separators offers many places where the folder part could end; only the last
    // one is followed by IVAO_MTL.
    const std::string folders = "C:" + std::string(50000, '\\') + "\\IVAO_MTL\\IVAO_B738\\aircraft.cfg";
    EXPECT_EQ(lf_matchIvaoModelPath(folders), "B738");
}
