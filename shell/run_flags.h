// Flags of the run shared by all threads.
#pragma once
#include <atomic>
#include <cstdint>

namespace apx {

// An exit or restart is under way.
extern std::atomic<bool> g_exiting;
// The user closed the simulator or the window.
extern std::atomic<bool> g_userClosed;
// The worker, the simulator link, the two readers and the exit thread while each runs.
extern std::atomic<int32_t> g_activeThreads;

// Counts the calling thread in g_activeThreads for the scope's life.
class ActiveThreadCount {
public:
    ActiveThreadCount() { ++g_activeThreads; }
    ~ActiveThreadCount() { --g_activeThreads; }
    ActiveThreadCount(const ActiveThreadCount&) = delete;
    ActiveThreadCount& operator=(const ActiveThreadCount&) = delete;
};

} // namespace apx
