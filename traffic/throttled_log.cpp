/*
 * Decides under one mutex whether a line is due, so two threads cannot both be admitted for the
 * same interval.
 */
#include "traffic/throttled_log.h"

#include <fmt/format.h>
#include <utility>

namespace apx {

std::optional<std::string> ThrottledLog::admit(Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    if (lastWritten_ && now - *lastWritten_ < interval) {
        ++leftOut_;
        return std::nullopt;
    }
    lastWritten_ = now;
    // Takes the count and restarts it: after five refusals this line reports 5 and the next count
    // begins at 0.
    const int64_t leftOut = std::exchange(leftOut_, 0);
    return leftOut == 0 ? std::string() : fmt::format(" ({} more not logged)", leftOut);
}

} // namespace apx
