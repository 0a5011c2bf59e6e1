/*
 * Prepares and restores the global state that the index and matching tests share: the reference
 * database, the settings, the category options and the catalogue tables. SetUp empties the tables,
 * redirects the configuration and download folders into the test's own directory and then fills in
 * the type lists. A test calls buildIndex with its records and reads the new log lines with
 * newLogLines. TearDown puts the saved settings back, so later tests are not affected by this one.
 */
#include "tests/liveries/index_fixture.h"

#include "core/data_folders.h"
#include "core/dbase.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "liveries/livery_index.h"
#include "liveries/matching_outcomes.h"
#include "liveries/scanned_liveries.h"
#include "liveries/similar_models.h"
#include "shell/main_window.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <cstdlib>

namespace apx::test {

namespace {

CheckBoxParameter* const categoryOptions[] = {&LIGHT_AIRCRAFT, &HIGH_PERF_AIRCRAFT, &HELICOPTERS};

} // namespace

LiveryData livery(std::string airline, std::string type, std::string title, bool cargo, std::string regcode)
{
    LiveryData record;
    record.airline = std::move(airline);
    record.type = std::move(type);
    record.title = std::move(title);
    record.regcode = std::move(regcode);
    record.cargo = cargo;
    return record;
}

Aircraft aircraft(std::string airline, std::string type, std::string registration, bool cargo)
{
    Aircraft record;
    record.airline = std::move(airline);
    record.type = std::move(type);
    record.registration = std::move(registration);
    record.cargo = cargo;
    record.callsignKey = "TST123";
    return record;
}

void resetCatalogue()
{
    scannedLiveries.clear();
    liveryIndex = LiveryIndex{};
    liveryIndexBuilt = false;
    similarTypes.clear();
    airlineSimilarTypes.clear();
    rejectedTitles.clear();
    uncreatableTexts.clear();
    for (auto& count : matchStepCounts)
        count = 0;
    unmatchedAircraft.clear();
    // A value that cannot be taken for a count, so a build that sets nothing is noticed.
    mainWindow.liveryCount = -1;
    mainWindow.statusText.clear();
    mainWindow.errorText.clear();
}

void LiveryIndexTest::SetUp()
{
    dbase = Dbase{};
    LiveriesTest::SetUp();
    resetCatalogue();
    random_ = RANDOM.value;
    log_ = LOG.value;
    depth_ = MATCHING_DEPTH.value;
    // With random choice off, the order of similar models is fixed and can be compared exactly.
    RANDOM.value = false;
    LOG.value = true;
    MATCHING_DEPTH.value = 4;

    // The build's registration step asks the download server for the AIG data: an empty one here.
    ::setenv("APX_DOWNLOAD_BASE", ("file://" + (dir / "no-server").string() + "/").c_str(), 1);
    // The category switch-off saves its option into parameters.xml.
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // Has to come after XDG_CONFIG_HOME is set, so that the data folder is looked up under the
    // test directory and not in the user's own configuration.
    gf_locateDataFolder();
    std::filesystem::create_directories(dataFolder);
    writeFile(parametersFilePath, "<?xml version=\"1.0\"?>\n<parameters />\n");
    // The build loads the registration codes: here without AIG data on a server of no files.
    std::filesystem::create_directories(dir / "no-server");
    ::setenv("APX_DOWNLOAD_BASE", ("file://" + (dir / "no-server").string() + "/").c_str(), 1);
    for (CheckBoxParameter* option : categoryOptions) {
        option->value = true;
        option->createCheckBox(window, 5);
    }

    dbase.dbLargeTypes = {"A319", "A320", "A321", "B737", "B738", "B739"};
    dbase.dbHeavyTypes = {"B744", "B77W"};
    dbase.dbBuzjetTypes = {"CL60"};
    dbase.dbRotorcraftTypes = {"EC35"};
    dbase.dbHighPerformanceTypes = {"F16"};
    // Taken last, so that log lines written during the set-up do not count as new.
    seenLogLines_ = logLines().size();
}

void LiveryIndexTest::TearDown()
{
    for (CheckBoxParameter* option : categoryOptions) {
        option->value = option->defaultValue;
        // The options are global but the window is a member of the test object, so a pointer left
        // here would dangle once the test is over.
        option->window = nullptr;
    }
    ::unsetenv("APX_DOWNLOAD_BASE");
    RANDOM.value = random_;
    LOG.value = log_;
    MATCHING_DEPTH.value = depth_;
    resetCatalogue();
    LiveriesTest::TearDown();
    dbase = Dbase{};
}

void LiveryIndexTest::buildIndex(std::vector<LiveryData> liveries)
{
    // Equal records keep the order in which the test listed them.
    std::stable_sort(liveries.begin(), liveries.end());
    scannedLiveries.assign(liveries.begin(), liveries.end());
    gf_buildLiveryIndex();
    // The scan's list is emptied after the build, so tests see only what the index itself has
    // kept.
    scannedLiveries.clear();
}

std::vector<std::string> LiveryIndexTest::newLogLines()
{
    std::vector<std::string> lines = logLines();
    // The limit keeps the erase inside the vector if the log is shorter than the number already
    // seen.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(seenLogLines_, lines.size())));
    // Here lines holds only the new ones: with 10 seen and 13 in the log, 3 are returned and the
    // mark moves to 13.
    seenLogLines_ += lines.size();
    return lines;
}

} // namespace apx::test
