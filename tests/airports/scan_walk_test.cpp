/*
 * Exercises the add-on airport scan from end to end: small BGL files go into a temporary tree,
 * gf_scanAddonAirports walks the given folders, and the outcome is read back from disk. A result
 * shows up as XML files in airports/my_thirdparty, lines in the scan log and the program log, and
 * texts sent to the status sink. The fixture sets the global paths, environment variables and task
 * limiter before a test body runs, and its destructor resets the log, sink, exit flag and
 * database. A test therefore writes its files first, scans, and only then looks at the output.
 */
#include "airports/addon_airport_scan.h"
#include "airports/offline_learning.h"
#include "airports/parking_services.h"
#include "core/dbase.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/status_sink.h"
#include "core/task_limiter.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "tests/airports/bgl_builder.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace apx {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// The parkings are numbered from 1, so the default of 2 gives numbers 1 and 2, and the scan log
// then reports "2 positions" for the airport.
std::string airportBgl(const std::string& icao, int parkings = 2)
{
    test::BglAirportDraft airport;
    airport.icao = icao;
    for (int i = 0; i < parkings; ++i)
        airport.parkings.push_back(test::BglParking{.number = uint32_t(i + 1)});
    test::BglSectionDraft section;
    section.airports = {airport};
    test::BglFileDraft draft;
    draft.sections = {section};
    return test::bglFile(draft);
}

// A well-formed file whose only section has another type and holds no airport, so a scan has to
// open it to find out that it yields nothing.
std::string otherBgl()
{
    test::BglSectionDraft section;
    section.type = 0x22;
    test::BglFileDraft draft;
    draft.sections = {section};
    return test::bglFile(draft);
}

// A working folder with output/info and the two airport folders; no server to ask.
class AddonScan : public ::testing::Test {
protected:
    AddonScan()
    {
        // These paths are relative to the current directory, while the simulator, drive and
        // program data folders below hang off dir. As a member, dir is already constructed when
        // this body runs.
        fs::create_directories("output/info");
        fs::create_directories("airports/my_ORBX");
        fs::create_directories("airports/my_thirdparty");
        ::setenv("APX_DOWNLOAD_BASE", ("file://" + (dir.path() / "server").string() + "/").c_str(), 1);
        ::setenv("APX_PROGRAMDATA", (dir.path() / "programdata").c_str(), 1);
        ::setenv("APX_DRIVES", (dir.path() / "drives").c_str(), 1);
        SIM_INSTALL_PATH.setValue((dir.path() / "sim" / "Prepar3D v5").string());
        // Lies inside the install path set above. StockSceneryIsNeverWalked depends on both
        // pointing to the same simulator folder.
        g_stockAirportsPath = dir.path() / "sim" / "Prepar3D v5" / "Scenery";
        taskLimiter.limit = 3;
        taskLimiter.count = 0;
        // The sink captures this, so it must be removed before the fixture goes away; the
        // destructor does that while statusTexts still exists.
        gf_setStatusSink([this](std::string_view text, bool) { statusTexts.emplace_back(text); });
        gf_openLog();
    }
    // Runs before the members are destroyed. g_exiting must go back to false here, or the test
    // after ExitRequestStartsNoTask would begin with an exit already requested.
    ~AddonScan() override
    {
        gf_closeLog();
        gf_setStatusSink(nullptr);
        g_exiting = false;
        dbase = Dbase{};
    }

    void bgl(const std::string& relative, const std::string& bytes)
    {
        const fs::path path = dir.path() / relative;
        fs::create_directories(path.parent_path());
        test::writeFile(path, bytes);
    }

    // The list is taken by value because gf_scanAddonAirports needs a vector it can change:
    // automatic mode fills it. The count check makes each scan through this helper prove that the
    // task slots it took were given back, also after a failed file or an exit request.
    bool scan(std::vector<std::string> folders, bool automatic = false)
    {
        const bool result = gf_scanAddonAirports(automatic, folders);
        EXPECT_EQ(taskLimiter.count, 0);
        return result;
    }

    static std::vector<std::string> generated()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("airports/my_thirdparty"))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to let tests compare
        // them with ElementsAre.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string scanLog() { return test::readFile("output/info/AirportsScanLog.txt"); }
    static std::string log()
    {
        // Log lines may still be buffered; without the flush the file could lack the last ones.
        gf_flushLog();
        return test::readFile("Log.txt");
    }

    test::TempDir dir;
    std::vector<std::string> statusTexts;
};

