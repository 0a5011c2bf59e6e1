// The system timer resolution for a loop that sleeps in short steps. Linux sleeps are already
// accurate to well under a millisecond, so raising it changes nothing; the guard keeps the
// scope (raised for its life, restored when it ends, also by an exception) and tells whether
// a raise is in force.
#pragma once
#include <cstdint>

namespace apx::sys {

class TimerResolution {
public:
    explicit TimerResolution(uint32_t milliseconds);
    ~TimerResolution();
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;
};

// True while at least one TimerResolution lives.
bool timerResolutionRaised();

} // namespace apx::sys
