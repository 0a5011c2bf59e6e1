// Waiting in a test for what another thread or process does.
#pragma once
#include <chrono>
#include <functional>

namespace apx::test {

// Polls the condition every step until it holds (true) or the limit has passed (false).
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(5));

} // namespace apx::test
