/*
 * Checks that hardwareConcurrency passes on the standard library's count, but still gives at least
 * 1 when that is 0, meaning unknown.
 */
#include "platform/system/hardware.h"

#include <gtest/gtest.h>
#include <thread>

TEST(Hardware, ConcurrencyIsAtLeastOne)
{
    const unsigned reported = std::thread::hardware_concurrency();
    const int32_t counted = apx::sys::hardwareConcurrency();
    EXPECT_GE(counted, 1);
    if (reported > 0) {
        EXPECT_EQ(counted, static_cast<int32_t>(reported));
    }
}
