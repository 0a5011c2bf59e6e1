/*
 * Checks the livery and airport scans that run at start-up: their banners, status line, folder
 * checks and the option that asks for a scan. The option is looked at in two places, the live
 * setting and the parameter file, because a finished scan switches off both while a failed or
 * interrupted one must leave both on for the next start. Old files in the airport folders show
 * whether a scan got as far as emptying them. g_exiting, set by a test beforehand, stands in for
 * an exit that cuts a scan short.
 */
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/scan_drivers.h"
#include "shell/startup.h"
#include "tests/shell/shell_fixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace apx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class ScanDriversTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Both options are stored as true, so a later stored value of false can only come from a
        // scan that saved it.
        writeParameters("<parameter name=\"SCAN_LIVERIES\" value=\"true\" />\n"
                        "<parameter name=\"SCAN_AIRPORTS\" value=\"true\" />\n");
        for (StringParameter* folder : liveryFolderParameters)
            folder->setValue("");
        for (StringParameter* folder : airportFolderParameters)
            folder->setValue("");
        // The manual airport scan compares the afolders with this path; it need not exist on disk.
        g_stockAirportsPath = "/sims/P3D v5/Scenery";
        fs::create_directories("airports/my_ORBX");
        fs::create_directories("airports/my_thirdparty");
        // These leftovers are gone once a scan has emptied its folders and still there if it
        // stopped before.
        writeFile("airports/my_ORBX/EGLL.xml", "old");
        writeFile("airports/my_thirdparty/LOWI.txt", "old");
    }

    std::string statusText()
    {
        // The status line is shared with other threads, so it is copied under its mutex.
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.statusText;
    }

    // The code and text of the user error that the call raises; empty without one.
    static std::string userError(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const UserErrorException& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(ScanDriversTest, TheLiveryScanShowsItsKindLogsItsBannersAndStaysOnWhenAnExitCutsItShort)
{
    struct Case {
        bool automatic;
        bool prioritize;
        std::string status;
        std::string banner;
    };
    const std::string stars = " ++++++++++++++++++++++++++++++++\r\n";
    // An exit under way ends the scan right after its walk, before it clears the status line.
    g_exiting = true;
    // The prioritized wording appears only in a manual scan; in the automatic case the option is
    // on but has no effect on the status.
    for (const Case& c : {Case{false, true, "Scanning prioritized for liveries ...", "manual starts"},
                          Case{false, false, "Scanning for liveries ...", "manual starts"},
                          Case{true, true, "Scanning for liveries ...", "automatic starts"}}) {
        SCOPED_TRACE(c.status + " " + c.banner);
        LIG_AUTOMATIC.value = c.automatic;
        LIG_PRIORITIZE.value = c.prioritize;
        lfolder3.setValue("/liveries");
        // Sets the live and the stored value anew, so each round checks its own scan and not the
        // one before.
        SCAN_LIVERIES.setAndSave(true);
        lf_runLiveryScan(true);
        EXPECT_EQ(statusText(), c.status);
        EXPECT_THAT(log(), HasSubstr("\r\n\r\n++++++++++++++++++++++++ liveries scan " + c.banner + stars));
        // No catalogue was written: the next start must scan again.
        EXPECT_TRUE(SCAN_LIVERIES.value);
        EXPECT_EQ(storedValue("SCAN_LIVERIES"), "true");
    }
    EXPECT_THAT(log(), HasSubstr("-------------------------- liveries scan ends   --------------------------------\r\n"
                                 "\r\n"));
    // Cleared before TearDown, as the flag is process-wide.
    g_exiting = false;
}

TEST_F(ScanDriversTest, WithoutTheScanOnlyTheShortBannersAreLoggedAndNothingIsSaved)
{
    // Changes only the live value. The file still says true, so the stored value checked at the
    // end shows that this path saves nothing.
    SCAN_LIVERIES.value = false;
    fs::create_directories("output");
    writeFile("output/LiveriesScanned.xml", "<liveries><liv airl=\"AAL\" type=\"B738\" title=\"AI B738 AAL\" /></liveries>");
    lf_runLiveryScan(false);
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("\r\n\r\n++++++++++++++++++++++++ liveries scan starts ++++++++++++++++++++++++++++++++\r\n"));
    EXPECT_THAT(text, HasSubstr("No scan done, 1 liveries read from output/LiveriesScanned.xml\r\n"));
    EXPECT_THAT(text, HasSubstr("-------------------------- liveries scan ends"));
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), "true");
    EXPECT_EQ(statusText(), "");
}

// With the automatic option off and all folder settings empty, each scan raises its user error
// before it touches the option or the old airport files. The user can then set a folder and start
// again with the scan still asked for.
TEST_F(ScanDriversTest, AManualScanNeedsItsFoldersAndKeepsItsOptionOnWithoutThem)
{
    LIG_AUTOMATIC.value = false;
    SCAN_LIVERIES.value = true;
    EXPECT_EQ(userError([] { lf_runLiveryScan(true); }),
              "48: Set lfolder parameter(-s) to your liveries first, see Manual 5.1 (or check Liveries automatic)");
    AFG_AUTOMATIC.value = false;
    SCAN_AIRPORTS.value = true;
    EXPECT_EQ(userError([] { lf_runAirportScan(); }),
              "49: Set afolder parameter(-s) to your add-on airports first, see Manual 6.1");
    EXPECT_TRUE(SCAN_LIVERIES.value);
    EXPECT_TRUE(SCAN_AIRPORTS.value);
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), "true");
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "true");
    EXPECT_TRUE(fs::exists("airports/my_ORBX/EGLL.xml"));
}

