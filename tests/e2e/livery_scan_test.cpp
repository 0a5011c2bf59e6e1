// The livery scan of the whole sample simulator tree in automatic mode, as the start-up runs
// it: the add-on registrations, the walk, the reports and LiveriesScanned.xml; then a scan on
// one thread that must write the same bytes, and a start without a scan that must rebuild the
// same catalogue from the cache.
#include "core/data_folders.h"
#include "core/dbase.h"
#include "core/dbase_writer.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/task_limiter.h"
#include "liveries/code_fixes.h"
#include "liveries/livery_index.h"
#include "liveries/livery_scan.h"
#include "liveries/scan_reports.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <map>
#include <pugixml.hpp>
#include <regex>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace apx::test {
namespace {

const fs::path source = fs::path(APX_SOURCE_DIR) / "sample";

// Every file the scan writes below output/, by its path relative to the working folder.
std::map<std::string, std::string> outputFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator("output"))
        if (entry.is_regular_file())
            files[entry.path().generic_string()] = readFile(entry.path());
    return files;
}

// The day of the meta block is the one thing a later scan may write differently.
std::string withoutDate(const std::string& xml)
{
    return std::regex_replace(xml, std::regex("<info name=\"date\" value=\"[^\"]*\""), "<info name=\"date\" value=\"\"");
}

// The catalogue as the matcher sees it: airline, type, title and cargo of every entry.
std::vector<std::string> indexEntries()
{
    std::vector<std::string> entries;
    for (const auto& [airline, types] : liveryIndex.airlineTypeLiveries)
        for (const auto& [type, liveries] : types)
            for (const auto& livery : liveries)
                entries.push_back(airline + "|" + type + "|" + std::string(livery.title) + (livery.cargo ? "|cargo" : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

class LiveryScanEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        fs::copy(source / "sim-config", dir / "sim-config", fs::copy_options::recursive);
        fs::create_directories(dir / "drives");
        fs::create_directory_symlink(source / "sim", dir / "drives/d");
        fs::create_directories(dir / "server");
        setenv("XDG_CONFIG_HOME", (dir / "sim-config/AppData").c_str(), 1);
        setenv("APX_PROGRAMDATA", (dir / "sim-config/ProgramData").c_str(), 1);
        setenv("APX_DRIVES", (dir / "drives").c_str(), 1);
        setenv("APX_DOWNLOAD_BASE", ("file://" + (dir / "server").string()).c_str(), 1);
        gf_locateDataFolder();
        for (const char* folder : {"input", "output/info", "output/errors"})
            fs::create_directories(folder);
        fs::copy_file(source / "work/input/fixes.xml", "input/fixes.xml");
        loadSampleDbase();
        gf_readFixes();
        SIM_INSTALL_PATH.setValue("D:\\Prepar3D v5");
        gf_openLog();
    }
    void TearDown() override { gf_closeLog(); }

    static void loadSampleDbase()
    {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file((source / "dbase/dbase.xml").c_str()));
        gf_scrambleDbaseDocument(document);
        ASSERT_TRUE(document.save_file("input/temp2.xml"));
        ASSERT_TRUE(gf_readDbaseFile("input/temp2.xml"));
    }

    // One automatic, prioritized scan on the given number of threads; the catalogue it built.
    std::vector<std::string> scan(int32_t threads)
    {
        taskLimiter.limit = threads;
        liveryIndexBuilt = false;
        std::vector<std::string> folders;
        EXPECT_TRUE(gf_scanLiveries(true, true, true, folders));
        EXPECT_EQ(taskLimiter.count.load(), 0);
        return indexEntries();
    }

    std::string log()
    {
        gf_flushLog();
        return readFile("Log.txt");
    }

    TempDir dir;
};

