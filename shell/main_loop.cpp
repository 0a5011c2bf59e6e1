/*
 * Paces the worker and decides what each step does. A step serves the window's option requests,
 * then either idles while the flight is not running or makes a traffic tick; when the
 * once-a-second flag is set it also raises the seconds counter and runs the work due at that
 * count. Slower schedules hang below faster ones, from 15 seconds up to a day. Requests from
 * elsewhere arrive as flags that are looked at on these schedules, so they wait for the next turn.
 */
#include "shell/main_loop.h"

#include "airports/parking_services.h"
#include "core/parameter_catalogue.h"
#include "platform/system/timer_resolution.h"
#include "shell/option_commands.h"
#include "shell/shell_state.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

#include <thread>

namespace apx {

std::atomic<int32_t> g_secondsCounter{0};
bool g_flightPaused = false;
int32_t g_notRunningCountdown = 0;
bool g_renewalPrepared = false;

namespace {

// At 10 ms a step this is about one second.
constexpr int32_t stepsPerNotRunningWork = 100;

class SteadyClock final : public LoopClock {
public:
    LoopTime now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(LoopTime deadline) override { std::this_thread::sleep_until(deadline); }
};

bool multipleOf(int32_t seconds, int32_t period)
{
    return seconds % period == 0;
}

// Tests and clears the flag in one atomic operation, so that a tick set in between is not lost.
// Several ticks set before the next look count as one.
bool takeSecondTick()
{
    bool expected = true;
    return g_secondTick.compare_exchange_strong(expected, false);
}

bool takeRequest(std::atomic<bool>& request)
{
    return request.exchange(false);
}

// Renews the static parking in two calls, normally 15 seconds apart; g_renewalPrepared remembers
// which half is next. When the request comes from the 1200-second step, the first half runs at
// 1215 and the second at 1230, because the pending flag is tested before that step sets it.
void lf_renewalHalf(LoopServices& services)
{
    if (!g_renewalPrepared) {
        g_renewalPrepared = true;
        services.disableParkingControls();
        services.startCallsignCollection();
        return;
    }
    g_renewalPrepared = false;
    services.clearStatusAndError();
    if (parkAirport.standsLoaded && !parkAirport.stands.empty())
        services.renewStaticParking();
    // Cleared only after the second half, even if no stands were there to renew; clearing it
    // earlier would leave the renewal half done.
    g_renewalPending = false;
}

void lf_fifteenSecondWork(LoopServices& services)
{
    services.setTrafficReference({g_userAircraft.latitude, g_userAircraft.longitude});
    if (g_professionalFeed)
        services.sendSimTimeToRealTraffic(g_simUnixTime);
    if (!parkAirport.reservedStand.empty())
        services.freeReservedStand();
    lf_rereadParkAirportsOnRequest(services);
    if (g_renewalPending)
        lf_renewalHalf(services);
    // While an indicator shows no data the check comes every 15 seconds here, besides the regular
    // one on multiples of 59.
    if (services.readerShowsNoData())
        services.checkReaderDataFlow();
    if (multipleOf(g_secondsCounter, 30))
        lf_thirtySecondWork(services);
}

// Runs only on seconds that are not multiples of 15, so common multiples drop out: 240 is 15 times
// 16, and no park airport update is made then.
void lf_otherSecondWork(LoopServices& services, int32_t seconds)
{
    // No update between the two halves of a renewal.
    if (multipleOf(seconds, 16) && !g_renewalPrepared)
        services.updateParkAirport(false);
    if (multipleOf(seconds, 59))
        services.checkReaderDataFlow();
    if (multipleOf(seconds, 61) && !g_parkedAircraft.empty()) {
        for (LiveAircraft& aircraft : g_liveAircraft)
            services.removeParkedTwin(aircraft);
    }
}

void lf_flushStaticOnRequest(LoopServices& services)
{
    if (!takeRequest(g_flushStaticRequest))
        return;
    services.removeStaticParked();
    // Setting this option also keeps the 1200-second step from asking for a renewal, which would
    // bring the removed static aircraft back.
    if (!INITIAL_LOAD_ONLY.value) {
        INITIAL_LOAD_ONLY.value = true;
        INITIAL_LOAD_ONLY.setCheckMark();
    }
}

void lf_avoidCollisions(LoopServices& services)
{
    if (g_userOnGround) {
        if (COLLISION_USER_GND.value)
            services.avoidCollisionUserGnd();
    } else if (COLLISION_USER_AIR.value) {
        // The first aircraft for which the service returns true ends the pass; the others wait for
        // the next second.
        for (LiveAircraft& aircraft : g_liveAircraft) {
            if (services.avoidCollisionUserAir(aircraft))
                break;
        }
    }
    if (COLLISION_LIVE_PARKED_GND.value && !g_parkedAircraft.empty())
        services.avoidCollisionLiveParked();
}

void lf_blockCallsignOnRequest(LoopServices& services)
{
    if (!g_blockRequest)
        return;
    const std::string blocked = BLOCK_CALLSIGN.getValue();
    if (!blocked.empty()) {
        for (LiveAircraft& aircraft : g_liveAircraft) {
            // Only an aircraft already in the simulator is removed, and only the first match; the
            // request is used up even when none matches.
            if (aircraft.callsignKey == blocked && aircraft.objectState == inSimulator) {
                services.requestRemoval(aircraft);
                break;
            }
        }
    }
    g_blockRequest = false;
}

} // namespace

LoopClock& gf_steadyClock()
{
    static SteadyClock clock;
    return clock;
}

void gf_resetMainLoopState()
{
    g_secondsCounter = 0;
    g_flightPaused = false;
    g_notRunningCountdown = 0;
    g_renewalPrepared = false;
}

// The cast cuts off fractions: 900 microseconds count as 0, and a deadline already past gives 0 or
// less, so neither sleeps.
bool lf_sleepsUntilDeadline(LoopTime deadline, LoopTime now)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() >= 1;
}

