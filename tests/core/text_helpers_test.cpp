/*
 * Pins down the small text helpers by input and expected output, mostly at their edges: empty
 * items, missing separators, unclosed tags and blanks. The helpers hold no state between calls
 * here; only the file count needs a temporary folder.
 */
#include "core/text_helpers.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using Items = std::vector<std::string>;

TEST(TextHelpers, TrimAndListSplitting)
{
    // Blanks, tabs, CR and LF are trimmed, but a vertical tab is kept.
    EXPECT_EQ(apx::gf_trim(" \t\r\n"), "");
    EXPECT_EQ(apx::gf_trim("\t a b \r\n"), "a b");
    EXPECT_EQ(apx::gf_trim("\va\v"), "\va\v");
    // An item counts when any character follows the last comma. The blank at the end of ",a,,b, "
    // therefore gives a fifth, empty item, while "a,b," gives only two.
    EXPECT_EQ(apx::gf_commaListToVector(",a,,b, "), (Items{"", "a", "", "b", ""}));
    EXPECT_EQ(apx::gf_commaListToVector("a,b,"), (Items{"a", "b"}));
    EXPECT_EQ(apx::gf_commaListToVector(""), Items{});
    EXPECT_EQ(apx::gf_semicolonListToVector(" x ; y"), (Items{"x", "y"}));
    EXPECT_EQ(apx::gf_commaListToList("p, q"), (std::list<std::string>{"p", "q"}));
}

TEST(TextHelpers, SplitAtColon)
{
    struct Case {
        const char* text;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"key:value", "key", "value"},
        {"a:b:c", "a", "unchanged"},
        {"none", "none", ""},
        {"last:", "last", ""},
    };
    // The second argument starts with a marker text to show when it is written: no colon or
    // nothing behind it clears it, two colons leave it untouched.
    for (const auto& c : cases) {
        std::string after = "unchanged";
        EXPECT_EQ(apx::gf_splitAtColon(c.text, after), c.before) << c.text;
        EXPECT_EQ(after, c.after) << c.text;
    }
}

TEST(TextHelpers, RemoveBlanksAroundCommas)
{
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {{"A , B ,C", "A,B,C"}, {"A,B,", "A,B,"}, {"a b", "a b"}, {"a , b ,", "a,b"}};
    // The cases are copied because the helper changes its argument in place.
    for (auto c : cases) {
        apx::gf_removeBlanksAroundCommas(c.text);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(TextHelpers, UpperCaseAndPathTags)
{
    EXPECT_TRUE(apx::gf_equalsUpperCase(".CFG", ".cFg"));
    EXPECT_FALSE(apx::gf_equalsUpperCase(".CFG", ".cfg "));
    EXPECT_EQ(apx::gf_pathTagText("  <Path>C:\\A</Path>"), "C:\\A");
    // Without a closing tag the result is empty. A closing tag that stands before the opening one
    // is enough to get the rest of the text.
    EXPECT_EQ(apx::gf_pathTagText("<Path>open"), "");
    EXPECT_EQ(apx::gf_pathTagText("</Path><Path>rest"), "rest");
}

TEST(TextHelpers, NumberTexts)
{
    // Whole numbers lose their decimal point, while coordinates have six decimals.
    EXPECT_EQ(apx::gf_floatToText(24.0f), "24");
    EXPECT_EQ(apx::gf_floatToText(0.5f), "0.5");
    EXPECT_EQ(apx::gf_floatToText(-3.0f), "-3");
    EXPECT_EQ(apx::gf_floatToText(std::numeric_limits<float>::infinity()), "INF");
    EXPECT_EQ(apx::gf_latLonToText({51.5, -0.25}), "51.500000,-0.250000");
}

TEST(TextHelpers, CountFilesInFolder)
{
    apx::test::TempDir dir;
    EXPECT_EQ(apx::gf_countFilesInFolder("missing"), 0u);
    apx::test::writeFile("f/a.txt", "a");
    apx::test::writeFile("f/b.txt", "b");
    apx::test::writeFile("f/sub/c.txt", "c");
    // The subfolder and the file in it are not counted.
    EXPECT_EQ(apx::gf_countFilesInFolder("f"), 2u);
}

