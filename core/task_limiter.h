// Bounds how many per-file scan tasks run at once. One thread starts tasks: it waits for a
// slot, starts the task's thread and then counts it; every task ends its slot exactly once.
#pragma once
#include <atomic>
#include <cstdint>

namespace apx {

struct TaskLimiter {
    // Set before the scans start; a limit below 1 counts as 1.
    int32_t limit = 1;
    std::atomic<int32_t> count{0};
};

extern TaskLimiter taskLimiter;

// The limit becomes the machine's hardware threads, the count 0.
void gf_resetTaskLimiter();
// Returns once fewer than limit tasks run; sleeps until a task ends meanwhile.
void gf_waitForTaskSlot();
void gf_endActiveTask();

// Ends the task's slot when the task leaves its scope, by return or by exception.
class ActiveTaskEnd {
public:
    ActiveTaskEnd() = default;
    ~ActiveTaskEnd() { gf_endActiveTask(); }
    ActiveTaskEnd(const ActiveTaskEnd&) = delete;
    ActiveTaskEnd& operator=(const ActiveTaskEnd&) = delete;
};

} // namespace apx
