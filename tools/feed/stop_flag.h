// The stand-in's one stop request: set by SIGINT and SIGTERM, polled by every loop.
#pragma once
#include <chrono>

namespace apx::feed {

void installStopSignals();
bool stopRequested();
void requestStop();
// Sleeps for the time or until a stop is requested; false when stopped.
bool sleepUnlessStopped(std::chrono::steady_clock::time_point until);

} // namespace apx::feed
