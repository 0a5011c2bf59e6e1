// A working folder with its log for the feed tests, the feed's shared state as at program start,
// and a free loopback port for each socket a test opens.
#pragma once
#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace apx::test {

class FeedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string log();
    std::string statusText();

    TempDir dir;
};

// A UDP port that was free a moment ago.
uint16_t freeUdpPort();
// Polls the condition for up to the time given; true when it came true.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds within = std::chrono::milliseconds(3000));

} // namespace apx::test
