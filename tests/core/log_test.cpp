/*
 * Follows the log from opening to closing: opening moves Log.txt to Log0.txt and Log0.txt to
 * Log00.txt, then writes a header line. The log is shared by the whole program, so a test that
 * gets it open also closes it. The banner test needs no file and compares returned text only.
 */
#include "core/log.h"

#include "core/errors.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using apx::test::readFile;
using apx::test::TempDir;

namespace {
std::string firstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// Stands for one run of the program, with the marker telling later which run a file came from.
void startOnce(const std::string& marker)
{
    apx::gf_openLog();
    apx::gf_logText(marker);
    apx::gf_closeLog();
}
} // namespace

TEST(Log, KeepsTwoOlderGenerationsOverFourStarts)
{
    TempDir dir;
    startOnce("first");
    EXPECT_FALSE(std::filesystem::exists("Log0.txt"));
    startOnce("second");
    startOnce("third");
    startOnce("fourth");
    EXPECT_NE(readFile("Log.txt").find("fourth"), std::string::npos);
    EXPECT_NE(readFile("Log0.txt").find("third"), std::string::npos);
    // The third start moved "first" here, and the fourth replaced it with "second".
    EXPECT_NE(readFile("Log00.txt").find("second"), std::string::npos);
}

TEST(Log, FirstGenerationAloneMovesOnAndStays)
{
    TempDir dir;
    apx::test::writeFile("Log0.txt", "old\r\n");
    apx::gf_openLog();
    apx::gf_closeLog();
    EXPECT_EQ(readFile("Log00.txt"), "old\r\n");
    // With no Log.txt to take its place, Log0.txt is kept, so both files hold the same text.
    EXPECT_EQ(readFile("Log0.txt"), "old\r\n");
}

TEST(Log, AFullDiskLosesNoEarlierLog)
{
    TempDir dir;
    // Twice the size limit set below, so a copy of this log could not be completed, whereas a
    // rename writes no content.
    const std::string previous(8192, 'p');
    apx::test::writeFile("Log.txt", previous);
    apx::test::writeFile("Log0.txt", "older\r\n");
    {
        const apx::test::FileSizeLimit fullDisk(4096);
        EXPECT_NO_THROW(apx::gf_openLog());
        apx::gf_closeLog();
    }
    EXPECT_EQ(readFile("Log0.txt"), previous);
    EXPECT_EQ(readFile("Log00.txt"), "older\r\n");
}

TEST(Log, HeaderLineAndLinePrefixes)
{
    TempDir dir;
    apx::gf_logText("before open is lost");
    apx::gf_openLog();
    apx::gf_logIndented("x");
    apx::gf_logLine(std::string("plain"));
    apx::gf_closeLog();
    apx::gf_logText("after close is lost");

    const std::string text = readFile("Log.txt");
    const std::string header = firstLine(text);
    // The 24 characters are the time in front, which differs from run to run, so only its length
    // is checked.
    EXPECT_EQ(header.size(), 24u + std::string(" (utc) Apronix_P3D version 10.7.1 for Prepar3D v5/v6").size());
    EXPECT_NE(header.find(" (utc) Apronix_P3D version 10.7.1 for Prepar3D v5/v6"), std::string::npos);
    EXPECT_EQ(text.substr(header.size()), "\r\n          x\r\nplain\r\n");
}

TEST(Log, WarningIsInTheFileAtOnceWithTheLinesBefore)
{
    TempDir dir;
    apx::gf_openLog();
    apx::gf_logText("buffered");
    apx::gf_logWarning("careful");
    // Read before closing, since closing would write out the buffered line as well and prove
    // nothing about the warning.
    const std::string text = readFile("Log.txt");
    EXPECT_NE(text.find("buffered\r\n===> careful\r\n"), std::string::npos);
    apx::gf_closeLog();
}

TEST(Log, StarBanner)
{
    struct Case {
        int64_t width, extra;
        bool lead, trail;
        std::string text, expected;
    };
    const std::string stars34(34, '*');
    // The width is not the final length: 70 with "abc" gives 34 + 5 + 34 = 73 characters after the
    // line end. Without text, extras of 9 and 10 both give 80 stars, and a text longer than the
    // width gets none.
    const Case cases[] = {
        {70, 0, true, false, "abc", "\n" + stars34 + " abc " + stars34},
        {70, 9, false, true, "", std::string(80, '*') + "\n"},
        {70, 10, false, true, "", std::string(80, '*') + "\n"},
        {4, 0, true, false, "sixsix", "\nsixsix"},
        {100 - 5, 0, true, false, "hello", "\n" + std::string(47, '*') + " hello " + std::string(47, '*')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apx::gf_starBanner(c.width, c.extra, c.lead, c.trail, c.text), c.expected) << c.text;
}

TEST(Log, UnwritableLogRaisesCode40)
{
    TempDir dir;
    // A link into a missing folder: nothing to keep, and nothing can be opened.
    std::filesystem::create_symlink("missing/Log.txt", "Log.txt");
    try {
        apx::gf_openLog();
        // The message is checked in the handler, so a call that returned normally would otherwise
        // pass.
        FAIL() << "no exception";
    } catch (const apx::SysErrorException& e) {
        EXPECT_STREQ(e.what(), "sys error 40: Failed to write file Log.txt");
    }
    // A failed opening must not leave the log marked as open.
    EXPECT_FALSE(apx::gf_logIsOpen());
}
