// The sources of the registration-code table one after the other: the liveries' own codes,
// the AIG data, the user's files; the clashes of the in-line codes; the AIG data's own rules.
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
#include "liveries/scanned_liveries.h"
#include "tests/liveries/regcode_fixture.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Each title names the source that is to give it the shared code, so the holder found at the end
// tells which source won.
const std::vector<LiveryData> threeLiveries = {livery("DLH", "A320", "Inline A320"), livery("DLH", "A321", "Aig A321"),
                                               livery("DLH", "A319", "User A319")};

// Takes a copy, so the shared list stays without codes; the first entry is "Inline A320".
std::vector<LiveryData> withInlineCode(std::vector<LiveryData> liveries, const std::string& code)
{
    liveries[0].regcode = code;
    return liveries;
}

} // namespace

TEST_F(RegcodeTest, LaterSourceTakesTheCodeFromAnEarlierOne)
{
    struct Case {
        bool aig;
        bool user;
        const char* holder;
    };
    // The case with both sources has to stay last, because the checks after the loop read the
    // result file and the codes that it leaves.
    for (const Case& c : {Case{false, false, "Inline A320"}, Case{true, false, "Aig A321"},
                          Case{false, true, "User A319"}, Case{true, true, "User A319"}}) {
        SCOPED_TRACE(testing::Message() << "aig " << c.aig << ", user " << c.user);
        // Takes away what the round before left. Otherwise the zip of the second case would still
        // feed the third, where the AIG data must be absent.
        resetCatalogue();
        fs::remove_all("input/my_regcodes");
        fs::create_directories("input/my_regcodes");
        fs::remove(server / "AIG-regcodes.zip");
        if (c.aig)
            serveAig({{"Aig A321", {"D-ABCD", "D-ABCE"}}});
        if (c.user)
            writeUserFile("mine.txt", {"User A319;D-ABCD, D-ABCF"});

        registerCodes(withInlineCode(threeLiveries, "D-ABCD"));

        EXPECT_EQ(titleOf("D-ABCD"), c.holder);
        // The message names the holder just before the user's file was read: the AIG title if that
        // data was served, otherwise the livery with the in-line code.
        const std::string previous = c.aig ? "Aig A321" : "Inline A320";
        if (c.user) {
            EXPECT_THAT(offlineRegcodeLines,
                        Contains("   regcode D-ABCD for \"User A319\", instead of the same for \"" + previous + "\""));
        }
    }
    // All three: the summaries count the move at each step.
    EXPECT_THAT(fileLines("output/info/OfflineRegcodes.txt"),
                ElementsAre("1 new regcode added from on-line AIG-regcodes data, 1 regcode replaced",
                            "Processing files in input/my_regcodes",
                            "   regcode D-ABCD for \"User A319\", instead of the same for \"Aig A321\"",
                            "input/my_regcodes/mine.txt: 1 new regcode added, 1 regcode replaced"));
    EXPECT_EQ(titleOf("D-ABCE"), "Aig A321");
    EXPECT_EQ(titleOf("D-ABCF"), "User A319");
}

TEST_F(RegcodeTest, InlineCodeStaysWithTheFirstLiveryAndClashesAreListed)
{
    // Three titles claim N901AN: the first keeps it and the other two are listed, each against the
    // holder and not against one another. The two "Shared" entries differ in airline but not in
    // title, and the check goes by title.
    std::vector<LiveryData> liveries = {livery("AAL", "B738", "First", false, "N901AN"),
                                        livery("DAL", "B738", "Second", false, "N901AN"),
                                        livery("UAL", "B738", "Third", false, "N901AN"),
                                        // one title under two airlines with one code is no clash
                                        livery("DLH", "B744", "Shared", false, "D-ABVM"),
                                        livery("GEC", "B744", "Shared", false, "D-ABVM"),
                                        livery("KLM", "B738", "No code")};
    registerCodes(liveries);

    EXPECT_EQ(titleOf("N901AN"), "First");
    EXPECT_EQ(titleOf("D-ABVM"), "Shared");
    // Six liveries leave two codes: clashes add nothing, and a livery without a code gives no
    // entry.
    EXPECT_EQ(liveryIndex.regcodeTitles.size(), 2u);
    EXPECT_THAT(fileLines("output/errors/InlineRegcodes.txt"),
                ElementsAre("[DAL B738] N901AN \"Second\" => in use by \"First\"",
                            "[UAL B738] N901AN \"Third\" => in use by \"First\""));
    EXPECT_THAT(logLines(), Contains("===> 2 in-line regcode clashes, see \"output/errors/InlineRegcodes.txt\""));
}

