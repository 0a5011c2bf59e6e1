/*
 * Holds accepted traffic lines in a deque and indexes the newest one per hexId by a running
 * sequence number, so that an overloaded queue can overwrite an aircraft's line without a search.
 * A line's deque index is its sequence number minus takenCount_, so whatever removes lines from
 * the front must advance that count.
 */
#include "traffic/live_line_queue.h"

#include "traffic/traffic_services.h"

#include <mutex>

namespace apx {

std::atomic<int32_t> g_trafficTickCounter{0};
LiveLineQueue liveLineQueue;

std::mutex liveLineMutex;
bool g_trafficIntakeOpen = false;

bool LiveLineQueue::appendLocked(TrafficLine&& line)
{
    if (!g_trafficIntakeOpen)
        return false;
    line.sample.playTick = g_trafficTickCounter + playDelayTicks;
    const auto newest = newestQueued_.find(line.hexId);
    if (newest != newestQueued_.end() && lines_.size() >= overloadQueuedLines) {
        // With takenCount_ at 500 and newest number 620 this is lines_[120]; the replacement
        // inherits place and number, so the map stays right.
        lines_[newest->second - takenCount_] = std::move(line);
        return true;
    }
    if (lines_.size() >= maxQueuedLines)
        return false;
    newestQueued_.insert_or_assign(line.hexId, takenCount_ + lines_.size());
    lines_.push_back(std::move(line));
    return true;
}

std::vector<TrafficLine> LiveLineQueue::take(std::size_t count)
{
    std::vector<TrafficLine> taken;
    std::lock_guard lock(liveLineMutex);
    while (taken.size() < count && !lines_.empty()) {
        const auto newest = newestQueued_.find(lines_.front().hexId);
        // When an older line leaves, the entry stays, since it points to a later line still
        // queued.
        if (newest != newestQueued_.end() && newest->second == takenCount_)
            newestQueued_.erase(newest);
        taken.push_back(std::move(lines_.front()));
        lines_.pop_front();
        ++takenCount_;
    }
    return taken;
}

void LiveLineQueue::clear()
{
    std::lock_guard lock(liveLineMutex);
    takenCount_ += lines_.size();
    lines_.clear();
    newestQueued_.clear();
}

std::size_t LiveLineQueue::size()
{
    std::lock_guard lock(liveLineMutex);
    return lines_.size();
}

void gf_setTrafficIntake(bool open)
{
    std::lock_guard lock(liveLineMutex);
    g_trafficIntakeOpen = open;
}

} // namespace apx
