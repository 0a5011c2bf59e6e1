/*
 * Clamps the reported thread count so that 0 becomes 1 and the cast can't turn negative.
 */
#include "platform/system/hardware.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace apx::sys {

int32_t hardwareConcurrency()
{
    const unsigned reported = std::thread::hardware_concurrency();
    return static_cast<int32_t>(std::clamp<unsigned>(reported, 1, std::numeric_limits<int32_t>::max()));
}

} // namespace apx::sys
