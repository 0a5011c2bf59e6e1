/*
 * Runs the listener, the connection and the line reader against real sockets on this machine. Most
 * tests start from a Link, a connected client and server pair, then let one end send, stall or
 * close and check what the other end reports. Failures are read in two steps: first the returned
 * outcome or false, then lastError, which holds Winsock numbers. Helper threads appear where a
 * send could block or the peer must act during a wait.
 */
#include "platform/net/line_receiver.h"
#include "platform/net/socket_error.h"
#include "platform/net/tcp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <optional>
#include <unistd.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>

using namespace apx::net;
using namespace std::chrono_literals;

namespace {
struct Link {
    // Port "0" lets the system pick a free port, which localPort then tells the client. Connecting
    // before accepting works on one thread because the system completes the handshake for a
    // listening socket and queues the connection.
    Link()
    {
        EXPECT_FALSE(listener.open("0").has_value());
        EXPECT_TRUE(client.connect(listener.localPort()));
        EXPECT_TRUE(listener.accept(server, 2000ms));
    }
    TcpListener listener;
    TcpConnection server;
    TcpConnection client;
};
} // namespace

TEST(Tcp, ListenerRefusesPortTextsThatAreNoPorts)
{
    // Parsing is strict: a sign, a leading space, trailing letters and even the service name
    // "http" are refused at the Resolve step, before any bind is tried.
    for (const char* text : {"", "abc", "10747x", "+80", " 80", "65536", "-1", "http"}) {
        TcpListener listener;
        const auto failure = listener.open(text);
        ASSERT_TRUE(failure.has_value()) << text;
        EXPECT_EQ(failure->step, ListenStep::Resolve) << text;
        EXPECT_FALSE(listener.isOpen());
    }
}

namespace {
// A local address other than the loopback one, if this machine has any.
std::optional<in_addr> otherLocalAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<in_addr> found;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) != 127)
            found = address;
    }
    // The address was copied by value, so the list can be freed before it is returned.
    freeifaddrs(list);
    return found;
}
} // namespace

TEST(Tcp, ListenerTakesConnectionsFromTheLoopbackAddressOnly)
{
    TcpListener listener;
    ASSERT_FALSE(listener.open("0").has_value());
    TcpConnection client;
    EXPECT_TRUE(client.connect(listener.localPort()));

    // The loopback half is already checked by now; only the refusal needs a second address, so a
    // machine without one skips just that.
    const auto other = otherLocalAddress();
    if (!other)
        GTEST_SKIP() << "no local address besides the loopback one";
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listener.localPort());
    address.sin_addr = *other;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved at once, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    EXPECT_NE(result, 0);
    EXPECT_EQ(error, ECONNREFUSED);
}

TEST(Tcp, ListenerFailsToBindAPortInUse)
{
    TcpListener first;
    ASSERT_FALSE(first.open("0").has_value());
    TcpListener second;
    const auto failure = second.open(std::to_string(first.localPort()));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ListenStep::Bind);
    // The step says where opening failed; the error is the Winsock number for an address in use,
    // not the errno value.
    EXPECT_EQ(failure->error, 10048);
    EXPECT_FALSE(second.isOpen());
}

TEST(Tcp, LinesArriveWholeHoweverTheyAreSplit)
{
    Link link;
    LineReceiver lines(link.server);
    ASSERT_TRUE(link.client.send("Qs999=ver"));
    // The pause lets "Qs999=ver" arrive by itself, so the first line has to be joined from two
    // receives, while the second send carries several lines at once.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(link.client.send("sion\r\nQs121=1;2;3\r\nexit\npartial"));

    EXPECT_EQ(lines.next(2000ms).text, "Qs999=version");
    EXPECT_EQ(lines.next(2000ms).text, "Qs121=1;2;3");
    EXPECT_EQ(lines.next(2000ms).text, "exit"); // a bare LF ends a line too

    // A line without its end is not handed out; the timeout keeps the text in pending, where a
    // later receive could still complete it.
    const LineReceiver::Line unfinished = lines.next(100ms);
    EXPECT_EQ(unfinished.outcome, Outcome::TimedOut);
    EXPECT_EQ(lines.pending(), "partial");

    link.client.close();
    // Once the peer has closed, the outcome is Closed, although "partial" never got its line end.
    EXPECT_EQ(lines.next(2000ms).outcome, Outcome::Closed);
}

