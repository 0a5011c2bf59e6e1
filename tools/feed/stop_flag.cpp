/*
 * Holds one process-wide stop flag and a sleep that watches it. Signals or requestStop set the
 * flag, and nothing here clears it, so a stop is final.
 */
#include "tools/feed/stop_flag.h"

#include <atomic>
#include <csignal>
#include <thread>

namespace apx::feed {

namespace {
std::atomic<bool> g_stop{false};

extern "C" void onStopSignal(int) { g_stop = true; }
} // namespace

void installStopSignals()
{
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

bool stopRequested() { return g_stop; }

void requestStop() { g_stop = true; }

// Sleeps in slices of at most 50 ms, which bounds how late a stop is noticed. A time already past
// returns true at once unless a stop was requested.
bool sleepUnlessStopped(std::chrono::steady_clock::time_point until)
{
    using namespace std::chrono;
    while (!g_stop) {
        const auto now = steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(until - now, milliseconds(50)));
    }
    return false;
}

} // namespace apx::feed