TEST_F(RegcodeTest, InlineCheckReportsALiveryMissingFromTheIndexAndWritesNoFileWithoutClash)
{
    registerCodes({livery("DLH", "A320", "Known", false, "D-AIZA")});
    // The folder is removed after the build, so its absence at the end shows that the check
    // creates it just for a clash.
    fs::remove_all("output/errors");
    // "Lost" joins the scanned list after the index was built, a state that the normal order of
    // calls does not give. The check is therefore called directly and not through registerCodes.
    scannedLiveries = {livery("DLH", "A320", "Known", false, "D-AIZA"), livery("DLH", "A321", "Lost", false, "D-AIZB")};

    gf_checkInlineRegcodes();

    EXPECT_THAT(logLines(), Contains("===> sys error: livery \"Lost\" for a [DLH A321] with regcode D-AIZB not available"));
    // The check reports the missing livery but does not add its code to the table.
    EXPECT_EQ(titleOf("D-AIZB"), "-");
    EXPECT_FALSE(fs::exists("output/errors"));
}

TEST_F(RegcodeTest, SingleClashKeepsThePluralWording)
{
    registerCodes({livery("DLH", "A320", "Known", false, "D-AIZA"), livery("DLH", "A319", "Other", false, "D-AIZA")});
    // The offline summaries do switch to "1 new regcode added"; this log line has one wording for
    // any number.
    EXPECT_THAT(logLines(), Contains("===> 1 in-line regcode clashes, see \"output/errors/InlineRegcodes.txt\""));
}

TEST_F(RegcodeTest, AigDataCountsAddedReplacedAndSpecial)
{
    // New are G-XLEA, G-XLEB, G-EZAA, the code of 12 characters and D-AILA, which makes 5.
    // Replaced are G-XLEA, when it moves to "Plain", and D-AILB, which makes 2. The title that is
    // not installed and the code of 13 characters count nowhere.
    serveAig({{"Special", {"G-XLEA", "G-XLEB"}, "yes"},
              {"Plain", {"G-EZAA"}},
              {"Plain", {"G-XLEA"}},            // takes G-XLEA from Special
              {"Not installed", {"G-EZAB"}},
              {"Plain", {"ABCDEFGHIJKL", "ABCDEFGHIJKLM"}}, // the stored 13 characters are skipped
              {"Inline", {"D-AILA"}, "0"},      // held by its own title already: added, unchanged
              {"Plain", {"D-AILB"}}});          // held by another title in-line: replaced
    registerCodes({livery("DLH", "A319", "Inline", false, "D-AILA"), livery("DLH", "A320", "Special"),
                   livery("DLH", "A321", "Plain"), livery("DLH", "B738", "Other", false, "D-AILB")});

    EXPECT_EQ(titleOf("G-XLEA"), "Plain");
    EXPECT_EQ(titleOf("G-XLEB"), "Special");
    EXPECT_EQ(titleOf("G-EZAB"), "-");
    // Twelve characters are the longest code taken; the next one, with 13, is dropped.
    EXPECT_EQ(titleOf("ABCDEFGHIJKL"), "Plain");
    EXPECT_EQ(titleOf("ABCDEFGHIJKLM"), "-");
    EXPECT_EQ(titleOf("D-AILA"), "Inline");
    EXPECT_EQ(titleOf("D-AILB"), "Plain");
    // Losing G-XLEA does not end the mark of "Special", and taking it does not mark "Plain".
    EXPECT_THAT(specialTitles(), ElementsAre("Special"));
    // Special is counted by code here, 2 for G-XLEA and G-XLEB, though one of them moves on later.
    // The log line below counts titles and so gives 1.
    EXPECT_THAT(fileLines("output/info/OfflineRegcodes.txt"),
                ElementsAre("5 new regcodes added from on-line AIG-regcodes data, 2 regcodes replaced, "
                            "2 regcodes defined as special"));
    EXPECT_THAT(logLines(), Contains("1 special liveries"));
    // The build removes its temporary download when it is done.
    EXPECT_FALSE(fs::exists("input/temp.xml"));
}

TEST_F(RegcodeTest, SpecialAttributeFollowsTheXmlTruthRule)
{
    std::vector<AigLivery> data;
    std::vector<LiveryData> liveries;
    // The expected values agree with as_bool of pugixml, which looks at the first character alone:
    // 1, t, T, y and Y are true. For the empty text aigXml writes no attribute, so the last case
    // covers a missing one.
    const std::vector<std::pair<std::string, bool>> cases = {{"yes", true},  {"Y", true},   {"1", true},
                                                             {"true", true}, {"T", true},   {"no", false},
                                                             {"0", false},   {"false", false}, {"", false}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string title = "Title " + std::to_string(i);
        // Each title has a code of its own, so no replacement can disturb the marks.
        data.push_back({title, {"REG" + std::to_string(i)}, cases[i].first});
        liveries.push_back(livery("DLH", "A320", title));
    }
    serveAig(data);
    registerCodes(liveries);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(liveryIndex.specialTitles.contains("Title " + std::to_string(i)), cases[i].second)
            << "special=\"" << cases[i].first << "\"";
}