TEST(Tcp, OverlongLineFailsInsteadOfGrowingWithoutEnd)
{
    Link link;
    LineReceiver lines(link.server);
    // Sent from its own thread, since a send that fills the socket buffers waits until the other
    // side reads. The text has no line end and runs 10 characters past the limit.
    std::thread writer([&] { link.client.send(std::string(LineReceiver::maxLineLength + 10, 'x')); });
    const LineReceiver::Line line = lines.next(5000ms);
    writer.join();
    EXPECT_EQ(line.outcome, Outcome::Failed);
    EXPECT_EQ(lastError(), errorMessageTooLong);
}

TEST(Tcp, ReceiveTimesOutAndNoDelayIsAccepted)
{
    Link link;
    EXPECT_TRUE(link.server.setNoDelay());
    char buffer[64];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.server.receive(buffer, 100ms).outcome, Outcome::TimedOut);
    // The wait asked for is 100 ms; 90 leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    EXPECT_EQ(lastError(), errorTimedOut);
}

TEST(Tcp, PeerThatGoesAwayMidSendIsAnErrorNotTheEndOfTheProcess)
{
    Link link;
    // The peer reads a little and then goes away while a large send is under way.
    std::thread peer([&] {
        char buffer[1024];
        link.client.receive(buffer, 2000ms);
        link.client.close();
    });
    // 64 MiB is far more than the socket buffers hold, so the send is still under way when the
    // peer closes.
    const std::string big(64 * 1024 * 1024, 'q');
    const bool sent = link.server.send(big);
    peer.join();
    EXPECT_FALSE(sent);
    // The system may report either EPIPE or ECONNRESET here; both map to 10054. Getting this far
    // also shows that no SIGPIPE ended the process.
    EXPECT_EQ(lastError(), 10054);

    // Every later send fails the same way.
    EXPECT_FALSE(link.server.send("Qs121=0;0;0;0;0;0;0\r\n"));
    // A failed send does not close the connection; that stays with its owner.
    EXPECT_TRUE(link.server.isOpen());
}

TEST(Tcp, SendAfterThePeerClosedFails)
{
    Link link;
    link.client.close();
    std::this_thread::sleep_for(50ms);
    // The first send may still be taken by the system; the peer's reset fails a later one.
    bool failed = false;
    // Up to 20 tries with 10 ms between them give the reset about 200 ms to arrive.
    for (int i = 0; i < 20 && !failed; ++i) {
        failed = !link.server.send("exit\r\n");
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(failed);
}

TEST(Tcp, ConnectToAPortWithoutServerIsRefused)
{
    TcpListener listener;
    ASSERT_FALSE(listener.open("0").has_value());
    // Read before closing; the port was free a moment ago, so nothing should be listening there
    // once the listener is gone.
    const uint16_t port = listener.localPort();
    listener.close();
    TcpConnection client;
    EXPECT_FALSE(client.connect(port));
    EXPECT_EQ(lastError(), 10061);
    EXPECT_FALSE(client.isOpen());
}

TEST(Tcp, PeerGoneTellsAClosedPeerFromAQuietOneAndLeavesTheDataWaiting)
{
    Link quiet;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(quiet.server.peerGone(100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);

    Link link;
    ASSERT_TRUE(link.client.send("abc"));
    link.client.close();
    // The peer has already closed, but unread bytes count as not gone, so a caller that checks
    // first does not lose the last data.
    EXPECT_FALSE(link.server.peerGone(1000ms)) << "data still to read";
    char buffer[8];
    const TcpReceived received = link.server.receive(buffer, 1000ms);
    ASSERT_EQ(received.outcome, Outcome::Data);
    EXPECT_EQ(std::string(buffer, received.length), "abc");
    // Without an argument, and with the data drained, the close is seen. A connection closed on
    // this side counts as gone too.
    EXPECT_TRUE(link.server.peerGone());
    link.server.close();
    EXPECT_TRUE(link.server.peerGone());

    Link going;
    std::thread peer([&] {
        std::this_thread::sleep_for(50ms);
        going.client.close();
    });
    const auto waitFrom = std::chrono::steady_clock::now();
    // The limit is 5 s but the peer leaves after about 50 ms, so returning within 2 s shows that
    // the close itself ends the wait.
    EXPECT_TRUE(going.server.peerGone(5000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - waitFrom, 2000ms) << "ends when the peer goes";
    peer.join();
}