// Four of the seven files drop out: EDDM for its mixed-case extension .Bgl, EDDF for the folder
// statics, EHAM for heliports in its name, and objects.bgl for having no airport. LFPG in Statics
// does count, so the folder name is compared with regard to case, while the extension passes as
// .bgl or .BGL.
TEST_F(AddonScan, OnlyQualifyingFilesAreDecoded)
{
    bgl("addons/a/scenery/EGLL.bgl", airportBgl("EGLL"));
    bgl("addons/a/scenery/EDDM.Bgl", airportBgl("EDDM"));
    bgl("addons/a/statics/EDDF.bgl", airportBgl("EDDF"));
    bgl("addons/a/Statics/LFPG.bgl", airportBgl("LFPG"));
    bgl("addons/a/scenery/EHAM_heliports.bgl", airportBgl("EHAM"));
    bgl("addons/a/scenery/objects.bgl", otherBgl());
    bgl("addons/a/scenery/KSEA.BGL", airportBgl("KSEA"));
    EXPECT_TRUE(scan({(dir.path() / "addons").string()}));
    EXPECT_THAT(generated(), ElementsAre("EGLL.xml", "KSEA.xml", "LFPG.xml"));
    EXPECT_THAT(scanLog(), HasSubstr("Scanning for addon airports in " + (dir.path() / "addons").string() + "\r\n"));
    EXPECT_THAT(scanLog(), HasSubstr("Generated EGLL.xml: 2 positions\r\n"));
    EXPECT_THAT(log(), HasSubstr("output/info/AirportsScanLog.txt written"));
    EXPECT_THAT(log(), HasSubstr("Airports scan successful"));
    EXPECT_THAT(gf_scanMessages(), IsEmpty());
    // The empty text clears the status line once the scan is through.
    EXPECT_THAT(statusTexts, Contains(""));
}

// The stock folder is left out in both ways it can be reached: while walking down from sim, and
// when a folder below it is given directly. KSEA in "Scenery Addons", a sibling whose name starts
// with the same text, is expected to be left out too; "Addon Scenery" is walked.
TEST_F(AddonScan, StockSceneryIsNeverWalked)
{
    bgl("sim/Prepar3D v5/Scenery/0501/EGLL.bgl", airportBgl("EGLL"));
    bgl("sim/Prepar3D v5/Scenery Addons/KSEA.bgl", airportBgl("KSEA"));
    bgl("sim/Prepar3D v5/Addon Scenery/EDDM.bgl", airportBgl("EDDM"));
    EXPECT_TRUE(scan({(dir.path() / "sim").string(), (dir.path() / "sim/Prepar3D v5/Scenery/0501").string()}));
    EXPECT_THAT(generated(), ElementsAre("EDDM.xml"));
    // Exactly one status text, the clearing one: stock folders are passed over without a message.
    EXPECT_THAT(statusTexts, ElementsAre(""));
}

// Unusable entries do not end the scan. A missing path and a plain file each give their own status
// text, and the one good folder at the end of the list still decides the result.
TEST_F(AddonScan, FoldersThatAreMissingOrNoFolders)
{
    bgl("addons/EGLL.bgl", airportBgl("EGLL"));
    const std::string missing = (dir.path() / "nowhere").string();
    const std::string file = (dir.path() / "addons/EGLL.bgl").string();
    EXPECT_TRUE(scan({"", missing, file, (dir.path() / "addons").string()}));
    EXPECT_THAT(statusTexts, Contains(missing + " does not exist, skipped!"));
    EXPECT_THAT(statusTexts, Contains(file + " is not a folder name, skipped!"));
    EXPECT_THAT(generated(), ElementsAre("EGLL.xml"));
}

TEST_F(AddonScan, ManyFilesWithFewTaskSlots)
{
    // Ten files compete for two slots, so the scan has to wait for running tasks to finish before
    // it can start the rest.
    taskLimiter.limit = 2;
    const char* codes[] = {"EGLL", "EDDM", "EDDF", "LFPG", "EHAM", "LSZH", "KSEA", "KLAX", "KSFO", "LOWI"};
    for (const char* code : codes)
        bgl(std::string("addons/") + code + "/" + code + ".bgl", airportBgl(code, 5));
    EXPECT_TRUE(scan({(dir.path() / "addons").string()}));
    EXPECT_EQ(generated().size(), 10u);
}

