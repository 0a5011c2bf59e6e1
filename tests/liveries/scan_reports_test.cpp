/*
 * Checks how the global report lists become files and log lines, and how they are cleared. Tests
 * fill the lists, have gf_writeScanReports write one file for each list with entries, and compare
 * the files and the log. The log has an errors part followed by an information part. Deleting old
 * files and emptying the lists in memory are separate calls, tested on their own.
 */
#include "liveries/scan_reports.h"

#include "liveries/dont_use_titles.h"
#include "tests/liveries/liveries_fixture.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class ScanReports : public LiveriesTest {
protected:
    // Only the information folder is made here. The errors folder has to come from the writer when
    // there is an error to report, which the tests below rely on.
    void SetUp() override
    {
        LiveriesTest::SetUp();
        fs::create_directories("output/info");
    }
};

} // namespace

TEST_F(ScanReports, EveryListGoesSortedToItsFileWithACountLine)
{
    // Sorting is by character code, so capitals come before small letters: XYZ stands above aal in
    // the file although it was added later.
    invalidAirlineCodeLines.add("aal          in b.cfg [fltsim.0]");
    invalidAirlineCodeLines.add("XYZ          in a.cfg [fltsim.1]");
    invalidModelCodeLines.add("b738             in a.cfg");
    // Fixes keep the order in which they were added; sorted, the B73H line would come first.
    gf_addCodeFixLine("Fix: NJE found in b.cfg changed into PVT");
    gf_addCodeFixLine("Fix: B73H found in a.cfg changed into B738");
    gf_addInvalidCfgFileLine("b.cfg contains a [fltsim.] section without a number");
    gf_addIncompleteSectionLine("dir [fltsim.0] misses title");
    noFltsimSectionLines.add("c.cfg");
    noFltsimSectionLines.add("a.cfg");
    // This list is not sorted either: "second" stays above "first" in the file.
    dbaseCorrectionLines = {"second", "first"};
    priorityDropLines.add("KLM B738 \"z\"");
    priorityDropLines.add("AAL B738 \"y\"");

    gf_writeScanReports();

    EXPECT_EQ(readFile("output/errors/InvalidAirlineCodes.txt"),
              "XYZ          in a.cfg [fltsim.1]\r\naal          in b.cfg [fltsim.0]\r\n");
    EXPECT_EQ(readFile("output/errors/InvalidAircraftCodes.txt"), "b738             in a.cfg\r\n");
    EXPECT_EQ(readFile("output/errors/Fixes.txt"),
              "Fix: NJE found in b.cfg changed into PVT\r\nFix: B73H found in a.cfg changed into B738\r\n");
    EXPECT_EQ(readFile("output/errors/InvalidAircraftCfgFiles.txt"), "b.cfg contains a [fltsim.] section without a number\r\n");
    EXPECT_EQ(readFile("output/errors/IncompleFltsimSections.txt"), "dir [fltsim.0] misses title\r\n");
    EXPECT_EQ(readFile("output/info/AircraftCfgWithNoFltsimSection.txt"), "a.cfg\r\nc.cfg\r\n");
    EXPECT_EQ(readFile("output/info/AirlineModelConversions.txt"), "second\r\nfirst\r\n");
    EXPECT_EQ(readFile("output/info/LiveriesSkippedOnPriority.txt"), "AAL B738 \"y\"\r\nKLM B738 \"z\"\r\n");
    // The order of the log lines is fixed and does not depend on the order in which the lists were
    // filled.
    EXPECT_THAT(logLines(),
                ElementsAre("\nErrors:", "2 invalid airline codes, see output/errors/InvalidAirlineCodes.txt",
                            "1 invalid model code, see output/errors/InvalidAircraftCodes.txt",
                            "2 code fixes, see output/errors/Fixes.txt",
                            "1 invalid aircraft.cfg files, see output/errors/InvalidAircraftCfgFiles.txt",
                            "1 incomplete [fltsim.x] sections, see output/errors/IncompleFltsimSections.txt",
                            "\nInformation:", "2 empty aircraft.cfg files, see output/info/AircraftCfgWithNoFltsimSection.txt",
                            "2 liveries updated with real live data from dbase, see output/info/AirlineModelConversions.txt",
                            "2 liveries skipped on priority, see output/info/LiveriesSkippedOnPriority.txt"));
}

