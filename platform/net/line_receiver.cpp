/*
 * Gathers received bytes in a buffer and cuts lines off its front, reading the connection only
 * when no whole line is left.
 */
#include "platform/net/line_receiver.h"

#include "platform/net/socket_error.h"

#include <array>

namespace apx::net {

std::optional<std::string> LineReceiver::takeLine()
{
    const std::size_t end = pending_.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    // One CR at most is removed, and an empty line comes back as an empty string, not as no line.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

LineReceiver::Line LineReceiver::next(Milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::array<char, 4096> buffer;
    for (;;) {
        if (auto line = takeLine())
            return {Outcome::Data, std::move(*line)};
        if (pending_.size() > maxLineLength) {
            setLastError(errorMessageTooLong);
            return {Outcome::Failed, {}};
        }
        Milliseconds wait = noTimeout;
        // With 400 of 1000 ms gone, the next receive gets 600. The clamp matters: a negative wait
        // would mean no timeout.
        if (timeout >= Milliseconds(0))
            wait = std::max(Milliseconds(0), std::chrono::ceil<Milliseconds>(deadline - Clock::now()));
        const TcpReceived received = connection_.receive(buffer, wait);
        if (received.outcome != Outcome::Data)
            return {received.outcome, {}};
        pending_.append(buffer.data(), received.length);
    }
}

} // namespace apx::net
