/*
 * Checks how version texts are parsed, printed and ordered. A fixed table covers dotted texts and
 * JSON objects, and a random test holds the dotted parser against std::regex as the reference.
 * Text that does not fit gives a version of zeros, not an exception.
 */
#include "core/version.h"

#include <gtest/gtest.h>
#include <random>
#include <regex>

using apx::Version;

namespace {
struct ParseCase {
    const char* text;
    Version expected;
};
} // namespace

TEST(Version, ParsesDottedTextsAndJsonObjects)
{
    // Any character but a line end can separate the numbers, and each number takes as many digits
    // as it can: "12345" splits into 1, 3 and 5 with 2 and 4 as separators. Parsing stops at the
    // first unusable number and keeps those before it, so "1.2.99999999999" gives 1.2.0, and a
    // text as minor leaves 4.0.0.
    const ParseCase cases[] = {
        {"10.7.1", {10, 7, 1}},
        {"10x7y1", {10, 7, 1}},
        {"10.7", {0, 0, 0}},
        {"10.7.1-beta", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"9.5.0", {9, 5, 0}},
        {"007.08.09", {7, 8, 9}},
        {"12345", {1, 3, 5}},
        {"1.2.99999999999", {1, 2, 0}},
        {"99999999999.1.1", {0, 0, 0}},
        {"1\n2.3", {0, 0, 0}},
        {R"({"major":10,"minor":8,"patch":0})", {10, 8, 0}},
        {R"({"major":10,"minor":8})", {10, 8, 0}},
        {R"({"major":true,"minor":2.9,"patch":3})", {1, 2, 3}},
        {R"({"major":4,"minor":"5","patch":6})", {4, 0, 0}},
        {R"({"major":99999999999,"minor":1,"patch":1})", {0, 0, 0}},
        {R"({"major":-3,"minor":1,"patch":-2147483648})", {-3, 1, -2147483648}},
        {R"({"major":1,)", {0, 0, 0}},
        {"[1,2,3]", {0, 0, 0}},
        {"10.5", {0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Version::parse(c.text), c.expected) << c.text;
}

TEST(Version, DottedMatchChoosesTheGroupsOfARegexMatch)
{
    const std::regex pattern(R"((\d+).(\d+).(\d+))");
    std::mt19937 engine(12345);
    // The dot stands in twice to make valid texts more frequent, and the line end tests the one
    // character that cannot separate.
    const std::string alphabet = "0123456789..x\n";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // At most eight characters, so no group is too long for std::stoi.
        const int length = int(engine() % 9);
        for (int i = 0; i < length; ++i)
            text += alphabet[engine() % alphabet.size()];
        Version expected;
        std::smatch match;
        if (std::regex_match(text, match, pattern))
            expected = {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
        EXPECT_EQ(Version::parse(text), expected) << '"' << text << '"';
    }
}

TEST(Version, LongLinesParseWithoutDeepRecursion)
{
    // A matcher that recurses for each character could run out of stack on such lengths. The first
    // text ends in a letter and cannot match; the second has leading zeros before its 3.
    EXPECT_EQ(Version::parse(std::string(1'000'000, '7') + "x"), Version{});
    EXPECT_EQ(Version::parse("1.2." + std::string(500'000, '0') + "3"), (Version{1, 2, 3}));
}

TEST(Version, TextAndOrder)
{
    EXPECT_EQ(apx::programVersion.toString(), "10.7.1");
    EXPECT_EQ((Version{0, 0, 0}).toString(), "0.0.0");
    EXPECT_LT((Version{9, 5, 0}), apx::programVersion);
    // A high patch number does not outweigh a lower minor number.
    EXPECT_LT((Version{10, 6, 99}), (Version{10, 7, 0}));
    EXPECT_GT((Version{11, 0, 0}), apx::programVersion);
    EXPECT_EQ(Version::parse(apx::programVersion.toString()), apx::programVersion);
}
