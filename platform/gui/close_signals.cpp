#include "platform/gui/close_signals.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace apx::gui {

namespace {

sigset_t closeSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void blockCloseSignals()
{
    const sigset_t set = closeSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void closeOnSignals(Window& window)
{
    // Detached: it only ever waits, and ends with the process.
    std::thread([&window] {
        const sigset_t set = closeSignals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0)
                window.requestClose();
        }
    }).detach();
}

} // namespace apx::gui
