// The log of one kind of bad input at most once a second, so that a flood of it cannot fill the
// disk: the next line written tells how many were left out since the one before.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace apx {

class ThrottledLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration interval = std::chrono::seconds(1);

    // Whether a line is due now: then the text to put behind it ("" or " (N more not logged)");
    // none while the last line is younger than the interval, and this one is counted as left out.
    std::optional<std::string> admit(Clock::time_point now = Clock::now());

private:
    std::mutex mutex_;
    std::optional<Clock::time_point> lastWritten_;
    int64_t leftOut_ = 0;
};

} // namespace apx
