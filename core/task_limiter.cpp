#include "core/task_limiter.h"

#include "platform/system/hardware.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace apx {

TaskLimiter taskLimiter;

namespace {

// The starter sleeps here until a task ends, rather than polling the count.
std::mutex slotMutex;
std::condition_variable slotFreed;

} // namespace

void gf_resetTaskLimiter()
{
    taskLimiter.limit = sys::hardwareConcurrency();
    taskLimiter.count.store(0);
}

void gf_waitForTaskSlot()
{
    // With no slot at all no task could ever start.
    const int32_t limit = std::max(taskLimiter.limit, 1);
    if (taskLimiter.count.load() < limit)
        return;
    std::unique_lock lock(slotMutex);
    slotFreed.wait(lock, [limit] { return taskLimiter.count.load() < limit; });
}

void gf_endActiveTask()
{
    taskLimiter.count.fetch_sub(1);
    // Taking the lock orders the decrement before a starter's test or after its wait began,
    // so that the wake-up cannot fall between the two.
    { const std::lock_guard lock(slotMutex); }
    slotFreed.notify_all();
}

} // namespace apx