// With a deadline of 100 ms and the clock at 125 ms, fixed steps give 110 ms, so the next steps
// follow without sleep until caught up. With the tick still set the answer is 135 ms and the delay
// is forgotten.
LoopTime lf_nextDeadline(LoopTime deadline, LoopTime now, bool secondTickSet)
{
    return secondTickSet ? now + loopPeriod : deadline + loopPeriod;
}

// Gives 19 at 60 seconds, 1 at 1140 and 20 at 1200, so it never shows 0.
int32_t lf_minutesToRenewal(int32_t seconds)
{
    return 20 - (seconds / 60) % 20;
}

void mainLoop(LoopServices& services, LoopClock& clock)
{
    services.checkReaderDataFlow();
    services.flushLog();
    g_secondsCounter = 0;
    LoopTime deadline = clock.now() + loopPeriod;
    try {
        g_weekTimeNow = services.weekTimeNow();
        services.setTrafficIntake(true);
        // Lives as long as the loop; its destructor runs on a normal exit and on an exception
        // alike.
        const sys::TimerResolution resolution(1);
        for (;;) {
            lf_mainLoopStep(services);
            if (lf_sleepsUntilDeadline(deadline, clock.now()))
                clock.sleepUntil(deadline);
            deadline = lf_nextDeadline(deadline, clock.now(), g_secondTick);
            // Tested after the step, so at least one step runs even if an exit was requested
            // before.
            if (gf_exitRequested())
                break;
        }
    } catch (...) {
        // Nobody takes traffic lines any more: keep the reader from queueing them for ever.
        try {
            // A second failure here is swallowed so that the first one still gets reported.
            services.setTrafficIntake(false);
        } catch (...) {
        }
        // The inner handler has ended, so the exception being handled is again the loop's own,
        // which reportException relies on.
        services.reportException("mainLoop");
    }
}