TEST_F(ScanDriversTest, AnAfolderInsideTheStockSceneryStopsAManualScanBeforeAnythingIsEmptied)
{
    AFG_AUTOMATIC.value = false;
    // A valid folder comes first, so the error has to name the offending setting, afolder2, and
    // not just the first one filled in.
    afolder0.setValue("/addons/EGLL");
    afolder2.setValue("/sims/P3D v5/Scenery/0601");
    EXPECT_EQ(userError([] { lf_runAirportScan(); }),
              "42: parameter afolder2 points to stock airports instead of add-on airports!");
    EXPECT_TRUE(fs::exists("airports/my_ORBX/EGLL.xml"));
    EXPECT_TRUE(fs::exists("airports/my_thirdparty/LOWI.txt"));
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "true");
}

// APX_DRIVES names a folder with one subfolder per drive letter, so D:\Sims\Prepar3D v5 becomes
// drives/d/Sims/Prepar3D v5. The first check runs before that folder exists and reports the path
// it looked for.
TEST_F(ScanDriversTest, AWindowsInstallPathIsMappedForTheStockSceneryChecks)
{
    ::setenv("APX_DRIVES", (dir / "drives").c_str(), 1);
    const fs::path install = dir / "drives" / "d" / "Sims" / "Prepar3D v5";
    SIM_INSTALL_PATH.setValue("D:\\Sims\\Prepar3D v5");
    lf_checkStockAirportsPath();
    EXPECT_EQ(statusText(), "Stock airports path does not exist: " + (install / "Scenery").string());

    // Made in lower case, whereas the message above said Scenery: the check has to find the folder
    // whatever its case and keep the name found on disk.
    fs::create_directories(install / "scenery" / "World");
    // Removes the earlier message, so the empty status below belongs to the second check.
    mainWindow.clearStatus();
    lf_checkStockAirportsPath();
    EXPECT_EQ(g_stockAirportsPath, install / "scenery");
    EXPECT_EQ(statusText(), "");
    // Both spellings mean a folder inside the stock scenery. Slash direction, letter case and a
    // trailing slash must not hide that.
    for (const char* folder : {"D:\\Sims\\Prepar3D v5\\Scenery\\World", "d:/sims/prepar3d v5/SCENERY/World/"}) {
        afolder0.setValue(folder);
        EXPECT_EQ(userError([] {
                      std::vector<std::string> folders;
                      lf_collectAddonFolders(airportFolderParameters, folders);
                  }),
                  "42: parameter afolder0 points to stock airports instead of add-on airports!")
            << folder;
    }
    // The settings and the drive variable are process-wide and would otherwise reach later tests.
    SIM_INSTALL_PATH.setValue("");
    ::unsetenv("APX_DRIVES");
}

TEST_F(ScanDriversTest, TheAirportScanEmptiesItsFoldersAndWarnsWhenItFindsNothing)
{
    // Automatic: the afolders are not looked at, not even one inside the stock scenery.
    AFG_AUTOMATIC.value = true;
    afolder2.setValue("/sims/P3D v5/Scenery/0601");
    SCAN_AIRPORTS.value = true;
    lf_runAirportScan();
    EXPECT_FALSE(fs::exists("airports/my_ORBX/EGLL.xml"));
    EXPECT_FALSE(fs::exists("airports/my_thirdparty/LOWI.txt"));
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("\r\n\r\n++++++++++++++++++++++++ airports scan automatic starts "
                                "+++++++++++++++++++++++++++++\r\n"));
    EXPECT_THAT(text, HasSubstr("Warning: Scan has not found any add-on airports\r\n"));
    EXPECT_THAT(text, HasSubstr("-------------------------- airports scan ends    ----------------------------\r\n"
                                "\r\n"));
    EXPECT_EQ(statusText(), "Warning: Scan has not found any add-on airports");
    // A scan that ran to its end switches its option off, live and stored, even if it found
    // nothing; otherwise each start would scan again.
    EXPECT_FALSE(SCAN_AIRPORTS.value);
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "false");
}

// The folders are emptied before the walk, so an interrupted scan leaves them without their old
// files. The option must therefore stay on, or the next start would go on with empty folders.
TEST_F(ScanDriversTest, AnAirportScanCutShortByAnExitStaysOnForTheNextStart)
{
    AFG_AUTOMATIC.value = true;
    SCAN_AIRPORTS.setAndSave(true);
    // The walk sees the exit and starts no more tasks.
    g_exiting = true;
    lf_runAirportScan();
    g_exiting = false;
    EXPECT_FALSE(fs::exists("airports/my_ORBX/EGLL.xml"));
    EXPECT_TRUE(SCAN_AIRPORTS.value);
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "true");
    EXPECT_THAT(log(), HasSubstr("-------------------------- airports scan ends"));
}

TEST_F(ScanDriversTest, TheManualFolderListKeepsTheOrderOfTheSettings)
{
    // The values run against the alphabet: afolder1 holds /b and afolder7 holds /a, so a sorted
    // list would fail. The empty settings between them add no entries.
    afolder1.setValue("/b");
    afolder7.setValue("/a");
    std::vector<std::string> folders;
    lf_collectAddonFolders(airportFolderParameters, folders);
    EXPECT_EQ(folders, (std::vector<std::string>{"/b", "/a"}));
}

} // namespace
} // namespace apx::test
