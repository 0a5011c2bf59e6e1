/*
 * Checks how add-on scenery folders are collected from the simulator's two configuration files,
 * scenery.cfg and scenery_add-ons.xml. The fixture builds a small installation with its
 * configuration folder, points the global settings at it, and the readers append the paths they
 * find to a list in file order. Paths of the simulator's own scenery are filtered out, by the
 * wording of the line or by comparison with g_stockAirportsPath. The log is checked for what was
 * found.
 */
#include "airports/scenery_sources.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "shell/startup.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace apx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A simulator at <temp>/sim/Prepar3D v5 with its configuration under <temp>/programdata.
class ScanSources : public ::testing::Test {
protected:
    ScanSources()
    {
        ::setenv("APX_PROGRAMDATA", (dir.path() / "programdata").c_str(), 1);
        ::setenv("APX_DRIVES", (dir.path() / "drives").c_str(), 1);
        install = dir.path() / "sim" / "Prepar3D v5";
        SIM_INSTALL_PATH.setValue(install.string());
        g_stockAirportsPath = install / "Scenery";
        config = dir.path() / "programdata" / "Lockheed Martin" / "Prepar3D v5";
        fs::create_directories(config);
        gf_openLog();
    }
    ~ScanSources() override { gf_closeLog(); }

    // Replaces the whole configuration file and starts from an empty list, so the result stems
    // from this text alone.
    std::vector<std::string> readCfg(const std::string& text)
    {
        test::writeFile(config / "scenery.cfg", text);
        std::vector<std::string> folders;
        lf_readSceneryCfg(folders);
        return folders;
    }

    static std::string log()
    {
        gf_flushLog();
        return test::readFile("Log.txt");
    }

    test::TempDir dir;
    fs::path install;
    fs::path config;
};

TEST_F(ScanSources, ActiveAreasGiveTheirLocalPath)
{
    // Local counts inside an Area section that is active, so the General entry and KBFI are left
    // out. Key and value are matched without regard to case, spaces around the path are trimmed,
    // and the line is split at the first equals sign, which keeps EDDM=x whole. A line without an
    // equals sign gives no path.
    EXPECT_THAT(readCfg("[General]\r\nLocal=D:\\General\r\n"
                        "[Area.001]\r\nTitle=KSEA\r\nLocal=D:\\Addons\\KSEA\\scenery\r\nActive=TRUE\r\n"
                        "[Area.002]\r\nTitle=KBFI\r\nLocal=D:\\Addons\\KBFI\\scenery\r\nActive=FALSE\r\n"
                        "[Area.003]\r\nlocal= D:\\Addons\\EDDM=x \r\nactive=true\r\n"
                        "[Area.004]\r\nLocal D:\\Addons\\NoEquals\r\nActive=True\r\n"),
                ElementsAre("D:\\Addons\\KSEA\\scenery", "D:\\Addons\\EDDM=x"));
    EXPECT_THAT(log(), HasSubstr("      found:D:\\Addons\\KSEA\\scenery"));
    EXPECT_THAT(log(), HasSubstr("2 scenery add-on paths found\n"));
}

TEST_F(ScanSources, RelativeAndStockPaths)
{
    // A relative path is joined to the installation folder and an absolute one is kept.
    // Scenery\0601 and Scenery\World are stock, and D:\Addons\WorldAirports is dropped as well
    // because its text contains World.
    EXPECT_THAT(readCfg("[Area.001]\nLocal=Addon Scenery\\KSEA\nActive=TRUE\n"
                        "[Area.002]\nLocal=Scenery\\0601\nActive=TRUE\n"
                        "[Area.003]\nLocal=Scenery\\World\nActive=TRUE\n"
                        "[Area.004]\nLocal=D:\\Addons\\WorldAirports\nActive=TRUE\n"
                        "[Area.005]\nLocal=/opt/addons/EGLL\nActive=TRUE\n"),
                ElementsAre((install / "Addon Scenery/KSEA").string(), "/opt/addons/EGLL"));
}

TEST_F(ScanSources, WindowsTextsInTheStockSceneryAreFoundThere)
{
    // The folder d below APX_DRIVES plays the part of drive D:.
    const fs::path drive = dir.path() / "drives" / "d";
    fs::create_directories(drive / "Sims" / "Prepar3D v5" / "Scenery" / "0601");
    // Moves the stock scenery onto the mapped drive, so Windows texts must be translated before
    // they are compared. Different case and a trailing backslash still match, while a folder
    // elsewhere on the same drive is kept.
    g_stockAirportsPath = drive / "Sims" / "Prepar3D v5" / "Scenery";
    EXPECT_THAT(readCfg("[Area.001]\nLocal=D:\\Sims\\Prepar3D v5\\Scenery\\0601\nActive=TRUE\n"
                        "[Area.002]\nLocal=d:\\SIMS\\prepar3d v5\\scenery\\0601\\\nActive=TRUE\n"
                        "[Area.003]\nLocal=D:\\Sims\\Addons\\KSEA\nActive=TRUE\n"),
                ElementsAre("D:\\Sims\\Addons\\KSEA"));
}

