// What the simulator link tells the worker about AI aircraft: notices appended under the notice
// mutex on the simulator-link thread and applied by the worker.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace apx {

inline constexpr int32_t noticeLiveCreated = 0;
inline constexpr int32_t noticeParkedCreated = 1;
inline constexpr int32_t noticeObjectRemoved = 2;
inline constexpr int32_t noticeGroundData = 3;
inline constexpr int32_t noticeStaticCg = 4;
inline constexpr int32_t noticeCreateFailed = 6;

struct SimNotice {
    uint32_t objectId = 0;
    uint32_t identifier = 0; // hexid; the on-ground value for ground data
    int32_t counter = 0;
    int32_t kind = 0;
    double value1 = 0.0;
    double value2 = 0.0;
    bool operator==(const SimNotice&) const = default;
};
static_assert(sizeof(SimNotice) == 32);

extern std::mutex simNoticeMutex;
// Under simNoticeMutex.
extern std::vector<SimNotice> g_simNotices;

void gf_pushSimNotice(SimNotice notice);

} // namespace apx
