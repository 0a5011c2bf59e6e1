/*
 * Tests the reading of an aircraft.cfg, first step by step (header numbers, the numbering check,
 * the split into sections, the model code) and then as a whole through lf_searchLiveriesinFile.
 * Files are written into a test folder and the resulting records compared as text. Faults do not
 * come back as return values alone: the readers add lines to shared report lists and claim titles
 * in scannedTitles. A test that reads repeatedly and expects exact contents therefore clears them
 * between its rounds.
 */
#include "liveries/aircraft_cfg_reader.h"

#include "core/task_limiter.h"
#include "liveries/code_fixes.h"
#include "liveries/scan_reports.h"
#include "tests/liveries/liveries_fixture.h"

#include <gmock/gmock.h>
#include <thread>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Gives the tests an aircraft folder whose texture folders match the texture= values of
// typicalFile, with cfgPath as the place for the file itself.
class AircraftCfgReader : public LiveriesTest {
protected:
    void SetUp() override
    {
        LiveriesTest::SetUp();
        folder = dir / "AI_B738";
        makeEntries(folder, {"model/", "texture.AAL/", "texture.KLM/", "B738.air"});
        cfgPath = folder / "aircraft.cfg";
    }

    // Writes the lines to cfgPath, replacing what a former call put there, and reads them back.
    // The 4 passed on here is the 4 in the fifth field of the expected records.
    std::list<LiveryData> readFile(const std::vector<std::string>& lines, CfgEncoding encoding = CfgEncoding::plain,
                                   std::string_view lineEnd = "\r\n")
    {
        writeCfgFile(cfgPath, lines, encoding, lineEnd);
        return lf_searchLiveriesinFile(4, cfgPath);
    }

    std::string path() const { return cfgPath.string(); }

    fs::path folder;
    fs::path cfgPath;
};

// The readers take a file's lines as views into its text.
std::vector<std::string_view> views(const std::vector<std::string>& lines) { return {lines.begin(), lines.end()}; }

// Puts a title line after each header, so that no section is empty.
std::vector<std::string> headers(std::initializer_list<const char*> texts)
{
    std::vector<std::string> lines;
    for (const char* text : texts) {
        lines.emplace_back(text);
        lines.emplace_back("title=x");
    }
    return lines;
}

// A typical file: two liveries, a [General] section after them, the model code at the end.
const std::vector<std::string> typicalFile = {
    "// AI Boeing 737-800",   "[fltsim.0]",         "title=AI B738 KLM", "sim=B738",
    "texture=KLM",            "atc_id=PH-BXA",      "atc_parking_codes=KLM",
    "",                       "[fltsim.1]",         "title=AI B738 American \xc3\x84", "sim=B738",
    "texture=AAL",            "atc_parking_types=GATE,CARGO", "atc_parking_codes=AAL",
    "",                       "[General]",          "atc_type=BOEING",   "atc_model=B738",
};

} // namespace