// The last area names D:\B twice and yields it twice, as duplicates are not removed.
TEST_F(ScanSources, AreaWordsInsideASectionSplitIt)
{
    // "Bay Area" is a header: Local and Active fall into two blocks; a Local path with Area in it
    // is itself a header.
    EXPECT_THAT(readCfg("[Area.001]\nLocal=D:\\A\nTitle=Bay Area Airports\nActive=TRUE\n"
                        "[Area.002]\nActive=TRUE\nLocal=D:\\Addons\\BayArea\n"
                        "[Area.003]\nActive=TRUE\nTitle=x\nLocal=D:\\B\nLocal=D:\\B\n"),
                ElementsAre("D:\\B", "D:\\B"));
}

TEST_F(ScanSources, Utf16FileWithByteOrderMark)
{
    const std::string text = "[Area.001]\r\nLocal=D:\\Addons\\KSEA\r\nActive=TRUE\r\n";
    // These two bytes mark little-endian UTF-16, so each character is followed by a zero byte.
    // That simple widening holds because the text is plain ASCII.
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    EXPECT_THAT(readCfg(utf16), ElementsAre("D:\\Addons\\KSEA"));
}

TEST_F(ScanSources, MissingFilesAddNothing)
{
    // The entry x shows that the readers append and do not clear the list. It is not counted
    // either, as the log reports 0 paths.
    std::vector<std::string> folders = {"x"};
    lf_readSceneryCfg(folders);
    lf_readSceneryAddonsXml(folders);
    EXPECT_THAT(folders, ElementsAre("x"));
    EXPECT_THAT(log(), HasSubstr("scenery.cfg not found!"));
    EXPECT_THAT(log(), HasSubstr("scenery_add-ons.xml not found!"));
    EXPECT_THAT(log(), HasSubstr("0 scenery add-on paths found\n"));
}

TEST_F(ScanSources, AddonsXmlPathsOnOneLine)
{
    // Reading goes line by line: a path counts when its opening and closing tags share a line, so
    // D:\Split is missed. The Active value of false is ignored here, and the repeated path is
    // added again.
    test::writeFile(config / "scenery_add-ons.xml",
                    "<SceneryAddons>\n  <Package><Path>D:\\Addons\\EGLL</Path><Active>false</Active></Package>\n"
                    "  <Path>\n D:\\Split\n</Path>\n  <Path>D:\\Addons\\EGLL</Path>\n</SceneryAddons>\n");
    std::vector<std::string> folders = {"first"};
    lf_readSceneryAddonsXml(folders);
    EXPECT_THAT(folders, ElementsAre("first", "D:\\Addons\\EGLL", "D:\\Addons\\EGLL"));
    EXPECT_THAT(log(), HasSubstr("found path:D:\\Addons\\EGLL"));
}

TEST_F(ScanSources, StockTests)
{
    // World and Bathymetry are recognised in this exact case, and a numbered folder with either
    // kind of slash.
    EXPECT_TRUE(lf_isStockSceneryLine("Local=Scenery\\World"));
    EXPECT_TRUE(lf_isStockSceneryLine("Local=Scenery\\Bathymetry"));
    EXPECT_TRUE(lf_isStockSceneryLine("Local=Scenery/0505"));
    EXPECT_FALSE(lf_isStockSceneryLine("Local=Scenery\\world"));
    EXPECT_TRUE(lf_isInStockSceneryFolder((install / "Scenery" / "EGLL").string()));
    // The comparison is by leading text and not by folder, so Scenery Addons counts as inside
    // Scenery. It is also case-sensitive, as the next check shows.
    EXPECT_TRUE(lf_isInStockSceneryFolder((install / "Scenery Addons").string()));
    EXPECT_FALSE(lf_isInStockSceneryFolder((install / "scenery").string()));
    bool active = false;
    gf_testActiveTrue(active, "Active=FALSE");
    EXPECT_FALSE(active);
    gf_testActiveTrue(active, "ACTIVE=true");
    EXPECT_TRUE(active);
    // A FALSE line does not clear a flag that is already set, so the caller has to reset it for
    // each area.
    gf_testActiveTrue(active, "Active=FALSE");
    EXPECT_TRUE(active);
}

} // namespace
} // namespace apx
