// Runs the traffic-client stand-in as a child process for a test.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace apx::test {

class FeedProcess {
public:
    // Starts apx_feed with the arguments, in the test's environment.
    explicit FeedProcess(const std::vector<std::string>& arguments);
    // Stops a stand-in that still runs.
    ~FeedProcess();
    FeedProcess(const FeedProcess&) = delete;
    FeedProcess& operator=(const FeedProcess&) = delete;

    // The exit status, or empty when it has not ended within the time.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

} // namespace apx::test
