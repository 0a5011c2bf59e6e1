/*
 * Runs the worker thread from the folder check to the end of the run phase. lf_startUpAPRX calls
 * the stages in a fixed order: settings and data folders first, then reference data and controls,
 * the two scans, and last lf_runPhase, which stays until the run ends. Later stages read
 * parameters and paths that earlier ones set, so the order matters. A stage that fails throws, and
 * the one handler in lf_startUpAPRX reports it and skips the rest. Two counters tell other threads
 * whether a worker exists and whether it has reached the run phase.
 */
#include "shell/startup.h"

#include "airports/parking_file_keys.h"
#include "airports/parking_file_location.h"
#include "airports/parking_services.h"
#include "core/data_folders.h"
#include "core/dbase.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_file.h"
#include "core/task_limiter.h"
#include "core/text_helpers.h"
#include "core/time.h"
#include "core/update_check.h"
#include "liveries/code_fixes.h"
#include "liveries/scanned_cache.h"
#include "platform/gui/controls.h"
#include "platform/system/foreign_path.h"
#include "shell/error_reporting.h"
#include "shell/final_exit.h"
#include "shell/install_path_choice.h"
#include "shell/main_window.h"
#include "shell/run_phase.h"
#include "shell/scan_drivers.h"
#include "shell/shell_state.h"

#include <fmt/format.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace apx {

// Holds -1 until lf_startUpSteps copies MAX_LIVE into it.
std::atomic<int32_t> g_userMaxLive{-1};
std::atomic<int32_t> g_manualRange{40};
fs::path g_stockAirportsPath;
// Outlives a single worker, so a restart within the process doesn't read the reference data again.
bool g_referenceDataLoaded = false;

