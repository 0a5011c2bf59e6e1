// The main loop: one step every 10 ms until an exit is requested. While the flight runs each
// step makes a traffic tick and, once a second (paced by the simulator's on-ground report), the
// per-second work with its schedule on the seconds counter; while it does not, the steps keep
// the simulator link's notices drained and, every 100 steps, RealTraffic, the counters and the
// week time up to date.
//
// Everything the loop calls outside itself goes through LoopServices, and the clock through
// LoopClock, so that a test drives the step and the pacing with its own fakes.
#pragma once
#include "core/geometry.h"
#include "core/time.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace apx {

struct AiAircraft;
struct LiveAircraft;

class LoopServices {
public:
    virtual ~LoopServices() = default;

    // Live traffic.
    virtual void trafficTick() = 0;
    virtual void processSimNotices() = 0;
    virtual void checkReaderDataFlow() = 0;
    virtual void setTrafficIntake(bool open) = 0;
    virtual void dropPendingPositionBlocks() = 0;
    virtual void setTrafficReference(LatLon position) = 0;
    virtual void startCallsignCollection() = 0;
    virtual void sendUserPositionToRealTraffic() = 0;
    virtual void sendSimTimeToRealTraffic(int64_t unixSeconds) = 0;
    virtual void checkNextParkedTwin() = 0;
    virtual void removeStaticParked() = 0;
    virtual void avoidCollisionUserGnd() = 0;
    virtual bool avoidCollisionUserAir(LiveAircraft& aircraft) = 0;
    virtual void avoidCollisionLiveParked() = 0;
    virtual void removeParkedTwin(LiveAircraft& aircraft) = 0;
    virtual void requestRemoval(AiAircraft& aircraft) = 0;
    virtual void freeReservedStand() = 0;

    // Airports and parking.
    virtual void updateParkAirport(bool showProgress) = 0;
    virtual void renewStaticParking() = 0;
    virtual bool rereadParkAirports(bool check, std::string& message) = 0;

    // The window.
    virtual void refreshCounters() = 0;
    // Counts the status line's seconds; a plain text goes after 24 of them.
    virtual void countStatusSecond() = 0;
    // Empties the status line, an error text included.
    virtual void clearStatusAndError() = 0;
    virtual void showStatus(const std::string& text, bool log) = 0;
    virtual void showError(const std::string& text) = 0;
    // The traffic or the weather indicator shows "no new data".
    virtual bool readerShowsNoData() = 0;
    virtual void showMinutesToRenewal(int32_t minutes) = 0;
    virtual void disableParkingControls() = 0;
    // Enables the button "Re-read" and the DESTINATION box again.
    virtual void enableRereadControls() = 0;
    virtual void setAutoRange() = 0;

    // Exit and errors.
    virtual void startSystemErrorExit() = 0;
    // Called inside a catch block: reports the exception being handled.
    virtual void reportException(std::string_view functionName) = 0;

    // Liveries.
    virtual void logUnmatchedAircraft() = 0;
    virtual void logLiveryMatchingSummary() = 0;

    // Log and time.
    virtual void logText(std::string_view text) = 0;
    virtual void flushLog() = 0;
    virtual WeekTime weekTimeNow() = 0;
    virtual std::string utcClockText() = 0;
};

// The program's own services: the subsystems' functions, the main window and the log.
LoopServices& gf_programLoopServices();

using LoopTime = std::chrono::steady_clock::time_point;
inline constexpr std::chrono::milliseconds loopPeriod{10};

class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual LoopTime now() = 0;
    virtual void sleepUntil(LoopTime deadline) = 0;
    void sleepFor(std::chrono::milliseconds duration) { sleepUntil(now() + duration); }
};

// steady_clock and real sleeps.
LoopClock& gf_steadyClock();

// The loop's state: the seconds counter (also read by the window thread), the pause of the
// flight, and the first half of a renewal done. Reset when a loop starts and at a restart.
extern std::atomic<int32_t> g_secondsCounter;
extern bool g_flightPaused;
extern int32_t g_notRunningCountdown;
extern bool g_renewalPrepared;
void gf_resetMainLoopState();

// Sleep before the deadline only when it lies a whole millisecond or more ahead.
bool lf_sleepsUntilDeadline(LoopTime deadline, LoopTime now);
// While the once-a-second flag is still set (the flight does not run) the next step follows
// 10 ms after this one; otherwise the deadlines advance by fixed steps, so late steps catch up.
LoopTime lf_nextDeadline(LoopTime deadline, LoopTime now, bool secondTickSet);

// Minutes to the next 20-minute renewal at a multiple of 60 seconds.
int32_t lf_minutesToRenewal(int32_t seconds);

void mainLoop(LoopServices& services, LoopClock& clock);
void mainLoop();

void lf_mainLoopStep(LoopServices& services);
void lf_flightNotRunningStep(LoopServices& services);
void lf_perSecondWork(LoopServices& services);
void lf_thirtySecondWork(LoopServices& services);
void lf_rereadParkAirportsOnRequest(LoopServices& services);

} // namespace apx
