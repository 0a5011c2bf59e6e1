/*
 * Polls a condition on the calling thread, timed by the steady clock.
 */
#include "tests/support/wait_until.h"

#include <thread>

namespace apx::test {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the time, so one that already holds succeeds even with a zero
    // limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace apx::test
