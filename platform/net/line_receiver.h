// Line-wise receive over a TCP connection: lines may arrive split over several
// receives or several in one; each is handed out whole, without its line end.
#pragma once
#include "platform/net/tcp.h"

#include <string>

namespace apx::net {

class LineReceiver {
public:
    // A line longer than this fails the receive (last error: message too long).
    static constexpr std::size_t maxLineLength = 65536;

    explicit LineReceiver(TcpConnection& connection) : connection_(connection) {}

    struct Line {
        Outcome outcome = Outcome::Failed;
        std::string text; // without CR LF or LF
    };
    // The next line, waiting at most the timeout for all of it.
    Line next(Milliseconds timeout = noTimeout);
    // Bytes received behind the last whole line.
    const std::string& pending() const { return pending_; }

private:
    std::optional<std::string> takeLine();

    TcpConnection& connection_;
    std::string pending_;
};

} // namespace apx::net