namespace {

const std::string productName = "Apronix_P3D";

// Counts instead of flags, because a new worker may start before the earlier one has left. As one
// of two leaves, the count goes from 2 to 1 and the query stays true; a flag would be cleared.
std::atomic<int32_t> runningWorkers{0};
std::atomic<int32_t> workersInRunPhase{0};

// Counts the worker in for the scope of one stage.
class StagePresence {
public:
    explicit StagePresence(std::atomic<int32_t>& count) : count_(count) { ++count_; }
    // Runs on an exception too, so a failed stage can't leave its count raised.
    ~StagePresence() { --count_; }
    StagePresence(const StagePresence&) = delete;
    StagePresence& operator=(const StagePresence&) = delete;

private:
    std::atomic<int32_t>& count_;
};

bool lf_exists(const fs::path& path)
{
    std::error_code error;
    const bool found = fs::exists(path, error);
    // A missing path is no error and gives false. Other failures, such as denied access, throw, so
    // that they aren't taken for a missing path.
    if (error)
        throw fs::filesystem_error("exists", path, error);
    return found;
}

bool lf_isDirectory(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing path may set the error code as well; it is let through here and answered with
    // false.
    if (error && status.type() != fs::file_type::not_found)
        throw fs::filesystem_error("status", path, error);
    return fs::is_directory(status);
}

// One level; a file in its place is a failure.
void lf_createFolder(const fs::path& path)
{
    std::error_code error;
    // create_directory returns false without an error when the folder already exists. That is fine
    // for a folder, but a file of that name is turned into file_exists.
    if (!fs::create_directory(path, error) && !error && !fs::is_directory(path))
        error = std::make_error_code(std::errc::file_exists);
    if (error)
        throw fs::filesystem_error("create_directory", path, error);
}

void lf_createMissingFolder(const fs::path& path)
{
    if (!lf_exists(path))
        lf_createFolder(path);
}

void lf_removePath(const fs::path& path)
{
    std::error_code error;
    // A path that is already gone is no error. A folder must be empty, or the removal fails and
    // throws.
    fs::remove(path, error);
    if (error)
        throw fs::filesystem_error("remove", path, error);
}

void lf_requireDocsFolder()
{
    if (!lf_isDirectory(docsFolder))
        throw UserErrorException(41, lf_runFromFolderText("{} must be run from the {} folder!"));
}

void lf_enableFirstControls()
{
    CUSTOM_MAX_PARK.enable();
    AUTO_RANGE.enable();
    // Manual range and automatic range exclude each other: LATERAL_RANGE can be edited only while
    // AUTO_RANGE is off, AUTO_RANGE_ABOVE_HEIGHT only while it is on.
    LATERAL_RANGE.enable(!AUTO_RANGE.value);
    COLLISION_USER_AIR.enable();
    COLLISION_LIVE_PARKED_GND.enable();
    GUID_CHANGES.enable();
    LEARN_SOFT.enable(false);
    BLOCK_CALLSIGN.enable();
    AUTO_RANGE_ABOVE_HEIGHT.enable(AUTO_RANGE.value);
    MAX_LIVE.enable();
    // There is something to unblock only while a callsign is stored.
    unblockButton.enable(!BLOCK_CALLSIGN.getValue().empty());
}

void lf_enableSecondControls()
{
    LIG_PRIORITIZE.enable();
    parking_percentage.enable(false);
    // Clears just the box on the screen; the parameter keeps the default that lf_startUpSteps gave
    // it.
    lf_blankEditBox(parking_percentage.controlId);
    MAX_FIT_FL.enable(false);
    lf_blankEditBox(MAX_FIT_FL.controlId);
    for (CheckBoxParameter* box : {&SCAN_LIVERIES, &LIG_AUTOMATIC, &SCAN_AIRPORTS, &AFG_AUTOMATIC, &LIGHT_AIRCRAFT,
                                   &HELICOPTERS, &HIGH_PERF_AIRCRAFT})
        box->enable();
    DESTINATION.enable();
    AIRPORT_RANGE.enable();
    AIRPORT_HEIGHT.enable();
    for (CheckBoxParameter* box : {&INITIAL_LOAD_ONLY, &PARK_SOFT, &PARK_FAKE, &WEEK})
        box->enable();
    flushStaticButton.enable(false);
    NAV_LIGHTS_WHILE_PARKED.enable();
    MATCHING_DEPTH.enable();
    COLLISION_USER_GND.enable();
}

void lf_loadReferenceDataOnce()
{
    if (g_referenceDataLoaded)
        return;
    gf_readDbase();
    gf_readFixes();
    // Set after both reads, so an exception in either lets the next worker try again.
    g_referenceDataLoaded = true;
}

void lf_settleInstallPath()
{
    ALL_INSTALL_PATH.setValue(SIM_INSTALL_PATH.getValue());
    ALL_INSTALL_PATH.enable();
    ALL_INSTALL_PATH.showValue();
    // The user is asked only when SIM_INSTALL_PATH, copied above, holds no path.
    if (ALL_INSTALL_PATH.getValue().empty())
        lf_chooseInstallPath();
    mainWindow.invalidate(optionsPanel);
}

// Only this one file tells that RealTraffic is installed on this computer.
void lf_detectRealTraffic()
{
    g_realTrafficOnThisPc = lf_exists(gf_appDataFolder() / "InsideSystems" / "RealTraffic.jar");
    mainWindow.showStatus(fmt::format("RealTraffic {}detected at this PC", g_realTrafficOnThisPc ? "" : "not "), true);
}

void lf_rescanWhenCacheIsGone()
{
    const fs::path cache = gf_scannedLiveriesFile();
    if (lf_exists(cache) || SCAN_LIVERIES.value)
        return;
    mainWindow.showStatus(fmt::format("File {} is gone, rescan liveries", cache.string()), true);
    // Ticking the option is what triggers the scan, as lf_startUpAPRX passes its value to
    // lf_runLiveryScan afterwards. Saved as well, so that the scan is still due if this run ends
    // first.
    SCAN_LIVERIES.setAndSave(true);
    SCAN_LIVERIES.setCheckMark();
    mainWindow.invalidate(optionsPanel);
}

void lf_countGeneratedAirportFiles()
{
    mainWindow.orbxFileCount = static_cast<int32_t>(gf_countFilesInFolder(myOrbxFolder));
    mainWindow.thirdpFileCount = static_cast<int32_t>(gf_countFilesInFolder(myThirdpartyFolder));
    mainWindow.invalidate(indicatorBand);
}

// After the scans: the airport scan, then the run phase, unless an exit was asked for meanwhile.
void lf_scanAirportsAndRun()
{
    if (gf_exitRequested())
        return;
    if (SCAN_AIRPORTS.value) {
        // The airport scan empties both folders, so the counters show 0 during it. The recount
        // below gives the real numbers, with or without a scan.
        mainWindow.orbxFileCount = 0;
        mainWindow.thirdpFileCount = 0;
        mainWindow.invalidate(indicatorBand);
        lf_runAirportScan();
    }
    lf_countGeneratedAirportFiles();
    // An exit may have been requested during the scan; the run phase is then left out and the
    // final exit started from here.
    if (gf_exitRequested()) {
        gf_startFinalExit(ExitReason::UserClosedSim, 1);
        return;
    }
    // What the start-up found is in Log.txt while the run phase waits for the simulator.
    gf_flushLog();
    // Declared this late so that gf_workerInRunPhase stays false during the scans; it counts out
    // when lf_runPhase returns or throws.
    const StagePresence inRunPhase(workersInRunPhase);
    lf_runPhase();
}

} // namespace

bool gf_workerRunning()
{
    return runningWorkers > 0;
}

bool gf_workerInRunPhase()
{
    return workersInRunPhase > 0;
}

std::string lf_runFromFolderText(std::string_view format)
{
    // The text is known only at run time, hence fmt::runtime. Both placeholders take the same
    // name: "{} must be run from the {} folder!" gives "Apronix_P3D must be run from the
    // Apronix_P3D folder!".
    return fmt::format(fmt::runtime(format), productName, productName);
}

