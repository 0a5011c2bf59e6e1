// The shell's flags shared by every thread: the exit and restart state, the once-a-second
// report, the reader error, the current week time and the requests that the window's option
// handlers leave for the main loop. Every wait of the worker ends when an exit is requested.
//
// Other names for the same values: exitingFlag (g_exiting), userClosedFlag (g_userClosed),
// activeThreadCount (g_activeThreads), currentWeekTime (g_weekTimeNow), realTrafficLocal
// (g_realTrafficOnThisPc), waitingForRealTraffic (awaitingRealTraffic), parkingBusyFlag
// (parkingBusy).
#pragma once
#include "core/time.h"

#include <atomic>
#include <cstdint>

namespace apx {

// An exit or restart is under way.
extern std::atomic<bool> g_exiting;
// The user closed the simulator.
extern std::atomic<bool> g_userClosed;
// A restart is under way: the next start-up is not the first of the process.
extern std::atomic<bool> g_restarting;
// The worker, the simulator-link thread, the two readers and the exit thread while each runs.
extern std::atomic<int32_t> g_activeThreads;

// Set by the simulator link when the once-a-second on-ground report arrives; taken by the
// main loop's step.
extern std::atomic<bool> g_secondTick;
// A RealTraffic reader stopped with an error.
extern std::atomic<bool> g_readerError;
// RealTraffic.jar was found on this computer at start-up.
extern std::atomic<bool> g_realTrafficOnThisPc;
// Set when a run is prepared; cleared when RealTraffic has answered its version request.
extern std::atomic<bool> awaitingRealTraffic;

// The week time of the current second.
extern std::atomic<WeekTime> g_weekTimeNow;

// Requests of the window that the main loop serves: "Flush static", "Re-read", a changed
// BLOCK_CALLSIGN, a raised MATCHING_DEPTH (unmatched set to be emptied) and a renewal of
// static parking.
extern std::atomic<bool> g_flushStaticRequest;
extern std::atomic<bool> g_rereadRequest;
extern std::atomic<bool> g_blockRequest;
extern std::atomic<bool> g_clearUnmatchedRequest;
extern std::atomic<bool> g_renewalPending;
// Requests of option handlers whose data belong to the worker, served at every main-loop
// step: the lights of parked aircraft (NAV_LIGHTS_WHILE_PARKED), the range after AUTO_RANGE was
// switched, the working range after a new LATERAL_RANGE, and a new MAX_LIVE enforced.
extern std::atomic<bool> g_navLightsRequest;
extern std::atomic<bool> g_autoRangeRequest;
extern std::atomic<bool> g_lateralRangeRequest;
extern std::atomic<bool> g_maxLiveRequest;
// The parking controls are disabled while a parking calculation runs.
extern std::atomic<bool> parkingBusy;

// g_exiting or g_userClosed.
bool gf_exitRequested();

} // namespace apx
