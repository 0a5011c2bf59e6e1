// The user's registration-code files: which files, in which order, any encoding, and the
// rules of a line.
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
#include "liveries/user_regcodes.h"
#include "tests/liveries/regcode_fixture.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The liveries share airline and type, so the title alone decides which one a line means.
std::vector<LiveryData> installed(const std::vector<std::string>& titles)
{
    std::vector<LiveryData> liveries;
    for (const std::string& title : titles)
        liveries.push_back(livery("DLH", "A320", title));
    return liveries;
}

} // namespace

TEST_F(RegcodeTest, LineFormsDecideCodesAndSpecialMarks)
{
    // Added are D-ABCD to D-ABCH, the code of 12 characters and D-ABCK, 7 in all. A third item
    // other than "#" drops its line without a message, and so do a lone title, an empty line and a
    // title that is not installed. Four items are a wrong format.
    writeUserFile("mine.txt", {"One code;D-ABCD",
                               "Two codes;D-ABCE,D-ABCF",
                               "Two marked;D-ABCG, D-ABCH;#",
                               "Third item;D-ABCI;x",
                               "Lone title line",
                               "Too;many;items;here",
                               "Not installed;D-ABCJ",
                               "",
                               "Edges;ABCDEFGHIJKL,ABCDEFGHIJKLM,,D-ABCK,"});
    registerCodes(installed({"One code", "Two codes", "Two marked", "Third item", "Lone title line", "Edges"}));

    EXPECT_EQ(titleOf("D-ABCD"), "One code");
    EXPECT_EQ(titleOf("D-ABCE"), "Two codes");
    EXPECT_EQ(titleOf("D-ABCH"), "Two marked");
    EXPECT_EQ(titleOf("D-ABCI"), "-");
    EXPECT_EQ(titleOf("D-ABCJ"), "-");
    EXPECT_EQ(titleOf("ABCDEFGHIJKL"), "Edges");
    EXPECT_EQ(titleOf("ABCDEFGHIJKLM"), "-");
    EXPECT_EQ(titleOf("D-ABCK"), "Edges");
    // A line with a single code marks its title as special, and so does "#" after several codes.
    // "Two codes" has neither.
    EXPECT_THAT(specialTitles(), ElementsAre("One code", "Two marked"));
    // An empty item between two commas is reported as a wrong length, but the comma at the end of
    // the line gives no item, so the message appears once. The 3 special codes are D-ABCD, D-ABCG
    // and D-ABCH, which belong to the 2 titles counted in the log.
    EXPECT_THAT(fileLines("output/info/OfflineRegcodes.txt"),
                ElementsAre("Processing files in input/my_regcodes",
                            "===> input/my_regcodes/mine.txt wrong format: Too;many;items;here",
                            "===> wrong regcode length \"ABCDEFGHIJKLM\" in input/my_regcodes/mine.txt",
                            "===> wrong regcode length \"\" in input/my_regcodes/mine.txt",
                            "input/my_regcodes/mine.txt: 7 new regcodes added, 3 regcodes defined as special"));
    EXPECT_THAT(logLines(), Contains("===> input/my_regcodes/mine.txt wrong format: Too;many;items;here"));
    EXPECT_THAT(logLines(), Contains("2 special liveries"));
}