void lf_blankEditBox(uint16_t controlId)
{
    // Without a main window or a control of that id nothing happens.
    if (gui::ControlWindow* window = gui::mainControlWindow())
        if (gui::Control* box = window->child(controlId))
            box->setText(u"");
}

void lf_emptyFolder(const fs::path& folder)
{
    try {
        if (!fs::is_directory(folder))
            return;
        // The paths are collected first, so that nothing is removed from the folder while the
        // iterator still walks it.
        std::vector<fs::path> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            entries.push_back(entry.path());
        // Works on one level only: a subfolder that isn't empty makes fs::remove throw, which ends
        // as error 5 below.
        for (const fs::path& entry : entries)
            if (fs::exists(entry) && !fs::remove(entry))
                gf_logText(folder.string() + " could not be removed");
    } catch (const std::exception& e) {
        throw UserErrorException(5, e.what());
    }
}

void lf_setUpDataFolders()
{
    // Parents stand before their children in the list, because lf_createFolder makes one level at
    // a time.
    for (const fs::path& folder : {outputFolder, outputFolder / infoFolder, outputFolder / errorsFolder, airportsFolder,
                                   learnedAirportsFolder, learnedAirportsFolder / stockWord,
                                   learnedAirportsFolder / orbxWord, learnedAirportsFolder / thirdpartyWord})
        lf_createMissingFolder(folder);
    // Tested for being a folder, not just for existing: a file with one of these names raises an
    // error.
    for (const fs::path& folder : {myOrbxFolder, myThirdpartyFolder})
        if (!lf_isDirectory(folder))
            lf_createFolder(folder);
    // The local archive folders of the airport parking files.
    const fs::path archive = airportsFolder / archiveFolder;
    for (const fs::path& folder : {archive, archive / stockWord, archive / orbxWord, archive / thirdpartyWord})
        lf_createMissingFolder(folder);
    const fs::path oldRegcodes = input / "regcodesAIG";
    if (lf_exists(oldRegcodes)) {
        // Emptied first, since lf_removePath can't remove a folder with content.
        lf_emptyFolder(oldRegcodes);
        lf_removePath(oldRegcodes);
    }
    for (const fs::path& file : {input / "AIG-regcodes.xml", input / "dbase.xml"})
        if (lf_exists(file))
            lf_removePath(file);
}

void lf_checkStockAirportsPath()
{
    g_stockAirportsPath = sys::findWithoutCase(sys::foreignPath(SIM_INSTALL_PATH.getValue()), "Scenery");
    std::error_code error;
    // A missing folder is only reported; the start goes on and g_stockAirportsPath keeps the path.
    if (!fs::exists(g_stockAirportsPath, error))
        mainWindow.showStatus(fmt::format("Stock airports path does not exist: {}", g_stockAirportsPath.string()), true);
}

void lf_startUpSteps()
{
    // Comes first because the steps below use the stored values, among them MAX_LIVE, AUTO_RANGE
    // and SIM_INSTALL_PATH.
    gf_readParameters();
    mainWindow.invalidate(indicatorBand);
    lf_setUpDataFolders();
    g_userMaxLive = MAX_LIVE.value.load();
    // Checked at the first start-up of the process, not again on a restart.
    if (!g_restarting)
        gf_checkForNewVersion();
    lf_enableFirstControls();
    // Each start-up begins with the default percentage, whatever was set before.
    parking_percentage.value = parking_percentage.defaultValue;
    parking_percentage.showValue();
    PROGRAM_INSTALL_PATH.setAndSave(fs::current_path().string());
    g_weekTimeNow = gf_weekTimeNow();
    lf_loadReferenceDataOnce();
    lf_settleInstallPath();
    lf_detectRealTraffic();
    lf_enableSecondControls();
    // Turns the whole-number setting into steps of one half: MAX_FIT 0 gives 0.5, 3 gives 2.0.
    MAX_FIT_FL.value = static_cast<float>(MAX_FIT.value) * 0.5f + 0.5f;
    g_manualRange = LATERAL_RANGE.value.load();
    gf_readAirportList();
    gf_flushLog();
}

void lf_startUpAPRX()
{
    // Declared outside the try block, so the worker counts as running until its error is reported
    // and the log flushed.
    const StagePresence presence(runningWorkers);
    ++g_activeThreads;
    try {
        lf_requireDocsFolder();
        lf_startUpSteps();
        lf_createMissingFolder(input / "my_regcodes");
        lf_checkStockAirportsPath();
        gf_resetTaskLimiter();
        // Must precede the livery scan, because it may switch SCAN_LIVERIES on.
        lf_rescanWhenCacheIsGone();
        lf_runLiveryScan(SCAN_LIVERIES.value);
        lf_scanAirportsAndRun();
    } catch (...) {
        lf_reportException("lf_startUpAPRX");
    }
    gf_flushLog();
    // Lowered after the flush, because gf_programEntry takes the count to tell whether threads
    // still run.
    --g_activeThreads;
}

} // namespace apx
