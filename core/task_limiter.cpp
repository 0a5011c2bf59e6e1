#include "core/task_limiter.h"

#include "platform/system/hardware.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace apx {

TaskLimiter taskLimiter;

void gf_resetTaskLimiter()
{
    taskLimiter.limit = sys::hardwareConcurrency();
    taskLimiter.count.store(0);
}

void gf_waitForTaskSlot()
{
    // With no slot at all no task could ever start.
    const int32_t limit = std::max(taskLimiter.limit, 1);
    while (taskLimiter.count.load() >= limit)
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::microseconds(10));
}

void gf_endActiveTask() { taskLimiter.count.fetch_sub(1); }

} // namespace apx
