// The live-line queue: the traffic lines the traffic reader has accepted, oldest first, on
// their way to the traffic tick, with the intake switch that the main loop closes while the
// flight is not running. Both are guarded by the live-line mutex (traffic_services.h).
#pragma once
#include "traffic/traffic_line.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace apx {

// A live position is shown this many ticks after its line arrived.
inline constexpr int32_t playDelayTicks = 3000;
// The traffic tick takes this many lines per tick.
inline constexpr std::size_t linesTakenPerTick = 2;
// A feed that offers more lines than the tick takes would make the queue ever longer and every
// line late for its play tick, so that no new aircraft gets a second sample in time. The queue
// holds what the tick takes in half the play delay: a line waits at most 15 s and its
// aircraft's next line can still arrive before the first is due. Beyond that, lines are refused.
inline constexpr std::size_t maxQueuedLines = linesTakenPerTick * playDelayTicks / 2;
// From this many queued lines (what the tick takes in a second) the feed outruns the tick: a
// newer line of an aircraft that still has one queued takes that line's place, so that every
// aircraft keeps its turn with its latest position instead of waiting behind stale ones.
inline constexpr std::size_t overloadQueuedLines = linesTakenPerTick * 100;

// The traffic tick counter: 0 at program start, advanced by the traffic tick, never reset.
extern std::atomic<int32_t> g_trafficTickCounter;

class LiveLineQueue {
public:
    // Caller holds liveLineMutex. With the intake open the line gets its play tick; from
    // overloadQueuedLines on it replaces its aircraft's newest queued line in place, otherwise it
    // goes to the back while fewer than maxQueuedLines are queued. True when it was queued.
    bool appendLocked(TrafficLine&& line);
    // Up to the count from the front, oldest first.
    std::vector<TrafficLine> take(std::size_t count);
    void clear();
    std::size_t size();

private:
    std::deque<TrafficLine> lines_;
    // Per hexId, the sequence number of its newest queued line; the front line has takenCount_.
    std::unordered_map<uint32_t, uint64_t> newestQueued_;
    uint64_t takenCount_ = 0;
};

extern LiveLineQueue liveLineQueue;

} // namespace apx
