#include "platform/gui/close_signals.h"

#include <csignal>
#include <cstring>
#include <fmt/format.h>
#include <pthread.h>
#include <thread>

namespace apx::gui {

namespace {

bool ignoredFromTheStart(int signal)
{
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Fixed by blockCloseSignals, before any other thread runs.
sigset_t& closeSignals()
{
    static sigset_t set = [] {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // A blocked signal is delivered even when ignored, so nohup's choice is kept here.
        if (!ignoredFromTheStart(SIGHUP))
            sigaddset(&signals, SIGHUP);
        return signals;
    }();
    return set;
}

} // namespace

void blockCloseSignals()
{
    pthread_sigmask(SIG_BLOCK, &closeSignals(), nullptr);
}

void closeOnSignals(Window& window)
{
    // Detached: it only ever waits, and ends with the process.
    std::thread([&window] {
        const sigset_t& set = closeSignals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0)
                window.requestClose(fmt::format("Signal SIG{}", sigabbrev_np(signal)));
        }
    }).detach();
}

} // namespace apx::gui
