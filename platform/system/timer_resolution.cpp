/*
 * Counts living guards in one atomic, so overlapping raises hold until the last guard ends.
 */
#include "platform/system/timer_resolution.h"

#include <atomic>

namespace apx::sys {

namespace {
std::atomic<int32_t> raised{0};
}

TimerResolution::TimerResolution(uint32_t)
{
    ++raised;
}

TimerResolution::~TimerResolution()
{
    --raised;
}

bool timerResolutionRaised()
{
    return raised.load() > 0;
}

} // namespace apx::sys