TEST_F(LiveryScanEndToEnd, ScanWritesCacheAndReportsThatAOneThreadScanAndTheReloadRepeat)
{
    const auto catalogue = scan(4);
    const auto first = outputFiles();

    ASSERT_TRUE(first.count("output/LiveriesScanned.xml"));
    const std::string& cache = first.at("output/LiveriesScanned.xml");
    // Packages in add-ons.cfg order, then simobjects.cfg; the inactive package is never walked.
    EXPECT_THAT(cache, HasSubstr("<liv airl=\"AAL\" type=\"A321\" title=\"Apronix A321 American\" atcid=\"N101NN\" />"));
    EXPECT_THAT(cache, HasSubstr("<liv airl=\"KLM\" type=\"A333\" title=\"Apronix A333 KLM\" atcid=\"PH-AKA\" />"));
    EXPECT_THAT(cache, HasSubstr("title=\"Apronix C172 Private N172AP\""));
    EXPECT_THAT(cache, HasSubstr("<liv airl=\"KLM\" type=\"B744\" cargo=\"true\" title=\"Apronix B744 KLM Cargo\""));
    EXPECT_THAT(cache, Not(HasSubstr("Inactive Package")));
    EXPECT_THAT(cache, Not(HasSubstr("Apronix B738 Ryanair Extra")));
    // Corrected from the reference database by registration: operator codes.
    EXPECT_THAT(cache, HasSubstr("<liv airl=\"EDV\" type=\"CRJ9\" title=\"Apronix CRJ9 Delta Connection\""));

    // The IVAO set (folder 2) and the extra package (folder 3) offer KLM and RYR B738s that
    // folder 1 has already; the extra package's DLH B738 is the only one of its kind.
    EXPECT_EQ(first.at("output/info/LiveriesSkippedOnPriority.txt"),
              "KLM B738 \"B738 KLM Royal Dutch Airlines IVAO\"\r\nRYR B738 \"Apronix B738 Ryanair Extra\"\r\n"
              "RYR B738 \"B738 RYR Ryanair IVAO\"\r\n");
    EXPECT_THAT(cache, HasSubstr("title=\"Apronix B738 Lufthansa\""));
    // The title used twice belongs to the file found first.
    EXPECT_THAT(first.at("output/errors/IncompleFltsimSections.txt"),
                HasSubstr("Apronix Extra/SimObjects/Airplanes/AI_B738 [fltsim.0] title \"Apronix B738 Ryanair\" already exists"));
    EXPECT_THAT(first.at("output/info/AirlineModelConversions.txt"), HasSubstr("N901XJ airl DAL => EDV"));
    EXPECT_EQ(first.at("output/errors/Fixes.txt").find("Fix: A321-200"), 0u);
    EXPECT_TRUE(first.count("output/errors/InvalidAirlineCodes.txt"));
    EXPECT_TRUE(first.count("output/errors/InvalidAircraftCfgFiles.txt"));
    EXPECT_TRUE(first.count("output/info/AircraftCfgWithNoFltsimSection.txt"));

    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("3 AI add-on packages found"));
    EXPECT_THAT(text, HasSubstr("1 AI add-on packages found"));
    EXPECT_THAT(text, HasSubstr("===> reading AIG-regcodes failed?"));
    EXPECT_THAT(text, HasSubstr(" in total\r\n"));

    // The same scan on one thread writes the same files, byte for byte but for the day.
    EXPECT_EQ(scan(1), catalogue);
    auto second = outputFiles();
    ASSERT_EQ(second.size(), first.size());
    for (const auto& [name, bytes] : first) {
        const bool isCache = name == "output/LiveriesScanned.xml";
        EXPECT_EQ(isCache ? withoutDate(second[name]) : second[name], isCache ? withoutDate(bytes) : bytes) << name;
    }

    // A start without a scan rebuilds the same catalogue from the cache.
    liveryIndexBuilt = false;
    std::vector<std::string> folders;
    ASSERT_TRUE(gf_scanLiveries(false, true, true, folders));
    EXPECT_EQ(indexEntries(), catalogue);
    EXPECT_THAT(log(), HasSubstr(" liveries read from output/LiveriesScanned.xml"));
}

} // namespace
} // namespace apx::test