TEST_F(RegcodeTest, FilesAreReadInNameOrderAndTheLaterOneWins)
{
    // Written out of order, so that the name order cannot come from the order of creation. The
    // extension counts in any case.
    writeUserFile("b.TXT", {"Second;N101NN,N102NN"});
    writeUserFile("A.txt", {"First;N101NN,N103NN"});
    writeUserFile("c.Txt", {"Third;N102NN,N104NN"});
    // Three things must be passed over: another extension, a file in a subfolder, and a folder
    // whose own name ends in .txt.
    writeUserFile("notes.text", {"Ignored;N101NN,N105NN"});
    writeUserFile("sub/d.txt", {"Ignored;N101NN,N106NN"});
    fs::create_directories("input/my_regcodes/folder.txt");

    EXPECT_THAT(gf_myRegcodeFiles(), ElementsAre("input/my_regcodes/A.txt", "input/my_regcodes/b.TXT",
                                                 "input/my_regcodes/c.Txt"));
    // "Ignored" is installed on purpose: its codes can then be missing for no other reason than
    // that its files were not read.
    registerCodes(installed({"First", "Second", "Third", "Ignored"}));

    // N101NN goes from "First" to "Second", and N102NN from "Second" to "Third". A.txt therefore
    // loses a code that its own summary still counts as added.
    EXPECT_EQ(titleOf("N101NN"), "Second");
    EXPECT_EQ(titleOf("N102NN"), "Third");
    EXPECT_EQ(titleOf("N105NN"), "-");
    EXPECT_EQ(titleOf("N106NN"), "-");
    // The line about a moved code stands before the summary of the file that took it.
    EXPECT_THAT(fileLines("output/info/OfflineRegcodes.txt"),
                ElementsAre("Processing files in input/my_regcodes",
                            "input/my_regcodes/A.txt: 2 new regcodes added",
                            "   regcode N101NN for \"Second\", instead of the same for \"First\"",
                            "input/my_regcodes/b.TXT: 1 new regcode added, 1 regcode replaced",
                            "   regcode N102NN for \"Third\", instead of the same for \"Second\"",
                            "input/my_regcodes/c.Txt: 1 new regcode added, 1 regcode replaced"));
}

TEST_F(RegcodeTest, FilesOfEveryEncodingGiveTheSameCodes)
{
    // The o with two dots is two bytes in UTF-8 but one unit in UTF-16, so the title matches the
    // installed one just when the reader has converted the text.
    const std::string title = "Apronix A321 Lufthansa K\xc3\xb6ln";
    const std::vector<std::pair<const char*, CfgEncoding>> encodings = {{"plain", CfgEncoding::plain},
                                                                        {"utf8 mark", CfgEncoding::utf8Bom},
                                                                        {"utf16 le", CfgEncoding::utf16Le},
                                                                        {"utf16 be", CfgEncoding::utf16Be}};
    for (const auto& [name, encoding] : encodings) {
        SCOPED_TRACE(name);
        // Index and user folder start afresh, or the codes of the encoding before could hide a
        // file that was not understood.
        resetCatalogue();
        fs::remove_all("input/my_regcodes");
        // The blank after the comma is not part of the code: D-AISR is found without it.
        writeUserFile("mine.txt", {title + ";D-AISQ, D-AISR", "Apronix A320 Lufthansa;D-AIZA"}, encoding);
        registerCodes(installed({title, "Apronix A320 Lufthansa"}));
        EXPECT_EQ(titleOf("D-AISQ"), title);
        EXPECT_EQ(titleOf("D-AISR"), title);
        EXPECT_EQ(titleOf("D-AIZA"), "Apronix A320 Lufthansa");
        // Two codes for the first title and one for the second make 3 added; the single code marks
        // the second title as special.
        EXPECT_THAT(fileLines("output/info/OfflineRegcodes.txt"),
                    ElementsAre("Processing files in input/my_regcodes",
                                "input/my_regcodes/mine.txt: 3 new regcodes added, 1 regcode defined as special"));
    }
}

TEST_F(RegcodeTest, EmptyFileGivesNoLine)
{
    // Comes before good.txt in name order, so the test also shows that an empty file does not stop
    // the ones after it. It gets neither a summary nor a warning.
    writeUserFile("empty.txt", {});
    writeUserFile("good.txt", {"Good;D-ABCD, D-ABCE"});
    registerCodes(installed({"Good"}));
    EXPECT_THAT(fileLines("output/info/OfflineRegcodes.txt"),
                ElementsAre("Processing files in input/my_regcodes", "input/my_regcodes/good.txt: 2 new regcodes added"));
}
