/*
 * Sends the same weather text over UDP at a fixed period, logging each attempt. It is built to run
 * on its own thread and ends when the caller sets done or a stop is requested.
 */
#include "tools/feed/weather.h"

#include "platform/net/socket_error.h"
#include "platform/net/udp.h"
#include "tools/feed/feed_log.h"
#include "tools/feed/stop_flag.h"

#include <chrono>
#include <fmt/format.h>
#include <thread>

namespace apx::feed {

void sendWeather(const std::string& json, double period, const net::Endpoint& to, const std::atomic<bool>& done)
{
    using namespace std::chrono;
    net::UdpSender sender;
    if (!sender.open()) {
        // Logged rather than thrown, because an exception leaving a thread's function would
        // terminate the process.
        logEvent("weather-error", fmt::format("cannot open a UDP socket: error {}", net::lastError()));
        return;
    }
    const auto every = duration_cast<steady_clock::duration>(duration<double>(period));
    auto next = steady_clock::now();
    // The test at the bottom means one datagram is sent even if done is already set.
    do {
        if (sender.sendTo(to, json))
            logEvent("weather", json);
        else
            logEvent("weather-error", fmt::format("send failed with error {}", net::lastError()));
        // Advancing from the planned time, not from now, keeps the time spent sending from
        // shifting the schedule.
        next += every;
        while (!done && steady_clock::now() < next && !stopRequested())
            std::this_thread::sleep_for(milliseconds(20));
    } while (!done && !stopRequested());
}

} // namespace apx::feed