TEST_F(AircraftCfgReader, HeaderNumbersAreRecognised)
{
    struct Case {
        const char* line;
        const char* number;
    };
    // A well-formed header gives its digits, blanks around it ignored. Comments and other sections
    // give an empty text. Some headers with foreign text before or after them give "10000"
    // whatever their own number is, as the lines with 0 and 2 show.
    const Case cases[] = {{"[FltSim.3]", "3"},      {"  [fltsim.12]\t", "12"}, {"[fltsim.0] // x", "10000"},
                          {"[FltSim.x]", ""},       {"//[fltsim.1]", ""},      {"x[FLTSIM.2]", "10000"},
                          {"[FltSim.1] ;x", ""},    {"[General]", ""},         {"/", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(lf_fltsimNumberText(c.line), c.number) << c.line;
}

TEST_F(AircraftCfgReader, SectionsMustBeNumberedWithoutGapOrRepetition)
{
    struct Case {
        std::vector<std::string> lines;
        bool readable;
        std::string fault; // the text after " contains ", if any
    };
    // Order does not matter, so 2, 0, 1 is readable. The numbers must be exactly 0 to n-1: with 0
    // and 2 the fault is at 2, with 1 and 2 already at 1, and a second 0 is a fault at 0. The last
    // row has two faults, of which only the one in the numbering is reported.
    const Case cases[] = {
        {headers({"[fltsim.2]", "[fltsim.0]", "[fltsim.1]"}), true, ""},
        {headers({"[fltsim.0]", "[fltsim.2]"}), false, "non-consecutive [fltsim.x] numbers at .x=2"},
        {headers({"[fltsim.1]", "[fltsim.2]"}), false, "non-consecutive [fltsim.x] numbers at .x=1"},
        {headers({"[fltsim.0]", "[fltsim.0]"}), false, "non-consecutive [fltsim.x] numbers at .x=0"},
        {headers({"[fltsim.0]", "[fltsim.1] ;x"}), false, "a [fltsim.] section without a number"},
        {headers({"[fltsim.1]", "[fltsim.1] ;x"}), false, "non-consecutive [fltsim.x] numbers at .x=1"},
    };
    for (const auto& c : cases) {
        // The list is shared and grows with each fault, so without this a case would also see the
        // lines of the cases before it.
        invalidCfgFileLines.lines.clear();
        EXPECT_EQ(lf_checkFltsimNumbers(views(c.lines), cfgPath), c.readable) << c.fault;
        if (c.fault.empty())
            EXPECT_THAT(asVector(invalidCfgFileLines.lines), IsEmpty());
        else
            EXPECT_THAT(asVector(invalidCfgFileLines.lines), ElementsAre(path() + " contains " + c.fault));
    }
    EXPECT_THAT(asVector(noFltsimSectionLines.lines), IsEmpty());
}

TEST_F(AircraftCfgReader, NumberBeyondThirtyTwoBitsIsWarnedAndNotReported)
{
    // 99999999999 does not fit into 32 bits. The file is refused as with a gap, but the only trace
    // is the line in the log.
    EXPECT_FALSE(lf_checkFltsimNumbers(views(headers({"[fltsim.0]", "[fltsim.99999999999]"})), cfgPath));
    EXPECT_THAT(logLines(), ElementsAre("===> fltsim num [fltsim.99999999999] incorrect"));
    EXPECT_THAT(asVector(invalidCfgFileLines.lines), IsEmpty());
}

TEST_F(AircraftCfgReader, TenThousandSectionsLetAMalformedHeaderPassAsTheNext)
{
    // Numbers 0 to 9999 are taken, so the next one due is 10000. That is also what a malformed
    // header can count as, and so the last line fits the sequence.
    std::vector<std::string> lines;
    for (int i = 0; i < 10000; ++i)
        lines.push_back("[fltsim." + std::to_string(i) + "]");
    lines.push_back("[fltsim.x]x");
    EXPECT_TRUE(lf_checkFltsimNumbers(views(lines), cfgPath));
}

TEST_F(AircraftCfgReader, SectionsEndAtOtherHeadersNearTheLineStart)
{
    const std::vector<std::string> lines = {
        "title=before",   "[fltsim.0]",  "title=Livery [old]", "     [x] end", "title=ignored", "[fltsim.1]",
        "a=1",            "",            "//[fltsim.2]",       "title=ignored", "[fltsim.2]",   "b=2",
        "      [x] kept", "texture=[old]",
    };
    std::vector<std::vector<std::string>> sections;
    // Lines before the first header belong to no section. The bracket after five blanks ends
    // section 0, while the one after six blanks stays in section 2, as do brackets inside a value.
    // The commented header ends section 1 without opening another, so the title below it is
    // dropped.
    lf_splitSections(SectionKind::fltsim, views(lines), [&](std::vector<std::string>& s) { sections.push_back(s); });
    EXPECT_THAT(sections, ElementsAre(ElementsAre("[fltsim.0]", "title=Livery [old]"), ElementsAre("[fltsim.1]", "a=1", ""),
                                      ElementsAre("[fltsim.2]", "b=2", "      [x] kept", "texture=[old]")));
    // IVAO model sets end a section at any "[".
    sections.clear();
    // Here "title=Livery [old]" already ends section 0 and is itself left out, and the bracket
    // after six blanks ends section 2.
    lf_splitSections(SectionKind::ivao, views(lines), [&](std::vector<std::string>& s) { sections.push_back(s); });
    EXPECT_THAT(sections, ElementsAre(ElementsAre("[fltsim.0]"), ElementsAre("[fltsim.1]", "a=1", ""),
                                      ElementsAre("[fltsim.2]", "b=2")));
}

TEST_F(AircraftCfgReader, ModelCodeIsKnownFixedOrReported)
{
    modelFixes = {{"B73H", "B738"}};
    const std::vector<std::string> tail = {"[fltsim.0]", "title=t"};
    // Places the line between the header and the title, hence inside the section.
    auto withModel = [&](const std::string& line) {
        std::vector<std::string> lines = tail;
        lines.insert(lines.begin() + 1, line);
        return lines;
    };
    EXPECT_EQ(lf_modelCodeOfFile(cfgPath, views(withModel("atc_model = B738"))), "B738"); // inside a section it counts too
    EXPECT_EQ(lf_modelCodeOfFile(cfgPath, views(withModel("atc_model=B73H"))), "B738");
    // Codes are compared with their case: b738 is not B738, and no fix is listed for it.
    EXPECT_EQ(lf_modelCodeOfFile(cfgPath, views(withModel("atc_model=b738"))), "");
    EXPECT_EQ(lf_modelCodeOfFile(cfgPath, views(withModel("atc_model=ABCDEFGHIJKLMNOPQ"))), "");
    EXPECT_EQ(lf_modelCodeOfFile(cfgPath, views(withModel("//atc_model=B738"))), "");
    EXPECT_THAT(asVector(codeFixLines.lines), ElementsAre("Fix: B73H found in " + path() + " changed into B738"));
    // The report pads a code to 16 characters, so b738 gets 12 blanks. The 17 letters of the other
    // code are neither padded nor cut.
    EXPECT_THAT(asVector(invalidModelCodeLines.lines),
                ElementsAre("b738" + std::string(12, ' ') + " in " + path(), "ABCDEFGHIJKLMNOPQ in " + path()));
    // The commented-out line counts as no line at all, which is why it is reported as missing and
    // not as an invalid code.
    EXPECT_THAT(asVector(invalidCfgFileLines.lines),
                ElementsAre("Line atc_model= is missing in [General] section of " + path()));
}

TEST_F(AircraftCfgReader, EveryEncodingAndLineEndGivesTheSameRecords)
{
    // AAL comes first although its section is the second in the file. Its parking type CARGO makes
    // it cargo, while the section without types is pax. The empty field is the atc_id that the
    // American section lacks.
    const std::vector<std::string> expected = {"AAL|B738|AI B738 American \xc3\x84||4|cargo", "KLM|B738|AI B738 KLM|PH-BXA|4|pax"};
    for (const auto encoding : {CfgEncoding::plain, CfgEncoding::utf8Bom, CfgEncoding::utf16Le, CfgEncoding::utf16Be})
        for (const std::string_view lineEnd : {"\r\n", "\n"}) {
            // A title goes to the first reader that claims it, so each of the eight rounds has to
            // start with none claimed.
            scannedTitles.clear();
            EXPECT_EQ(describe(readFile(typicalFile, encoding, lineEnd)), expected)
                << static_cast<int>(encoding) << " " << lineEnd.size();
        }
    EXPECT_THAT(asVector(incompleteSectionLines.lines), IsEmpty());
    EXPECT_THAT(asVector(invalidCfgFileLines.lines), IsEmpty());
}

TEST_F(AircraftCfgReader, FileWithoutSectionsAndModelIsListedTwice)
{
    // Both faults are listed: the missing sections do not keep the reader from looking for the
    // model.
    EXPECT_THAT(readFile({"[General]", "atc_type=BOEING"}), IsEmpty());
    EXPECT_THAT(asVector(noFltsimSectionLines.lines), ElementsAre(path()));
    EXPECT_THAT(asVector(invalidCfgFileLines.lines),
                ElementsAre("Line atc_model= is missing in [General] section of " + path()));
}

TEST_F(AircraftCfgReader, RefusedFilesGiveNoRecords)
{
    auto numbered = typicalFile;
    // Index 8 is the second header, so the numbers become 0 and 2.
    numbered[8] = "[fltsim.2]";
    EXPECT_THAT(readFile(numbered), IsEmpty());
    auto unknownModel = typicalFile;
    unknownModel.back() = "atc_model=X738";
    EXPECT_THAT(readFile(unknownModel), IsEmpty());
    EXPECT_THAT(lf_searchLiveriesinFile(1, folder / "missing.cfg"), IsEmpty());
    // One line comes from the numbering and one from the model code. The missing file adds to
    // neither list.
    EXPECT_EQ(invalidCfgFileLines.lines.size(), 1u);
    EXPECT_EQ(invalidModelCodeLines.lines.size(), 1u);
    // A refused file must not claim its titles, or another file with the same title would lose its
    // records.
    EXPECT_FALSE(scannedTitles.contains("AI B738 KLM"));
}

TEST_F(AircraftCfgReader, LinesOfAnyLengthAreRead)
{
    auto lines = typicalFile;
    std::string codes;
    // Ends at 50004 characters, 5556 repetitions of nine. The expected records still hold KLM and
    // AAL only once for this section.
    while (codes.size() < 50000)
        codes += "KLM, AAL,";
    lines[6] = "atc_parking_codes=" + codes + "DLH"; // the KLM section's codes
    const std::string longTitle = "AI B738 " + std::string(100000, 'A');
    lines[9] = "title=" + longTitle; // the AAL section's title
    // Inserted last because it moves all the indices used above. It stands before the first
    // header, so its brackets cut no section short.
    lines.insert(lines.begin(), std::string(100000, '['));
    const auto liveries = readFile(lines);
    EXPECT_THAT(describe(liveries),
                ElementsAre("AAL|B738|" + longTitle + "||4|cargo", "AAL|B738|AI B738 KLM|PH-BXA|4|pax",
                            "DLH|B738|AI B738 KLM|PH-BXA|4|pax", "KLM|B738|AI B738 KLM|PH-BXA|4|pax"));
    EXPECT_THAT(asVector(incompleteSectionLines.lines), IsEmpty());
}

TEST_F(AircraftCfgReader, FileSystemFailureInASectionIsLoggedAndPassedOn)
{
    auto lines = typicalFile;
    // A folder that is merely absent would be an ordinary "not found". A name of this length makes
    // the file system call itself fail, which is the case wanted here.
    lines[4] = "texture=" + std::string(300, 'x'); // a name longer than the file system allows
    writeCfgFile(cfgPath, lines);
    EXPECT_THROW(lf_searchLiveriesinFile(4, cfgPath), fs::filesystem_error);
    const auto log = logLines();
    // The exception is logged twice on its way out, first by the section's function and then by
    // the file's.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_THAT(log[0], HasSubstr("exception in lf_procesFltSimSection: "));
    EXPECT_THAT(log[0], HasSubstr(", file: " + path()));
    EXPECT_THAT(log[1], HasSubstr("exception in lf_searchLiveriesinFile " + path() + ": "));
}

TEST_F(AircraftCfgReader, RecordsOfAFileStayInLiveryOrderWhenAFixRenamesACode)
{
    govFixCodes = {"GAF"};
    auto lines = typicalFile;
    lines[6] = "atc_parking_codes=GAF,KLM"; // GAF becomes PVT, which sorts after KLM
    // GAF sorts before KLM but PVT after it. Records kept in the order of the codes as read would
    // put PVT second.
    EXPECT_EQ(describe(readFile(lines)),
              (std::vector<std::string>{"AAL|B738|AI B738 American \xc3\x84||4|cargo", "KLM|B738|AI B738 KLM|PH-BXA|4|pax",
                                        "PVT|B738|AI B738 KLM|PH-BXA|4|pax"}));
}

TEST_F(AircraftCfgReader, EveryWayOutGivesTheTaskSlotBackOnce)
{
    writeCfgFile(cfgPath, typicalFile);
    auto failing = typicalFile;
    failing[4] = "texture=" + std::string(300, 'x');
    const fs::path failingPath = folder / "sim.cfg";
    writeCfgFile(failingPath, failing);

    // Three calls, one that succeeds, one without a file and one that throws, must each take
    // exactly one off the count: 10 becomes 7. A slot not given back would leave 8, one given back
    // twice 6.
    taskLimiter.count = 10;
    EXPECT_EQ(lf_searchLiveriesinFile(1, cfgPath).size(), 2u);
    EXPECT_THAT(lf_searchLiveriesinFile(1, folder / "missing.cfg"), IsEmpty());
    EXPECT_THROW(lf_searchLiveriesinFile(1, failingPath), fs::filesystem_error);
    EXPECT_EQ(taskLimiter.count, 7);
}

TEST_F(AircraftCfgReader, ParallelReadersGiveATitleToOneFileOnly)
{
    constexpr int files = 16;
    for (int i = 0; i < files; ++i) {
        const fs::path aircraft = folder / ("cfg" + std::to_string(i));
        makeEntries(aircraft, {"model/", "texture.KLM/", "B738.air"});
        // Every file holds the shared title with two codes and a title of its own with one code.
        writeCfgFile(aircraft / "aircraft.cfg",
                     {"[fltsim.0]", "title=Shared Title", "sim=B738", "texture=KLM", "atc_parking_codes=KLM,AAL",
                      "[fltsim.1]", "title=Own Title " + std::to_string(i), "sim=B738", "texture=KLM",
                      "atc_parking_codes=KLM", "[General]", "atc_model=B738"});
    }
    // Sized before the threads start, so that each thread writes only its own element and the
    // vector never moves. No lock is needed for the results.
    std::vector<std::list<LiveryData>> results(files);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes i while the threads run.
    for (int i = 0; i < files; ++i)
        threads.emplace_back([&, i] {
            results[i] = lf_searchLiveriesinFile(1, folder / ("cfg" + std::to_string(i) + "/aircraft.cfg"));
        });
    // The results and the report lists may be read only after all threads have ended.
    for (auto& thread : threads)
        thread.join();
    size_t shared = 0, own = 0;
    for (const auto& result : results)
        for (const auto& livery : result)
            (livery.title == "Shared Title" ? shared : own) += 1;
    EXPECT_EQ(shared, 2u); // both codes of the one section that claimed it
    EXPECT_EQ(own, static_cast<size_t>(files));
    // The 15 files that came too late add two lines each, 30 in all.
    EXPECT_EQ(incompleteSectionLines.lines.size(), 2u * (files - 1));
}
