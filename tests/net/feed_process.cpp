/*
 * Starts a child program with posix_spawn and collects its exit status by polling. The wait loop
 * stores the status when the child is reaped, and later calls answer from that stored value, since
 * a child can be reaped only once. The running check is a wait of zero length, and the destructor
 * builds on both to end a child that is left over.
 */
#include "tests/net/feed_process.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace apx::test {

FeedProcess::FeedProcess(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{APX_FEED_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // Pointers are taken only after the insert, which may move the strings.
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, APX_FEED_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " APX_FEED_PROGRAM);
}

FeedProcess::~FeedProcess()
{
    if (!running())
        return;
    ::kill(pid_, SIGTERM);
    if (!wait(std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        wait(std::chrono::seconds(5));
    }
}

std::optional<int> FeedProcess::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        // WNOHANG keeps the deadline in force. A child ended by SIGTERM, signal 15, gives 128 + 15
        // = 143.
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else if (std::chrono::steady_clock::now() >= deadline)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

bool FeedProcess::running() { return !wait(std::chrono::milliseconds(0)); }

} // namespace apx::test