// The singular differs from the plural just in the last s, hence "liverie".
TEST_F(ScanReports, CountLinesOfOneEntry)
{
    invalidAirlineCodeLines.add("x");
    invalidModelCodeLines.add("x");
    invalidModelCodeLines.add("y");
    priorityDropLines.add("x");
    gf_writeScanReports();
    const auto log = logLines();
    // Index 0 is the errors heading and index 3 the information heading, so the count lines are at
    // 1, 2 and 4.
    EXPECT_EQ(log[1], "1 invalid airline code, see output/errors/InvalidAirlineCodes.txt");
    EXPECT_EQ(log[2], "2 invalid model codes, see output/errors/InvalidAircraftCodes.txt");
    EXPECT_EQ(log[4], "1 liverie skipped on priority, see output/info/LiveriesSkippedOnPriority.txt");
}

TEST_F(ScanReports, OnlyInformationOrNothingIsNoError)
{
    // The first call has nothing to report and still logs both headings; the second adds one
    // information line. Neither may create the errors folder.
    gf_writeScanReports();
    noFltsimSectionLines.add("a.cfg");
    gf_writeScanReports();
    EXPECT_THAT(logLines(), ElementsAre("\nNo errors", "\nInformation:", "\nNo errors", "\nInformation:",
                                        "1 empty aircraft.cfg files, see output/info/AircraftCfgWithNoFltsimSection.txt"));
    EXPECT_FALSE(fs::exists("output/errors"));
}

TEST_F(ScanReports, WriterThatCannotWriteEndsSilently)
{
    // With the parent folder gone no report can be written. The heading is logged before the first
    // file is tried, then the writer stops: no count line, no information heading, and no
    // exception reaches the caller.
    fs::remove_all("output");
    gf_addIncompleteSectionLine("x");
    noFltsimSectionLines.add("a.cfg");
    gf_writeScanReports();
    EXPECT_THAT(logLines(), ElementsAre("\nErrors:"));
}

TEST_F(ScanReports, OldReportsGoButTheCacheAndTheConversionsStay)
{
    // All eight files must go, including InlineRegcodes.txt, which is not among the files the
    // first test expects from the writer.
    const char* reports[] = {"output/info/AircraftCfgWithNoFltsimSection.txt", "output/info/LiveriesSkippedOnPriority.txt",
                             "output/errors/InlineRegcodes.txt",            "output/errors/InvalidAirlineCodes.txt",
                             "output/errors/InvalidAircraftCodes.txt",      "output/errors/Fixes.txt",
                             "output/errors/InvalidAircraftCfgFiles.txt",   "output/errors/IncompleFltsimSections.txt"};
    for (const char* report : reports)
        writeFile(report, "old");
    writeFile("output/LiveriesScanned.xml", "<liveries />");
    writeFile("output/info/AirlineModelConversions.txt", "old");
    gf_deleteOldReports();
    for (const char* report : reports)
        EXPECT_FALSE(fs::exists(report)) << report;
    // Once its reports are gone the errors folder is empty and is removed too.
    EXPECT_FALSE(fs::exists("output/errors"));
    EXPECT_TRUE(fs::exists("output/LiveriesScanned.xml"));
    EXPECT_TRUE(fs::exists("output/info/AirlineModelConversions.txt"));
    EXPECT_THAT(logLines(), IsEmpty());
}

// The folder can't be removed while a file of the user is in it. The program's own report still
// goes, and the failure ends as a log line, not as an exception.
TEST_F(ScanReports, ForeignFileKeepsTheErrorsFolderAndIsLogged)
{
    writeFile("output/errors/Fixes.txt", "old");
    writeFile("output/errors/mine.txt", "user's");
    gf_deleteOldReports();
    EXPECT_FALSE(fs::exists("output/errors/Fixes.txt"));
    EXPECT_TRUE(fs::exists("output/errors/mine.txt"));
    const auto log = logLines();
    // Exactly one line is expected, and the size is asserted before the line is read. The text
    // after the prefix is left open.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("problems with removing previous files: "));
}

// One entry goes into each list, so a list forgotten by the reset would show up as a count line in
// the log.
TEST_F(ScanReports, ResetEmptiesEveryListAndTheTitles)
{
    invalidAirlineCodeLines.add("x");
    invalidModelCodeLines.add("x");
    gf_addCodeFixLine("x");
    gf_addInvalidCfgFileLine("x");
    gf_addIncompleteSectionLine("x");
    noFltsimSectionLines.add("x");
    dbaseCorrectionLines.push_back("x");
    priorityDropLines.add("x");
    scannedTitles.insert("t");
    dontUseTitles.push_back("t");
    gf_resetScanLists();
    gf_writeScanReports();
    EXPECT_THAT(logLines(), ElementsAre("\nNo errors", "\nInformation:"));
    // Inserting "t" again succeeds only if the set has forgotten it.
    EXPECT_TRUE(scannedTitles.insert("t"));
    EXPECT_THAT(dontUseTitles, IsEmpty());
    // The count is kept beside the lines, so it has to be reset as well.
    EXPECT_EQ(priorityDropLines.count, 0);
}