TEST_F(AddonScan, BrokenFileCostsOnlyItself)
{
    // With a single slot, a failing task that kept it would leave none for the other files, and
    // scan() would also find a count other than 0.
    taskLimiter.limit = 1;
    const std::string broken = airportBgl("EDDM");
    // Cutting off the last 8 bytes makes decoding throw. The exception is expected in both logs,
    // with the full path in the program log.
    bgl("addons/a/EDDM.bgl", broken.substr(0, broken.size() - 8));
    bgl("addons/b/EGLL.bgl", airportBgl("EGLL"));
    bgl("addons/c/LFPG.bgl", airportBgl("LFPG"));
    EXPECT_TRUE(scan({(dir.path() / "addons").string()}));
    EXPECT_THAT(generated(), ElementsAre("EGLL.xml", "LFPG.xml"));
    EXPECT_THAT(scanLog(), HasSubstr("===>  airports search"));
    EXPECT_THAT(scanLog(), HasSubstr("aborted, futs"));
    EXPECT_THAT(log(), HasSubstr("===> Exception in lf_toParkingPositions: " + (dir.path() / "addons/a/EDDM.bgl").string()));
}

TEST_F(AddonScan, ExitRequestStartsNoTask)
{
    bgl("addons/EGLL.bgl", airportBgl("EGLL"));
    // Set before the scan starts, so no file is handed to a task. The scan reports false but still
    // writes its log file.
    g_exiting = true;
    EXPECT_FALSE(scan({(dir.path() / "addons").string()}));
    EXPECT_THAT(generated(), IsEmpty());
    EXPECT_TRUE(fs::exists("output/info/AirportsScanLog.txt"));
}

TEST_F(AddonScan, LinkLoopsAreWalkedOnce)
{
    bgl("addons/a/b/EGLL.bgl", airportBgl("EGLL"));
    // The target is resolved from the folder holding the link, addons/a/b, so "../.." leads back
    // to addons and would let a naive walk go round without end.
    fs::create_directory_symlink("../..", dir.path() / "addons/a/b/loop");
    EXPECT_TRUE(scan({(dir.path() / "addons").string()}));
    const std::string text = scanLog();
    // Equal first and last positions mean that the line does not occur twice.
    EXPECT_EQ(text.find("Generated EGLL.xml"), text.rfind("Generated EGLL.xml"));
}

// The first scan succeeds, yet the second returns false and leaves an empty log: neither the
// result nor the log text is carried over between scans, and the log is replaced rather than
// appended to.
TEST_F(AddonScan, SecondScanReportsOnlyItsOwnResult)
{
    bgl("addons/EGLL.bgl", airportBgl("EGLL"));
    EXPECT_TRUE(scan({(dir.path() / "addons").string()}));
    fs::remove_all("airports/my_thirdparty");
    fs::create_directories("airports/my_thirdparty");
    EXPECT_FALSE(scan({(dir.path() / "empty-list-entry-that-is-missing").string()}));
    EXPECT_EQ(scanLog(), "");
}

// Calls gf_scanAddonAirports directly because the folders it fills in are part of the check. The
// folder from scenery.cfg comes before the one from the XML file, and both keep their Windows
// spelling, while the files are found under APX_DRIVES: D:\Addons becomes drives/d/Addons.
TEST_F(AddonScan, AutomaticModeReadsTheSimulatorConfiguration)
{
    bgl("drives/d/Addons/Heathrow/scenery/EGLL.bgl", airportBgl("EGLL"));
    bgl("drives/e/Packages/EDDM/EDDM.bgl", airportBgl("EDDM"));
    const fs::path config = dir.path() / "programdata/Lockheed Martin/Prepar3D v5";
    fs::create_directories(config);
    test::writeFile(config / "scenery.cfg",
                    "[Area.001]\r\nTitle=Heathrow\r\nLocal=D:\\Addons\\Heathrow\\scenery\r\nActive=TRUE\r\n");
    test::writeFile(config / "scenery_add-ons.xml", "<Path>E:\\Packages\\EDDM</Path>\r\n");
    std::vector<std::string> folders;
    EXPECT_TRUE(gf_scanAddonAirports(true, folders));
    EXPECT_THAT(folders, ElementsAre("D:\\Addons\\Heathrow\\scenery", "E:\\Packages\\EDDM"));
    EXPECT_THAT(generated(), ElementsAre("EDDM.xml", "EGLL.xml"));
}

// No configuration exists below APX_PROGRAMDATA, so automatic mode has no folder to walk and
// returns false. The log is still created, but empty.
TEST_F(AddonScan, NoAddonSceneryGivesAnEmptyLog)
{
    std::vector<std::string> folders;
    EXPECT_FALSE(gf_scanAddonAirports(true, folders));
    EXPECT_EQ(scanLog(), "");
}

} // namespace
} // namespace apx
