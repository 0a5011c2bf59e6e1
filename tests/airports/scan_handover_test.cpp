/*
 * Exercises the hand-over that follows a scan: generated airport files that suit offline learning
 * are copied to the folder TBLO for mailing, and a group without such files is reported as done. A
 * test places stock files under a local server folder, drops generated files into the two airport
 * folders, runs lf_handOverForOfflineLearning and then looks at TBLO, the log and the globals
 * offlineLearningCount and mainWindow.orbxAllDone.
 */
#include "airports/addon_airport_scan.h"
#include "airports/offline_learning.h"
#include "airports/parking_services.h"
#include "core/log.h"
#include "shell/main_window.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace apx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// A server whose stock files say whether an airport suits offline learning.
class HandOver : public ::testing::Test {
protected:
    HandOver()
    {
        ::setenv("APX_DOWNLOAD_BASE", ("file://" + (dir.path() / "server").string() + "/").c_str(), 1);
        fs::create_directories("airports/my_ORBX");
        fs::create_directories("airports/my_thirdparty");
        // The count is global, so a test must not start from what an earlier one left.
        offlineLearningCount = 0;
        gf_openLog();
    }
    ~HandOver() override { gf_closeLog(); }

    // Writes no Qf_soft, so suitability rests on the two arguments: 40 and 8 pass, while -1 or a
    // week of 5 fails.
    void stock(const std::string& icao, int real, int week)
    {
        test::writeFile(dir.path() / "server/P3D/archive/stock" / (icao + ".xml"),
                        "<?xml version=\"1.0\"?><meta><info name=\"author\" value=\"a\"/><info name=\"version\" "
                        "value=\"1\"/><info name=\"date\" value=\"d\"/></meta><parameters><parameter name=\"Qf_real\" "
                        "value=\"" + std::to_string(real) + "\"/><parameter name=\"WEEK\" value=\"" +
                            std::to_string(week) + "\"/></parameters><parkpositions/>");
    }

    static void generated(const std::string& file) { test::writeFile(file, "<generated/>"); }

    static std::string log()
    {
        // Lines still buffered would otherwise be missing from the text read back.
        gf_flushLog();
        return test::readFile("Log.txt");
    }

    // Directory order is unspecified, so callers compare without regard to order. A missing folder
    // gives an empty list instead of an exception.
    static std::vector<std::string> tblo()
    {
        std::vector<std::string> names;
        if (fs::exists("TBLO"))
            for (const auto& entry : fs::directory_iterator("TBLO"))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // As a member it is destroyed after the destructor body has run, so the log is closed while
    // this object still exists.
    test::TempDir dir;
};

TEST_F(HandOver, NothingGenerated)
{
    // Stands for a folder left by an earlier run, which must be removed even when there is nothing
    // to hand over.
    fs::create_directories("TBLO");
    mainWindow.orbxAllDone = false;
    lf_handOverForOfflineLearning();
    EXPECT_FALSE(fs::exists("TBLO"));
    EXPECT_EQ(offlineLearningCount, 0);
    EXPECT_TRUE(mainWindow.orbxAllDone);
    EXPECT_THAT(log(), Not(HasSubstr("airports are done")));
}

TEST_F(HandOver, OrbxAirportsAllUnsuitable)
{
    // Three ways to be unsuitable: LOWI has a negative Qf_real, KBFI a week of 5, and KPDX no
    // stock file at all.
    stock("LOWI", -1, 8);
    stock("KBFI", 10, 5);
    for (const char* file : {"airports/my_ORBX/LOWI.xml", "airports/my_ORBX/KBFI.xml", "airports/my_ORBX/KPDX.xml"})
        generated(file);
    lf_handOverForOfflineLearning();
    EXPECT_THAT(log(), HasSubstr("All your ORBX airports are done, no off line learning needed."));
    EXPECT_THAT(log(), HasSubstr("KPDX Not suitable for offline learning"));
    EXPECT_FALSE(fs::exists("TBLO"));
    EXPECT_TRUE(mainWindow.orbxAllDone);
}

TEST_F(HandOver, OrbxCopiesAndUnsuitableThirdParty)
{
    stock("LOWI", 40, 8);
    stock("KBFI", 0, 12);
    generated("airports/my_ORBX/LOWI.xml");
    generated("airports/my_ORBX/KBFI.xml");
    // This redirect makes KBFI a linked airport, so its generated file leaves my_ORBX, while LOWI
    // without a redirect keeps its own.
    test::writeFile("airports/my_ORBX/KBFI.txt", "archive/ORBX/KBFI.xml\r\n");
    generated("airports/my_thirdparty/EDDM.xml");
    lf_handOverForOfflineLearning();
    EXPECT_THAT(tblo(), UnorderedElementsAre("LOWI.xml", "KBFI.xml"));
    EXPECT_EQ(offlineLearningCount, 2);
    EXPECT_FALSE(fs::exists("airports/my_ORBX/KBFI.xml")) << "a linked airport's copy lives on in TBLO only";
    EXPECT_TRUE(fs::exists("airports/my_ORBX/LOWI.xml"));
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("LOWI copied to TBLO/LOWI.xml"));
    // The doubled backslash is deliberate: the log is expected to show a backslash and an n here,
    // not a line break.
    const std::string zip = "===> zip folder \"TBLO\", mail to \"" + std::string(supportMailAddress) + "\" please!\\n";
    ASSERT_THAT(text, HasSubstr(zip));
    // Equal first and last positions mean that the request appears once, although two airports
    // were copied.
    EXPECT_EQ(text.find(zip), text.rfind(zip));
    EXPECT_LT(text.find(zip), text.find("All your third party airports are done, no off line learning needed."));
}

TEST_F(HandOver, ThirdPartyCopiesAndStemRules)
{
    stock("EDDM", 10, 8);
    stock("EGLL", 10, 8);
    // The upper-case ending is accepted, and the copy in TBLO gets a lower-case one.
    generated("airports/my_thirdparty/EDDM.XML");
    test::writeFile("airports/my_thirdparty/EDDM.txt", "archive/thirdparty/X/EDDM.xml\r\n");
    generated("airports/my_thirdparty/EGLL.xml");
    // Stems of three and five characters are no airport codes, so K3S and EDDM1 are neither listed
    // nor copied.
    generated("airports/my_thirdparty/K3S.xml");
    generated("airports/my_thirdparty/EDDM1.xml");
    EXPECT_THAT(gf_listIcaoXmlFiles("airports/my_thirdparty"), UnorderedElementsAre("EDDM", "EGLL"));
    lf_handOverForOfflineLearning();
    EXPECT_THAT(tblo(), UnorderedElementsAre("EDDM.xml", "EGLL.xml"));
    EXPECT_EQ(offlineLearningCount, 2);
    EXPECT_TRUE(fs::exists("airports/my_thirdparty/EDDM.txt"));
    EXPECT_TRUE(fs::exists("airports/my_thirdparty/EGLL.xml"));
    // The flag concerns the my_ORBX folder alone, which is empty here, so copies from
    // my_thirdparty do not hold it back.
    EXPECT_TRUE(mainWindow.orbxAllDone);
}

TEST_F(HandOver, MissingFolderIsAnError)
{
    // A missing folder is not treated as an empty one, so both airport folders must exist before
    // the call.
    fs::remove_all("airports/my_thirdparty");
    EXPECT_THROW(lf_handOverForOfflineLearning(), fs::filesystem_error);
}

} // namespace
} // namespace apx
