#include "shell/final_exit.h"

#include "core/log.h"
#include "platform/gui/window.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

#include <array>
#include <fmt/format.h>
#include <thread>

namespace apx {

std::atomic<ExitReason> g_exitReason{ExitReason::NotYetSet};

const std::string& gf_exitReasonText(ExitReason reason)
{
    static const std::array<std::string, 6> texts{"NOT_YET_SET", "SIM WAS CLOSED", "RESTART",
                                                  "RESTART_IPP", "USER CLOSED SIM", "SYSTEM ERROR"};
    const auto index = static_cast<size_t>(reason);
    return index < texts.size() ? texts[index] : texts[0];
}

bool gf_startFinalExit(int32_t reason, int32_t seconds)
{
    if (g_exiting.exchange(true))
        return true;
    g_exitReason = static_cast<ExitReason>(reason);
    std::thread(FinalExit, seconds).detach();
    return false;
}

// The teardown of the run (readers, simulator link, aircraft, park airport) joins here with
// the subsystems; until then the exit only ends the program or starts a new worker.
void FinalExit(int32_t)
{
    ++g_activeThreads;
    const ExitReason reason = g_exitReason;
    gf_logLine(fmt::format("Exiting: {}", gf_exitReasonText(reason)));
    gf_flushLog();
    const bool restart = reason == ExitReason::Restart || reason == ExitReason::RestartIpp;
    if (reason == ExitReason::UserClosedSim) {
        gf_logLine(fmt::format("User closed {}", "Apronix_P3D"));
        g_userClosed = true;
    }
    g_exitReason = ExitReason::NotYetSet;
    g_exiting = false;
    mainWindow.post(restart ? startWorkerMessage : endProgramMessage);
    --g_activeThreads;
}

} // namespace apx
