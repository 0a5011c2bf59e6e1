/*
 * Defines the exit flags and the active-thread count, all starting clear.
 */
#include "shell/run_flags.h"

namespace apx {

std::atomic<bool> g_exiting{false};
std::atomic<bool> g_userClosed{false};
std::atomic<int32_t> g_activeThreads{0};

} // namespace apx
