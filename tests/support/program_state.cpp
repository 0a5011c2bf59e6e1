/*
 * Puts the program's shared globals back to their starting values, so that fixtures running one
 * after another in one process do not see each other's leftovers. resetProgramState first runs
 * three local helpers for the parameters, the shell flags and the window values, then resets the
 * feed, the traffic, the scan lists and the reference data, partly through the program's own reset
 * functions. forgetWindowControls is separate: it clears pointers to controls and leaves the
 * parameters' values alone.
 */
#include "tests/support/program_state.h"

#include "airports/addon_airport_scan.h"
#include "airports/airport_list.h"
#include "airports/parking_services.h"
#include "airports/stand_table.h"
#include "airports/static_creation.h"
#include "core/dbase.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_file.h"
#include "core/parameter_registry.h"
#include "core/time.h"
#include "liveries/code_fixes.h"
#include "liveries/scan_reports.h"
#include "shell/final_exit.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "traffic/sim_client.h"
#include "traffic/traffic_services.h"

namespace apx::test {

namespace {

// Only the pointers are cleared and no control is destroyed here. The elements are pointers
// themselves, so a const list is enough.
template <typename List>
void forgetControls(const List& parameters)
{
    for (auto* parameter : parameters)
        parameter->window = nullptr;
}

// For parameters whose value can be assigned directly. A vector of StringParameter pointers goes
// to the overload below, since a plain function wins over an equally good template.
template <typename Parameter>
void setDefaults(const std::vector<Parameter*>& parameters)
{
    for (Parameter* parameter : parameters)
        parameter->value = parameter->defaultValue;
}

// Text parameters change through setValue, not by assignment to a member.
void setDefaults(const std::vector<StringParameter*>& parameters)
{
    for (StringParameter* parameter : parameters)
        parameter->setValue(parameter->defaultValue);
}

// The values a new process starts with, before parameters.xml is read.
void resetParameters()
{
    // The registry's lists hold pointers, so writing through this local object changes the global
    // parameters.
    const ParameterRegistry registry;
    setDefaults(registry.booleans);
    setDefaults(registry.checkBoxes);
    setDefaults(registry.integers);
    setDefaults(registry.intEdits);
    setDefaults(registry.texts);
    // The copy yields a vector of StringParameter pointers and so selects the setValue overload; a
    // vector of another pointer type would go to the template.
    setDefaults(std::vector<StringParameter*>(registry.textEdits.begin(), registry.textEdits.end()));
    parking_percentage.value = parking_percentage.defaultValue;
    MAX_FIT_FL.value = MAX_FIT_FL.defaultValue;
    ALL_INSTALL_PATH.setValue(ALL_INSTALL_PATH.defaultValue);
    // The range is set through its function, and the manual range below starts equal to it.
    gf_setLateralRange(LATERAL_RANGE.defaultValue);
    g_userMaxLive = -1;
    g_manualRange = LATERAL_RANGE.defaultValue;
}

// The shell's flags and requests as they start; the count of running threads stays, as those
// threads still run.
void resetShellFlags()
{
    // Atomics cannot be copied, so the loop runs over their addresses.
    for (std::atomic<bool>* flag :
         {&g_exiting, &g_userClosed, &g_restarting, &g_secondTick, &g_readerError, &g_realTrafficOnThisPc,
          &g_flushStaticRequest, &g_rereadRequest, &g_blockRequest, &g_clearUnmatchedRequest, &g_renewalPending,
          &g_navLightsRequest, &g_autoRangeRequest, &g_lateralRangeRequest, &g_maxLiveRequest, &parkingBusy})
        *flag = false;
    g_exitReason = ExitReason::NotYetSet;
    // Starts true, unlike the flags in the loop.
    awaitingRealTraffic = true;
    g_weekTimeNow = 0;
}

// The window values as the window object is built: the restart's values, then those that only
// a new process has. The window and its controls are the fixture's own.
void resetMainWindow()
{
    // Comes first, so that the assignments below have the last word on the values they set.
    mainWindow.resetRunValues();
    mainWindow.feedNotStarted = false;
    mainWindow.userModelIsAircraft = false;
    mainWindow.liveryCount = -1;
    mainWindow.parkPanelTop = 399;
    for (std::atomic<int32_t>* number : {&mainWindow.orbxFileCount, &mainWindow.thirdpFileCount,
                                         &mainWindow.maxParkPercent, &mainWindow.minutesToRenewal})
        *number = 0;
    mainWindow.orbxAllDone = false;
    mainWindow.reservedStandTaken = false;
}

} // namespace

// For use after the window is destroyed: the parameters would otherwise keep pointers to controls
// that no longer exist.
void forgetWindowControls()
{
    const ParameterRegistry registry;
    forgetControls(registry.checkBoxes);
    forgetControls(registry.intEdits);
    forgetControls(registry.textEdits);
    // The list mixes parameters and plain buttons, so its common base type is spelled out; a
    // template cannot deduce a type from bare braces.
    forgetControls(std::initializer_list<WindowControl*>{&ALL_INSTALL_PATH, &DESTINATION, &parking_percentage,
                                                         &MAX_FIT_FL, &unblockButton, &rereadButton,
                                                         &flushStaticButton});
}

void resetProgramState()
{
    resetParameters();
    resetShellFlags();
    resetMainWindow();
    for (std::atomic<bool>* flag : {&g_flightRunning, &g_groundStateKnown, &g_userOnGround, &g_realTrafficConnected,
                                    &parkChangesPending})
        *flag = false;
    g_simUnixTime = 0;
    g_professionalFeed = false;
    gf_closeRealTrafficServer();
    gf_resetRealTrafficFeed();
    gf_resetMainLoopState();
    gf_resetSimLinkState();
    gf_resetTrafficState();
    gf_resetScanLists();
    // Kept by a restart, or left by leaving the park airport, which a test may skip.
    g_parkedTwinChecks.clear();
    parkAirport.handmade = false;
    parkAirport.standsLoaded = false;
    // Loaded once per process.
    g_referenceDataLoaded = false;
    // Assigning a new object returns each table to its initial state, including tables added to
    // the type later.
    dbase = Dbase{};
    modelFixes.clear();
    pvtFixCodes.clear();
    govFixCodes.clear();
    gf_clearScanMessages();
    parkedAircraftCounter = 0;
    simLink.frameCounter = 0;
    simLink.frameRate = 0.0f;
    gf_forgetAirportList();
}

} // namespace apx::test
