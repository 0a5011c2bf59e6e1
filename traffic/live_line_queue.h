// The live-line queue: the traffic lines the traffic reader has accepted, oldest first, on
// their way to the traffic tick, with the intake switch that the main loop closes while the
// flight is not running. Both are guarded by the live-line mutex (traffic_services.h).
#pragma once
#include "traffic/traffic_line.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace apx {

// A live position is shown this many ticks after its line arrived.
inline constexpr int32_t playDelayTicks = 3000;

// The traffic tick counter: 0 at program start, advanced by the traffic tick, never reset.
extern std::atomic<int32_t> g_trafficTickCounter;

class LiveLineQueue {
public:
    // Caller holds liveLineMutex. With the intake open: the line gets its play tick and goes to
    // the back; true when it was queued.
    bool appendLocked(TrafficLine&& line);
    // Up to the count from the front, oldest first.
    std::vector<TrafficLine> take(std::size_t count);
    void clear();
    std::size_t size();

private:
    std::deque<TrafficLine> lines_;
};

extern LiveLineQueue liveLineQueue;

} // namespace apx