void mainLoop()
{
    mainLoop(gf_programLoopServices(), gf_steadyClock());
}

void lf_mainLoopStep(LoopServices& services)
{
    // What the window's options left for the worker, flight running or not.
    gf_serveOptionRequests();
    if (!g_flightRunning) {
        lf_flightNotRunningStep(services);
        return;
    }
    services.trafficTick();
    if (!takeSecondTick())
        return;
    lf_perSecondWork(services);
    // Read after lf_perSecondWork has raised the counter, so the first value is 1 and the
    // schedules do not all fire at 0.
    const int32_t seconds = g_secondsCounter;
    if (multipleOf(seconds, 15))
        lf_fifteenSecondWork(services);
    else
        lf_otherSecondWork(services, seconds);
}

void lf_flightNotRunningStep(LoopServices& services)
{
    if (!g_flightPaused) {
        // The intake closes before the pending blocks are dropped, so that new ones do not follow
        // the drop.
        services.setTrafficIntake(false);
        g_flightPaused = true;
        g_notRunningCountdown = stepsPerNotRunningWork;
        services.dropPendingPositionBlocks();
        services.logText(fmt::format("{} Flight not running", services.utcClockText()));
        services.flushLog();
    }
    services.processSimNotices();
    // The countdown starts at 100 and falls in the same step, so the work below comes on the 100th
    // step of a pause.
    if (--g_notRunningCountdown > 0)
        return;
    lf_rereadParkAirportsOnRequest(services);
    services.sendUserPositionToRealTraffic();
    g_notRunningCountdown = stepsPerNotRunningWork;
    services.refreshCounters();
    g_weekTimeNow = services.weekTimeNow();
}

void lf_perSecondWork(LoopServices& services)
{
    // The resumption is noticed on the first second tick and not on the first running step; until
    // then the intake stays closed.
    if (g_flightPaused) {
        g_flightPaused = false;
        services.logText(fmt::format("{} Flight resumed", services.utcClockText()));
        services.setTrafficIntake(true);
    }
    services.countStatusSecond();
    services.refreshCounters();
    g_weekTimeNow = services.weekTimeNow();
    ++g_secondsCounter;
    services.checkNextParkedTwin();
    lf_flushStaticOnRequest(services);
    lf_avoidCollisions(services);
    lf_blockCallsignOnRequest(services);
}

// Each period divides the next one (30, 60, 1200, 86400), so an early return skips nothing that is
// due.
void lf_thirtySecondWork(LoopServices& services)
{
    if (takeRequest(g_clearUnmatchedRequest))
        unmatchedAircraft.clear();
    if (AUTO_RANGE.value)
        services.setAutoRange();
    if (g_readerError) {
        services.showError("1001: RT error");
        services.startSystemErrorExit();
    }
    services.flushLog();
    const int32_t seconds = g_secondsCounter;
    if (!multipleOf(seconds, 60))
        return;
    services.showMinutesToRenewal(lf_minutesToRenewal(seconds));
    if (!multipleOf(seconds, 1200))
        return;
    services.logUnmatchedAircraft();
    if (parkAirport.standsLoaded && !INITIAL_LOAD_ONLY.value && !g_renewalPending)
        g_renewalPending = true;
    if (!multipleOf(seconds, 86400))
        return;
    // Restarts the count after 24 hours of running flight; paused time is not counted.
    g_secondsCounter = 0;
    services.logLiveryMatchingSummary();
    liveryCache.clear();
}

void lf_rereadParkAirportsOnRequest(LoopServices& services)
{
    // While parking is busy the request stays set and is tried again at the next call: on the next
    // 15-second step, or after another 100 steps when the flight is not running.
    if (!g_rereadRequest || parkingBusy)
        return;
    std::string message;
    if (services.rereadParkAirports(true, message))
        services.showStatus(message, true);
    services.enableRereadControls();
    g_rereadRequest = false;
}

} // namespace apx
