/*
 * Keeps a TCP link to a server on this computer and answers its version request. runClient loops
 * over links: connectWithin retries until the server accepts or the wait runs out, then serveLink
 * logs incoming lines until the link ends. A stop request ends these loops, and they look at it at
 * least once per poll period while waiting. What happens on the link goes to the feed log.
 */
#include "tools/feed/client.h"

#include "platform/net/line_receiver.h"
#include "platform/net/socket_error.h"
#include "platform/net/tcp.h"
#include "tools/feed/feed_log.h"
#include "tools/feed/stop_flag.h"

#include <chrono>
#include <fmt/format.h>

namespace apx::feed {

namespace {
// Serves both as the pause between connection attempts and as the longest wait for a line before
// the stop flag is looked at again.
constexpr net::Milliseconds pollPeriod{200};

// The first attempt comes before any look at the deadline, so a wait of 0 still tries once. If
// attempts fail at once, a wait of 0.5 s gives tries at about 0, 0.2 and 0.4 s; the next would
// fall past the deadline.
bool connectWithin(net::TcpConnection& connection, unsigned port, double wait)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(wait));
    for (;;) {
        if (connection.connect(static_cast<uint16_t>(port)))
            return true;
        const auto retry = steady_clock::now() + pollPeriod;
        if (retry > deadline || !sleepUnlessStopped(retry))
            return false;
    }
}

// The lines of one link until it ends.
void serveLink(net::TcpConnection& connection, const std::string& versionReply)
{
    net::LineReceiver receiver(connection);
    while (!stopRequested()) {
        const net::LineReceiver::Line line = receiver.next(pollPeriod);
        // A timeout only means that the server was silent for one period; the link is still up.
        if (line.outcome == net::Outcome::TimedOut)
            continue;
        if (line.outcome == net::Outcome::Closed) {
            logEvent("closed", "by the server");
            return;
        }
        if (line.outcome == net::Outcome::Failed) {
            logEvent("closed", fmt::format("receive error {}", net::lastError()));
            return;
        }
        logEvent("request", line.text);
        // Only this exact line gets an answer. Other lines, and this one when the reply is empty,
        // are just logged.
        if (line.text == "Qs999=version" && !versionReply.empty()) {
            if (!connection.send(versionReply + "\r\n")) {
                logEvent("closed", fmt::format("send error {}", net::lastError()));
                return;
            }
            logEvent("reply", versionReply);
        }
    }
}
} // namespace

void runClient(unsigned port, double connectWait, const std::string& versionReply)
{
    while (!stopRequested()) {
        net::TcpConnection connection;
        // Each new link gets the full wait again, counted from the end of the previous one.
        if (!connectWithin(connection, port, connectWait)) {
            if (!stopRequested())
                logEvent("gave-up", fmt::format("no server on 127.0.0.1:{}", port));
            return;
        }
        logEvent("connected", fmt::format("127.0.0.1:{}", port));
        serveLink(connection, versionReply);
        connection.close();
    }
}

} // namespace apx::feed
