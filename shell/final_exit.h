// Exit and restart: any thread asks for it with a reason; one exit at a time runs on its own
// thread. It stops the readers, has every AI aircraft removed, closes the RealTraffic server,
// stops the simulator link, cleans up and waits for the other threads; then a restart resets
// the run state, counts down and posts WM_APP+1 (a new worker), and any other reason posts
// WM_APP+2 (the end of the program).
#pragma once
#include "shell/main_loop.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace apx {

struct LiveAircraft;

enum class ExitReason : int32_t {
    NotYetSet = 0,
    SimWasClosed = 1,
    Restart = 2,
    RestartIpp = 3,
    UserClosedSim = 4,
    SystemError = 5,
};

// "NOT_YET_SET", "SIM WAS CLOSED", "RESTART", "RESTART_IPP", "USER CLOSED SIM", "SYSTEM ERROR".
const std::string& gf_exitReasonText(ExitReason reason);

// The reason of the exit under way; NOT_YET_SET while none is.
extern std::atomic<ExitReason> g_exitReason;

// What the exit calls outside the shell.
class ExitServices {
public:
    virtual ~ExitServices() = default;

    // Live traffic.
    virtual void stopReaders() = 0;
    virtual void requestRemoval(LiveAircraft& aircraft) = 0;
    virtual bool cancelQueuedCreate(const std::string& callsignKey) = 0;
    virtual void removeStaticParked() = 0;
    virtual void handOverRemovalQueue() = 0;
    // The link removes every object the program created or asked for, also those whose answer
    // is still on its way, and creates nothing more.
    virtual void withdrawSimObjects() = 0;
    virtual bool simObjectsWithdrawn() = 0;
    virtual bool realTrafficConnected() = 0;
    virtual void closeRealTrafficServer() = 0;
    virtual void requestSimLinkStop() = 0;
    // Waits until the simulator-link thread has ended.
    virtual void joinSimLink() = 0;
    virtual void clearRemovedGhosts() = 0;
    virtual void clearLiveryCache() = 0;
    virtual void removeFlightPlanFolder() = 0;
    virtual void resetRealTrafficFeed() = 0;
    virtual void resetSimLink() = 0;
    virtual void resetTrafficState() = 0;

    // Liveries.
    virtual void logLiveryMatchingSummary() = 0;
    virtual void logUnmatchedAircraft() = 0;

    // Airports and parking.
    virtual bool parkAirportSet() = 0;
    virtual void leaveParkAirport() = 0;

    // The worker (shell/startup.h).
    virtual bool workerRunning() = 0;
    virtual bool workerInRunPhase() = 0;

    // The window.
    virtual void post(uint32_t message) = 0;
};

// The subsystems' functions and the main window.
ExitServices& gf_programExitServices();

// Starts the exit thread unless an exit is already under way; true when the request was
// ignored. Any thread.
bool gf_startFinalExit(ExitReason reason, int32_t seconds);

// The window's close box: an exit with USER CLOSED SIM; while another exit runs, a note that
// turns a restart still waiting for the old worker into the end of the program.
void gf_requestUserClose();

// The exit thread's body, with the services and clock that gf_startFinalExit uses.
void FinalExit(int32_t seconds);
void FinalExit(int32_t seconds, ExitServices& services, LoopClock& clock);

// The process's status at the end of the program: 1 after an exit for an error, so that a
// launcher can tell it from a close; else 0 (a user's close, a closed simulator).
int gf_programExitStatus();

// The services and clock of the exits that gf_startFinalExit starts; null: the program's own.
void gf_setExitEnvironment(ExitServices* services, LoopClock* clock);

// The countdown before a restart; false when it stopped because a new exit was asked for.
bool lf_restartCountdown(int32_t seconds, LoopClock& clock);

} // namespace apx
