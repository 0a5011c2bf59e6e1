/*
 * Runs the livery scan and the add-on airport scan on the worker thread, reading their options
 * from the parameter catalogue. In manual mode the folder parameters are gathered and checked
 * first, and a setting that can't be used raises a UserErrorException before the scan begins. In
 * automatic mode the folder list stays empty and the scan is told so by a flag. Each option is
 * unticked only after its scan returned with no exit requested, so an interrupted or failed scan
 * is repeated at the next start.
 */
#include "shell/scan_drivers.h"

#include "airports/parking_file_location.h"
#include "airports/parking_services.h"
#include "airports/scenery_sources.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "liveries/livery_scan_services.h"
#include "platform/system/foreign_path.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

#include <fmt/format.h>

namespace apx {

namespace {

// The option's scan has run: off, saved and unticked.
void lf_switchScanOff(CheckBoxParameter& option)
{
    // Saved first, so that the next start finds the option off; then the tick and the panel follow
    // the new value.
    option.setAndSave(false);
    option.setCheckMark();
    mainWindow.invalidate(optionsPanel);
}

std::vector<std::string> lf_liveryFolders()
{
    std::vector<std::string> folders;
    folders.reserve(10);
    // Empty parameters are skipped, so gaps between the filled ones do no harm and their order is
    // kept.
    for (const StringParameter* folder : liveryFolderParameters)
        if (std::string value = folder->getValue(); !value.empty())
            folders.push_back(std::move(value));
    if (folders.empty())
        throw UserErrorException(
            48, "Set lfolder parameter(-s) to your liveries first, see Manual 5.1 (or check Liveries automatic)");
    return folders;
}

} // namespace

void lf_runLiveryScan(bool scan)
{
    const bool automatic = LIG_AUTOMATIC.value;
    const bool prioritize = LIG_PRIORITIZE.value;
    if (scan) {
        // The word "prioritized" appears only for a manual scan, even if LIG_PRIORITIZE is on in
        // automatic mode.
        mainWindow.showStatus(fmt::format("Scanning {}for liveries ...", prioritize && !automatic ? "prioritized " : ""),
                              false);
        gf_logText("");
        gf_logText(fmt::format("++++++++++++++++++++++++ liveries scan {} starts ++++++++++++++++++++++++++++++++",
                               automatic ? "automatic" : "manual"));
    } else {
        gf_logText("");
        gf_logText("++++++++++++++++++++++++ liveries scan starts ++++++++++++++++++++++++++++++++");
    }
    std::vector<std::string> folders;
    // Folders are needed only for a manual scan. A cache reload, with scan false, must not fail
    // because no folder is set.
    if (scan && !automatic)
        folders = lf_liveryFolders();
    gf_scanLiveries(scan, automatic, prioritize, folders);
    // A scan cut short by an exit wrote no catalogue: the next start scans again.
    if (scan && !gf_exitRequested())
        lf_switchScanOff(SCAN_LIVERIES);
    gf_logText("-------------------------- liveries scan ends   --------------------------------");
    gf_logText("");
}

void lf_collectAddonFolders(const std::array<StringParameter*, 10>& parameters, std::vector<std::string>& folders)
{
    for (const StringParameter* parameter : parameters) {
        std::string value = parameter->getValue();
        if (value.empty())
            continue;
        // The check works on the path resolved without regard to case, but the value is appended
        // as the user wrote it. When it throws, values accepted earlier are already in the list.
        if (lf_isInStockSceneryFolder(sys::findWithoutCase(sys::foreignPath(value)).string()))
            throw UserErrorException(
                42, fmt::format("parameter {} points to stock airports instead of add-on airports!", parameter->name));
        folders.push_back(std::move(value));
    }
}

void lf_runAirportScan()
{
    const bool automatic = AFG_AUTOMATIC.value;
    mainWindow.showStatus("Scanning for addon airports ...", false);
    gf_logText("");
    gf_logText(fmt::format("++++++++++++++++++++++++ airports scan {}starts +++++++++++++++++++++++++++++",
                           automatic ? "automatic " : "manual "));
    std::vector<std::string> folders;
    folders.reserve(10);
    if (!automatic) {
        lf_collectAddonFolders(airportFolderParameters, folders);
        if (folders.empty())
            throw UserErrorException(49, "Set afolder parameter(-s) to your add-on airports first, see Manual 6.1");
    }
    // Emptied only after the folder checks have passed: a wrong or missing parameter leaves the
    // files of the last scan in place.
    lf_emptyFolder(myOrbxFolder);
    lf_emptyFolder(myThirdpartyFolder);
    // Finding nothing is a warning, not a failure, so the option is still switched off below.
    if (!gf_scanAddonAirports(automatic, folders))
        mainWindow.showStatus("Warning: Scan has not found any add-on airports", true);
    // The walk stops on an exit and the files it had not reached are gone: the next start scans again.
    if (!gf_exitRequested())
        lf_switchScanOff(SCAN_AIRPORTS);
    gf_logText("-------------------------- airports scan ends    ----------------------------");
    gf_logText("");
}

} // namespace apx
