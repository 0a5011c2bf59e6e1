// The don't-use titles of the AIG data and of the user's files, and a barred livery kept out
// of the catalogue.
#include "core/download.h"
#include "liveries/aircraft_cfg_reader.h"
#include "liveries/dont_use_titles.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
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

// Copies the list into a vector, so the matchers can compare order and repeated titles.
std::vector<std::string> titlesOf(const TitleList& list) { return {list.begin(), list.end()}; }

} // namespace

TEST_F(RegcodeTest, AigDontUseTitlesAreTheLiveriesWithoutCodes)
{
    // One entry for each rule: a livery without codes is barred, one with codes is not, a special
    // attribute makes no difference, a repeated title enters once with a log line, and an empty
    // title is passed over.
    writeFile("input/temp.xml", aigXml({{"Barred one"},
                                        {"Has codes", {"D-ABCD"}},
                                        {"Barred two", {}, "true"},
                                        {"Barred one"},
                                        {""}}));
    // The reader adds to the list and does not clear it, so a title put in before must stay in
    // front.
    dontUseTitles = {"Earlier"};

    gf_readAigDontUseTitles("input/temp.xml");

    EXPECT_THAT(titlesOf(dontUseTitles), ElementsAre("Earlier", "Barred one", "Barred two"));
    EXPECT_TRUE(gf_isDontUseTitle("Barred two"));
    // Titles are compared with their case, so a small first letter is already another title.
    EXPECT_FALSE(gf_isDontUseTitle("barred two"));
    EXPECT_FALSE(gf_isDontUseTitle("Has codes"));
    const auto log = logLines();
    EXPECT_THAT(log, Contains("===> don't use title \"Barred one\" not unique in AIG-regcodes"));
    // The count covers just what this call added: "Earlier" and the second "Barred one" are not in
    // it.
    EXPECT_THAT(log, Contains("2 don't use titles read"));
}

TEST_F(RegcodeTest, AigDontUseReaderCountsNothingFromAFileThatDoesNotLoadOrHasNoData)
{
    // XML that breaks off fails to load, while the second file loads but lacks the AIG-regcodes
    // element. Both end in the summary with 0, so that line is expected twice.
    writeFile("input/temp.xml", "<AIG-regcodes><livery title=");
    gf_readAigDontUseTitles("input/temp.xml");
    writeFile("input/temp.xml", "<other />");
    gf_readAigDontUseTitles("input/temp.xml");
    EXPECT_THAT(titlesOf(dontUseTitles), IsEmpty());
    const auto log = logLines();
    EXPECT_THAT(log, Contains("===> Failed to load AIG-regcodes file input/temp.xml"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "0 don't use titles read"), 2);
}

TEST_F(RegcodeTest, UserDontUseTitlesAreLoneTitlesLongerThanEightCharacters)
{
    // The first two lines sit on either side of the length limit: 8 characters are passed over, 9
    // are taken. A title with codes is never barred, but its repetition in one file gets a log
    // line of its own wording.
    writeUserFile("a.txt", {"12345678", "123456789", "Barred title", "Barred title", "Coded;D-ABCD", "Coded;D-ABCE",
                            "Barred in both"});
    writeUserFile("b.txt", {"Barred in both", "Also barred"}, CfgEncoding::utf16Le);

    gf_readMyDontUseTitles();

    // Repetition is checked within one file, so "Barred in both" stands twice, once from each
    // file. That makes 3 titles from a.txt and 2 from b.txt, the 5 of the summary.
    EXPECT_THAT(titlesOf(dontUseTitles),
                ElementsAre("123456789", "Barred title", "Barred in both", "Barred in both", "Also barred"));
    const auto log = logLines();
    EXPECT_THAT(log, Contains("===> don't use title \"Barred title\" not unique in file input/my_regcodes/a.txt"));
    EXPECT_THAT(log, Contains("===> title \"Coded\" not unique in file input/my_regcodes/a.txt"));
    EXPECT_THAT(log, Not(Contains(testing::HasSubstr("Barred in both\" not unique"))));
    EXPECT_THAT(log, Contains("5 don't use titles read from files in input/my_regcodes"));
}

TEST_F(RegcodeTest, DontUseTitleStaysOutOfTheCatalogueAndItsCodes)
{
    // The sample server's data bars one livery of the sample package.
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "sample/server/AIG-regcodes.zip",
                  server / "AIG-regcodes.zip");
    useKnownCodes({"A320"}, {"AFR", "DLH", "EZY", "ZZZ"});
    ASSERT_TRUE(gf_downloadAigRegcodes(gf_aigRegcodesFile()));
    // The barred titles must be known before the configuration file is read, because the reader
    // itself leaves such liveries out.
    gf_readAigDontUseTitles(gf_aigRegcodesFile());
    EXPECT_THAT(titlesOf(dontUseTitles), ElementsAre("Apronix A320 easyJet Old Colours"));
    // The user's file tries to give codes to the barred title. The Air France line is the control:
    // its code arrives, so the file was read and a missing G-EZTA comes from the barred title
    // alone.
    writeUserFile("mine.txt", {"Apronix A320 easyJet Old Colours;G-EZTA,G-EZTB", "Apronix A320 Air France;F-GKXB"});

    const fs::path cfg = fs::path(APX_SOURCE_DIR) / "sample/sim/Addons/Apronix AI Traffic/SimObjects/Airplanes/AI_A320/Aircraft.CFG";
    const std::list<LiveryData> found = lf_searchLiveriesinFile(1, cfg);
    std::vector<LiveryData> liveries(found.begin(), found.end());
    for (const LiveryData& record : liveries)
        EXPECT_NE(record.title, "Apronix A320 easyJet Old Colours");
    // Stops here when the reader gave another number, since the index checks below would then
    // prove nothing about the barred title.
    ASSERT_EQ(liveries.size(), 3u);
    registerCodes(liveries);

    EXPECT_TRUE(gf_liveryIndexTitle("Apronix A320 easyJet Old Colours").empty());
    EXPECT_EQ(titleOf("G-EZTA"), "-");
    EXPECT_EQ(titleOf("F-GKXB"), "Apronix A320 Air France");
}
