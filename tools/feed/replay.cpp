/*
 * Sends recorded datagrams over UDP, each at its due time and with a fresh timestamp. The wait for
 * each line goes through the stop flag, so a stop request ends the replay between two lines.
 */
#include "tools/feed/replay.h"

#include "platform/net/socket_error.h"
#include "platform/net/udp.h"
#include "tools/feed/feed_log.h"
#include "tools/feed/stop_flag.h"

#include <chrono>
#include <fmt/format.h>
#include <stdexcept>

namespace apx::feed {

std::size_t replayRecording(const std::vector<RecordedLine>& lines, double speed, const net::Endpoint& to)
{
    using namespace std::chrono;
    net::UdpSender sender;
    if (!sender.open())
        throw std::runtime_error(fmt::format("cannot open a UDP socket: error {}", net::lastError()));
    // The wall clock supplies the timestamps; the steady clock times the sending, so a clock
    // adjustment does not disturb it.
    const double startTime = duration<double>(system_clock::now().time_since_epoch()).count();
    const auto start = steady_clock::now();
    logEvent("replay", fmt::format("{} lines to {}:{} at speed {}", lines.size(), to.address, to.port, speed));
    std::size_t sent = 0;
    for (const RecordedLine& line : lines) {
        // Due times count from the start, not from the previous line, so delays do not add up. At
        // speed 2 an offset of 10 s is sent after 5 s but stamped start plus 10.
        const auto due = start + duration_cast<steady_clock::duration>(duration<double>(line.offset / speed));
        if (!sleepUnlessStopped(due))
            break;
        // A failed send is logged and left out of the count; the replay goes on.
        if (!sender.sendTo(to, withTimestamp(line.datagram, startTime + line.offset)))
            logEvent("replay-error", fmt::format("send failed with error {}", net::lastError()));
        else
            ++sent;
    }
    logEvent("replay", fmt::format("ended after {} lines", sent));
    return sent;
}

} // namespace apx::feed