TEST_F(RegcodeTest, AigFileWithoutItsElementStillSummarises)
{
    // Served as raw text because aigXml can write just the right top element. The title is
    // installed below, so an empty table shows that the livery was not looked for under another
    // element.
    serveAigZipEntry("<other><livery title=\"Plain\" reg=\"X2oG]J\" /></other>");
    registerCodes({livery("DLH", "A321", "Plain")});
    // A file that loads gets its summary even with nothing in it, and zero takes the plural.
    EXPECT_THAT(fileLines("output/info/OfflineRegcodes.txt"),
                ElementsAre("0 new regcodes added from on-line AIG-regcodes data"));
    EXPECT_THAT(liveryIndex.regcodeTitles, IsEmpty());
}

TEST_F(RegcodeTest, MissingOrBrokenAigDownloadIsWarnedAndTheUserFilesFollow)
{
    struct Case {
        const char* name;
        // The prefix "zip:" means text to be packed as the archive's entry; any other text is
        // written as the archive file itself.
        std::string zip; // empty: nothing on the server
        std::vector<std::string> warnings;
        // What the AIG step puts into the result file, ahead of the lines for the user's files.
        std::vector<std::string> firstLines;
    };
    // Each case fails one step later than the one before: download, unzipping, parsing. The first
    // two are told in the log, while broken XML is told in the result file, because by then there
    // was a file to read.
    const std::vector<Case> cases = {
        {"missing", "", {"===> downloading AIG-regcodes failed?", "===> reading AIG-regcodes failed?"}, {}},
        {"not a zip", "PK no archive", {"===> unzipping AIG-regcodes failed?", "===> reading AIG-regcodes failed?"}, {}},
        {"broken xml", "zip:<AIG-regcodes><livery", {}, {"===>  Failed to load AIG-regcodes file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetCatalogue();
        offlineRegcodeLines.clear();
        fs::remove(server / "AIG-regcodes.zip");
        if (c.zip.starts_with("zip:"))
            serveAigZipEntry(c.zip.substr(4));
        else if (!c.zip.empty())
            writeFile(server / "AIG-regcodes.zip", c.zip);
        writeUserFile("mine.txt", {"User A319;D-ABCD"});
        // The log grows through the whole test, so each round looks just at the lines after this
        // mark; a warning of an earlier case could otherwise satisfy a later one.
        const size_t logStart = logLines().size();

        registerCodes({livery("DLH", "A319", "User A319")});

        const std::vector<std::string> all = logLines();
        const std::vector<std::string> log(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
        for (const std::string& warning : c.warnings)
            EXPECT_THAT(log, Contains(warning));
        // Of the three cases this is the broken XML, where the file was there and the warning
        // about reading must not appear.
        if (c.warnings.empty()) {
            EXPECT_THAT(log, Not(Contains("===> reading AIG-regcodes failed?")));
        }
        EXPECT_EQ(titleOf("D-ABCD"), "User A319");
        std::vector<std::string> expected = c.firstLines;
        expected.push_back("Processing files in input/my_regcodes");
        // The user's line has a single code, which marks its title as special; hence the second
        // count.
        expected.push_back("input/my_regcodes/mine.txt: 1 new regcode added, 1 regcode defined as special");
        EXPECT_EQ(fileLines("output/info/OfflineRegcodes.txt"), expected);
        EXPECT_THAT(log, Contains("Offline regcode files processed, results can be found in "
                                  "\"output/info/OfflineRegcodes.txt\""));
        // The temporary file must be gone after a failure too.
        EXPECT_FALSE(fs::exists("input/temp.xml"));
    }
}

TEST_F(RegcodeTest, NoSourceLeavesNoResultFile)
{
    // A result file of an earlier run would pass for the result of this one, so the build has to
    // delete it. SetUp creates the user folder, which is why it is removed here; no zip is served
    // either.
    writeFile("output/info/OfflineRegcodes.txt", "of an earlier run\r\n");
    fs::remove_all("input/my_regcodes");
    registerCodes({livery("DLH", "A319", "Some A319", false, "D-AILA")});
    EXPECT_FALSE(fs::exists("output/info/OfflineRegcodes.txt"));
    // In-line codes need neither of the two other sources.
    EXPECT_EQ(titleOf("D-AILA"), "Some A319");
}
