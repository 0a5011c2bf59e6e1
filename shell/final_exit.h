// Exit and restart: any thread asks for it with a reason; the exit runs on its own thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace apx {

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

extern std::atomic<ExitReason> g_exitReason;

// Starts the exit thread unless an exit is already under way; true when the request was ignored.
bool gf_startFinalExit(int32_t reason, int32_t seconds);
// The exit thread's body.
void FinalExit(int32_t seconds);

} // namespace apx
