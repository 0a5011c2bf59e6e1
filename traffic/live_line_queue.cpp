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
    if (!g_trafficIntakeOpen || lines_.size() >= maxQueuedLines)
        return false;
    line.sample.playTick = g_trafficTickCounter + playDelayTicks;
    lines_.push_back(std::move(line));
    return true;
}

std::vector<TrafficLine> LiveLineQueue::take(std::size_t count)
{
    std::vector<TrafficLine> taken;
    std::lock_guard lock(liveLineMutex);
    while (taken.size() < count && !lines_.empty()) {
        taken.push_back(std::move(lines_.front()));
        lines_.pop_front();
    }
    return taken;
}

void LiveLineQueue::clear()
{
    std::lock_guard lock(liveLineMutex);
    lines_.clear();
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
