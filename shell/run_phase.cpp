/*
 * Brings a worker from loaded settings into the main loop and owns the handle of the
 * simulator-link thread. lf_runPhase prepares the state, starts the link and blocks in
 * lf_waitForFlight; lf_startFeedAndLoop then starts the readers and enters the loop. Progress made
 * elsewhere is seen by polling shared globals such as g_flightRunning and g_groundStateKnown, with
 * gf_exitRequested checked between the stages. Actions go through RunPhaseServices and sleeps
 * through LoopClock, so the sequence itself depends on neither the simulator nor real time.
 */
#include "shell/run_phase.h"

#include "core/parameter_catalogue.h"
#include "shell/shell_state.h"

#include <cmath>
#include <exception>

namespace apx {

std::jthread g_simLinkThread;
std::mutex g_simLinkThreadMutex;

namespace {

using namespace std::chrono_literals;

// Both count polls of 100 ms: 150 give up to 15 s for the first traffic time, 20 give a pause of 2
// s between the two readers.
constexpr int32_t trafficWaitPolls = 150;
constexpr int32_t readerPausePolls = 20;

void lf_requestOnGroundReport(RunPhaseServices& services)
{
    // A failed request is logged and counted but not repeated here; lf_waitForFlight sends the
    // next one.
    if (services.requestUserOnGround())
        return;
    services.logWarning("SimConnect request ac gnd/air fails");
    services.countSimConnectError();
}

// Sleeps `polls` x 100 ms, or less when an exit is requested; true when it is.
bool lf_pauseUnlessExit(LoopClock& clock, int32_t polls)
{
    // The flag is tested before each sleep, so an exit is noticed after one 100 ms step at the
    // latest. The test after the loop catches one that came during the last sleep.
    for (int32_t i = 0; i < polls && !gf_exitRequested(); ++i)
        clock.sleepFor(100ms);
    return gf_exitRequested();
}

bool lf_trafficTimeKnown()
{
    // Whole units decide: 0.7 still counts as unknown, 1.0 as known.
    return std::trunc(g_feedTrafficTime.load()) != 0.0;
}

void lf_applyStoredDestination(RunPhaseServices& services)
{
    const std::string destination = DESTINATION.getValue();
    if (destination.empty())
        return;
    // A code that findAirport doesn't find sets no destination, and the stored parameter stays as
    // it is.
    if (const std::optional<Airport> airport = services.findAirport(destination))
        services.setDestination(destination, {airport->latitude, airport->longitude});
}

void lf_openRealTrafficLink(RunPhaseServices& services)
{
    // With AEROWINX on, no connection is made and the simulator time is not sent.
    if (AEROWINX.value) {
        g_professionalFeed = false;
        return;
    }
    services.connectRealTraffic();
    if (g_professionalFeed)
        services.sendSimTimeToRealTraffic(g_simUnixTime);
}

// From the wait for RealTraffic to the main loop.
void lf_startFeedAndLoop(RunPhaseServices& services, LoopClock& clock)
{
    services.setTrafficIntake(false);
    if (gf_exitRequested())
        return;
    services.startWeatherReader();
    // A reader started after the exit stopped the readers would keep its port for ever.
    if (lf_pauseUnlessExit(clock, readerPausePolls))
        return;
    services.startTrafficReader();
    services.sendUserPositionToRealTraffic();
    services.setTrafficReference({g_userAircraft.latitude, g_userAircraft.longitude});
    if (g_readerError) {
        services.showError("Reader error");
        services.startSystemErrorExit();
    }
    // Running out of polls is no failure: after 15 s without a traffic time a line is logged and
    // the main loop starts all the same.
    for (int32_t i = 0; i < trafficWaitPolls && !lf_trafficTimeKnown() && !gf_exitRequested(); ++i)
        clock.sleepFor(100ms);
    // The exit may already walk the aircraft lists: no park step beside it.
    if (gf_exitRequested())
        return;
    if (!lf_trafficTimeKnown())
        services.logText("No traffic in this region?");
    g_weekTimeNow = services.weekTimeNow();
    services.updateParkAirport(true);
    services.flushLog();
    services.runMainLoop();
}

} // namespace

void gf_startSimLinkThread(std::function<void(std::stop_token)> body)
{
    // Called before the lock is taken: it locks the same mutex, which is not recursive, so calling
    // it under the lock would deadlock.
    gf_joinSimLinkThread();
    std::lock_guard lock(g_simLinkThreadMutex);
    g_simLinkThread = std::jthread(std::move(body));
}

void gf_requestSimLinkStop()
{
    std::lock_guard lock(g_simLinkThreadMutex);
    // Only asks and doesn't wait. With no link running the handle is empty and the request does
    // nothing.
    g_simLinkThread.request_stop();
}

void gf_joinSimLinkThread()
{
    std::jthread link;
    {
        // The handle is moved out under the lock but joined after its release, so
        // gf_requestSimLinkStop never waits for a link that is slow to end. A second caller
        // meanwhile finds an empty handle and returns at once.
        std::lock_guard lock(g_simLinkThreadMutex);
        link = std::move(g_simLinkThread);
    }
    if (link.joinable()) {
        link.request_stop();
        link.join();
    }
}

bool lf_nearZeroZero(double latitude, double longitude)
{
    // Only a small box on the non-negative side counts: 0.0005/0.02 is inside, while a latitude of
    // 0.001 or -0.0001 is outside.
    return latitude >= 0.0 && latitude <= 0.0009 && longitude >= 0.0 && longitude <= 0.05;
}

bool lf_waitForFlight(RunPhaseServices& services, LoopClock& clock)
{
    // There is no time limit here: without a flight the wait lasts until an exit is requested.
    while (!g_flightRunning) {
        if (gf_exitRequested())
            return false;
        clock.sleepFor(100ms);
    }
    lf_requestOnGroundReport(services);
    // Sent again every second while no report came: one lost request would stall the wait.
    for (int32_t polls = 1; !g_groundStateKnown || lf_nearZeroZero(g_userAircraft.latitude, g_userAircraft.longitude);
         ++polls) {
        if (gf_exitRequested())
            return false;
        // Asked again on each turn, even when only the ground state is missing, so the position is
        // recent when the loop ends.
        g_userAircraft = services.requestUserPosition();
        clock.sleepFor(500ms);
        // One turn sleeps 500 ms and polls starts at 1, so the repeats fall on turns 2, 4, 6.
        if (!g_groundStateKnown && polls % 2 == 0)
            lf_requestOnGroundReport(services);
    }
    // The loop can also end because the data arrived during the last sleep, with an exit requested
    // in the same half second.
    if (gf_exitRequested())
        return false;
    services.requestUserTitleAndModel();
    return true;
}

void lf_runPhase(RunPhaseServices& services, LoopClock& clock)
{
    services.setTopmost(ALWAYS_ON_TOP.value);
    try {
        services.initSimConnectQueues(P3D_VERSION.value);
        services.reserveTrafficContainers();
        services.createFlightPlanFolder();
        services.clearLinkLamps();
        services.readParkAirports();
        services.enableRereadButton();
        lf_applyStoredDestination(services);
        services.startSimLink();
        if (!lf_waitForFlight(services, clock))
            return;
        services.flushLog();
        // The server is started only when RealTraffic was found on this PC and AEROWINX is off;
        // otherwise the feed is just shown as on.
        if (!g_realTrafficOnThisPc || AEROWINX.value)
            services.setFeedShown(true);
        else
            services.startRealTrafficServer(PORT_NUMBER.getValue());
        if (AUTO_RANGE.value) {
            services.setAutoRange();
            services.disableRangeBox();
        }
        if (gf_exitRequested())
            return;
        services.setFeedStarted();
        services.flushLog();
        lf_openRealTrafficLink(services);
        if (gf_exitRequested())
            return;
        lf_startFeedAndLoop(services, clock);
    } catch (const std::exception& e) {
        services.showStatus(e.what(), true);
        // An exception can come from before the connection, when there is nothing to close.
        if (g_realTrafficConnected) {
            services.closeRealTrafficServer();
            services.setFeedShown(false);
        }
        services.startSystemErrorExit();
    }
}

void lf_runPhase()
{
    lf_runPhase(gf_programRunPhaseServices(), gf_steadyClock());
}

} // namespace apx
