#include "shell/final_exit.h"

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_file.h"
#include "core/time.h"
#include "shell/error_reporting.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <thread>
#include <vector>

namespace apx {

std::atomic<ExitReason> g_exitReason{ExitReason::NotYetSet};

namespace {

using namespace std::chrono_literals;

const std::string productName = "Apronix_P3D";

constexpr int32_t threadWaitPolls = 61;
// A park step may be downloading a file; longer than this and the exit leaves the aircraft lists.
constexpr int32_t runPhaseWaitPolls = 100;
// The removals and the answers to the last creates travel within a few frames.
constexpr int32_t withdrawalWaitPolls = 40;
// A final exit waits this long for a worker still in a download before its data is lost.
constexpr int32_t workerDataWaitPolls = 900;

std::atomic<ExitServices*> exitServices{nullptr};
std::atomic<LoopClock*> exitClock{nullptr};
// The close box was clicked while an exit ran.
std::atomic<bool> closeAskedDuringExit{false};

bool lf_isRestart(ExitReason reason)
{
    return reason == ExitReason::Restart || reason == ExitReason::RestartIpp;
}

// Polls every 100 ms until done() or the polls are used up; true when done.
template <typename Done>
bool lf_waitUntil(LoopClock& clock, int32_t polls, Done done)
{
    for (int32_t poll = 0; poll < polls && !done(); ++poll)
        clock.sleepFor(100ms);
    return done();
}

// The worker leaves its run phase at the first step after the exit was asked for, unless it is
// blocked in the wait for RealTraffic to connect, which only the server's closing ends.
bool lf_waitForWorkerOutOfRunPhase(ExitServices& services, LoopClock& clock)
{
    if (services.workerInRunPhase() && !services.realTrafficConnected())
        services.closeRealTrafficServer();
    return lf_waitUntil(clock, runPhaseWaitPolls, [&] { return !services.workerInRunPhase(); });
}

void lf_removeLiveAircraft(ExitServices& services)
{
    gf_withdrawLiveAircraft([&](LiveAircraft& aircraft) { services.requestRemoval(aircraft); },
                            [&](const std::string& callsignKey) { return services.cancelQueuedCreate(callsignKey); });
}

// The aircraft lists belong to the worker: they are walked only once it has left its run
// phase. The link removes every object of the program either way.
void lf_removeAllAircraft(ExitServices& services, bool workerOut, LoopClock& clock)
{
    if (workerOut) {
        lf_removeLiveAircraft(services);
        services.removeStaticParked();
        services.handOverRemovalQueue();
    } else {
        gf_logWarning("The worker is still busy: the exit leaves its aircraft lists to it");
    }
    services.withdrawSimObjects();
    clock.sleepFor(1s);
    if (!lf_waitUntil(clock, withdrawalWaitPolls, [&] { return services.simObjectsWithdrawn(); }))
        gf_logWarning("Not every AI aircraft was seen removed before the simulator link stops");
}

// What the exit does on the worker's data; only while the worker is out of its run phase.
void lf_cleanUpWorkerData(ExitServices& services, bool restart)
{
    services.clearRemovedGhosts();
    services.clearLiveryCache();
    if (!restart) {
        services.logLiveryMatchingSummary();
        services.logUnmatchedAircraft();
    }
    if (services.parkAirportSet())
        services.leaveParkAirport();
}

void lf_waitForThreads(LoopClock& clock)
{
    lf_waitUntil(clock, threadWaitPolls, [] { return g_activeThreads < 2; });
}

// A new worker must not meet the old one or the threads it started. False when the user closed
// the window meanwhile.
bool lf_waitForOldRun(ExitServices& services, LoopClock& clock)
{
    services.joinSimLink();
    bool told = false;
    while (services.workerRunning() || g_activeThreads >= 2) {
        if (closeAskedDuringExit)
            return false;
        if (!told)
            gf_logWarning("Restart waits for the worker and its threads to end");
        told = true;
        clock.sleepFor(100ms);
    }
    return true;
}

// A final exit whose worker was busy: its data are cleaned up once it has left its run phase,
// unless the user closes the window once more.
void lf_cleanUpAfterBusyWorker(ExitServices& services, LoopClock& clock)
{
    if (lf_waitUntil(clock, workerDataWaitPolls,
                     [&] { return !services.workerInRunPhase() || closeAskedDuringExit; }) &&
        !services.workerInRunPhase()) {
        lf_cleanUpWorkerData(services, false);
        return;
    }
    gf_logWarning("The worker is still busy: the park airport is left without saving");
}

void lf_resetRunState(ExitReason reason, ExitServices& services)
{
    mainWindow.emptyErrorText();
    mainWindow.clearStatus();
    services.resetRealTrafficFeed();
    if (reason != ExitReason::RestartIpp) {
        SCAN_LIVERIES.setAndSave(false);
        SCAN_AIRPORTS.setAndSave(false);
    }
    g_secondTick = false;
    g_readerError = false;
    g_userClosed = false;
    g_flightPaused = false;
    g_userAircraft = UserAircraft{};
    g_professionalFeed = false;
    awaitingRealTraffic = true;
    g_renewalPending = false;
    g_secondsCounter = 0;
    g_renewalPrepared = false;
    g_blockRequest = false;
    g_stockAirportsPath.clear();
    gf_setLateralRange(LATERAL_RANGE.clamped(LATERAL_RANGE.value.load()));
    g_groundStateKnown = false;
    g_flightRunning = false;
    services.resetSimLink();
    services.resetTrafficState();
    mainWindow.resetRunValues();
}

void lf_emptyRunSettings()
{
    DESTINATION.setAndSave("");
    BLOCK_CALLSIGN.setAndSave("");
}

void lf_noteUserClosed()
{
    gf_logText(fmt::format("User closed {}", productName));
    g_userClosed = true;
}

// Steps up to the wait for the other threads; true when the worker was out of its run phase
// and its data are cleaned up.
bool lf_endRun(ExitReason reason, ExitServices& services, LoopClock& clock)
{
    const bool restart = lf_isRestart(reason);
    gf_logText(fmt::format("Exiting: {}", gf_exitReasonText(reason)));
    gf_flushLog();
    if (reason == ExitReason::Restart)
        mainWindow.showStatus("Prepare for a restart ...", true);
    services.stopReaders();
    clock.sleepFor(500ms);
    const bool workerOut = lf_waitForWorkerOutOfRunPhase(services, clock);
    lf_removeAllAircraft(services, workerOut, clock);
    services.closeRealTrafficServer();
    if (reason == ExitReason::SystemError)
        clock.sleepFor(5s);
    else if (reason == ExitReason::UserClosedSim)
        lf_noteUserClosed();
    services.requestSimLinkStop();
    services.removeFlightPlanFolder();
    g_restarting = restart;
    if (!restart)
        lf_emptyRunSettings();
    if (workerOut)
        lf_cleanUpWorkerData(services, restart);
    lf_waitForThreads(clock);
    return workerOut;
}

// A close during a restart's wait for the old worker: the restart becomes the end of the program.
void lf_endInsteadOfRestart(ExitServices& services, bool workerDataCleaned)
{
    gf_logText("The window was closed during the restart: the program ends");
    g_exitReason = ExitReason::UserClosedSim;
    g_restarting = false;
    lf_noteUserClosed();
    lf_emptyRunSettings();
    if (workerDataCleaned) {
        services.logLiveryMatchingSummary();
        services.logUnmatchedAircraft();
    } else if (!services.workerInRunPhase()) {
        lf_cleanUpWorkerData(services, false);
    }
}

ExitServices& lf_exitServices()
{
    ExitServices* services = exitServices;
    return services ? *services : gf_programExitServices();
}

LoopClock& lf_exitClock()
{
    LoopClock* clock = exitClock;
    return clock ? *clock : gf_steadyClock();
}

} // namespace

const std::string& gf_exitReasonText(ExitReason reason)
{
    static const std::array<std::string, 6> texts{"NOT_YET_SET", "SIM WAS CLOSED", "RESTART",
                                                  "RESTART_IPP", "USER CLOSED SIM", "SYSTEM ERROR"};
    const auto index = static_cast<size_t>(reason);
    return index < texts.size() ? texts[index] : texts[0];
}

int gf_programExitStatus()
{
    return g_exitReason == ExitReason::SystemError ? 1 : 0;
}

void gf_setExitEnvironment(ExitServices* services, LoopClock* clock)
{
    exitServices = services;
    exitClock = clock;
}

bool gf_startFinalExit(ExitReason reason, int32_t seconds)
{
    if (g_exiting.exchange(true))
        return true;
    g_exitReason = reason;
    try {
        std::thread([seconds] { FinalExit(seconds); }).detach();
    } catch (...) {
        // Without its thread the claim would block every later exit.
        g_exiting = false;
        throw;
    }
    return false;
}

void gf_requestUserClose()
{
    if (gf_startFinalExit(ExitReason::UserClosedSim, 0))
        closeAskedDuringExit = true;
}

bool lf_restartCountdown(int32_t seconds, LoopClock& clock)
{
    if (seconds <= 0)
        return !gf_exitRequested();
    gf_logText(fmt::format("Restarting after {} seconds", seconds));
    for (int blank = 0; blank < 5; ++blank)
        gf_logText("");
    gf_flushLog();
    for (int32_t i = 0; i < seconds; ++i) {
        if (gf_exitRequested())
            return false;
        const int32_t left = seconds - i;
        mainWindow.showStatus(fmt::format("Restarting after {} second{}", left, left == 1 ? "" : "s"), false);
        clock.sleepFor(1s);
    }
    return !gf_exitRequested();
}

void FinalExit(int32_t seconds)
{
    FinalExit(seconds, lf_exitServices(), lf_exitClock());
}

void FinalExit(int32_t seconds, ExitServices& services, LoopClock& clock)
{
    ++g_activeThreads;
    g_exiting = true;
    closeAskedDuringExit = false;
    const ExitReason reason = g_exitReason;
    bool restart = lf_isRestart(reason);
    // Whether this exit holds the claim on g_exiting; a restart gives it up for its countdown.
    bool claimed = true;
    try {
        const bool workerOut = lf_endRun(reason, services, clock);
        if (restart && !lf_waitForOldRun(services, clock)) {
            lf_endInsteadOfRestart(services, workerOut);
            restart = false;
        } else if (restart) {
            if (!workerOut)
                lf_cleanUpWorkerData(services, true);
            lf_resetRunState(reason, services);
            g_exitReason = ExitReason::NotYetSet;
            claimed = false;
            g_exiting = false;
            // A new exit asked for during the countdown takes over: this one ends quietly.
            claimed = lf_restartCountdown(seconds, clock) && !g_exiting.exchange(true);
            if (claimed) {
                services.post(startWorkerMessage);
                claimed = false;
                g_exiting = false;
            }
        } else if (!workerOut) {
            lf_cleanUpAfterBusyWorker(services, clock);
        }
        if (!restart) {
            claimed = false;
            g_exiting = false;
            services.post(endProgramMessage);
        }
    } catch (...) {
        lf_reportException("FinalExit");
        // Closing the window must still work, and a final exit still ends the program.
        if (claimed) {
            g_exiting = false;
            if (!restart)
                services.post(endProgramMessage);
        }
    }
    gf_flushLog();
    --g_activeThreads;
}

} // namespace apx
