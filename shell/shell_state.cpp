/*
 * Defines the flags through which the window, worker, link and reader threads signal each other
 * without a lock. They start clear except awaitingRealTraffic, which is true until an answer
 * arrives.
 */
#include "shell/shell_state.h"

namespace apx {

std::atomic<bool> g_exiting{false};
std::atomic<bool> g_userClosed{false};
std::atomic<bool> g_restarting{false};
std::atomic<int32_t> g_activeThreads{0};

std::atomic<bool> g_secondTick{false};
std::atomic<bool> g_readerError{false};
std::atomic<bool> g_realTrafficOnThisPc{false};
std::atomic<bool> awaitingRealTraffic{true};

std::atomic<WeekTime> g_weekTimeNow{0};

std::atomic<bool> g_flushStaticRequest{false};
std::atomic<bool> g_rereadRequest{false};
std::atomic<bool> g_blockRequest{false};
std::atomic<bool> g_clearUnmatchedRequest{false};
std::atomic<bool> g_renewalPending{false};
std::atomic<bool> g_navLightsRequest{false};
std::atomic<bool> g_autoRangeRequest{false};
std::atomic<bool> g_lateralRangeRequest{false};
std::atomic<bool> g_maxLiveRequest{false};
std::atomic<bool> parkingBusy{false};

bool gf_exitRequested()
{
    // Either flag is enough, since a user's close may be noted before an exit is under way.
    return g_exiting.load() || g_userClosed.load();
}

} // namespace apx
