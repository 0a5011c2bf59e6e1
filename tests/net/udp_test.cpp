/*
 * Sends real datagrams over loopback and checks how the receiver reports length, sender, timeouts
 * and errors. UdpPair supplies an open sender and a receiver bound to a port the system chose;
 * target joins that port to the loopback address. The remaining tests drive the open, bind and
 * close order directly, including calls made out of order.
 */
#include "platform/net/socket_error.h"
#include "platform/net/udp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace apx::net;
using namespace std::chrono_literals;

namespace {
struct UdpPair {
    UdpPair()
    {
        EXPECT_TRUE(receiver.open());
        EXPECT_TRUE(receiver.bind(0, true));
        // Bounds each receive, so a lost datagram fails the test instead of hanging it.
        receiver.setReceiveTimeout(2000ms);
        EXPECT_TRUE(sender.open());
    }
    Endpoint target() const { return {"127.0.0.1", receiver.localPort()}; }

    UdpReceiver receiver;
    UdpSender sender;
};
} // namespace

TEST(Udp, DatagramArrivesWithItsSender)
{
    UdpPair pair;
    ASSERT_NE(pair.receiver.localPort(), 0);
    ASSERT_TRUE(pair.sender.sendTo(pair.target(), "TRF,4001234,51.47"));

    std::vector<char> buffer(16384);
    const UdpReceived received = pair.receiver.receive(buffer);
    ASSERT_EQ(received.outcome, Outcome::Data);
    EXPECT_EQ(std::string(buffer.data(), received.length), "TRF,4001234,51.47");
    EXPECT_EQ(received.sender.address, "127.0.0.1");
    // The sender is never bound by the test; its port is the one the system gave it.
    EXPECT_EQ(received.sender.port, pair.sender.localPort());
}

TEST(Udp, OversizeDatagramReportsItsRealLength)
{
    UdpPair pair;
    std::vector<char> buffer(16384);
    // One byte below the buffer size, exactly at it, and above it. For 20000 the length is still
    // 20000 though the buffer holds 16384, so a caller must compare the length with its buffer
    // before using the bytes.
    for (const std::size_t size : {std::size_t(16383), std::size_t(16384), std::size_t(20000)}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(pair.sender.sendTo(pair.target(), std::string(size, 'x')));
        const UdpReceived received = pair.receiver.receive(buffer);
        ASSERT_EQ(received.outcome, Outcome::Data);
        EXPECT_EQ(received.length, size);
    }
}

TEST(Udp, EmptyDatagramIsDataNotClosed)
{
    UdpPair pair;
    ASSERT_TRUE(pair.sender.sendTo(pair.target(), ""));
    std::vector<char> buffer(64);
    // A datagram may carry no bytes, so a length of zero is a normal result here, unlike a TCP
    // read, where zero marks the end of the stream.
    const UdpReceived received = pair.receiver.receive(buffer);
    EXPECT_EQ(received.outcome, Outcome::Data);
    EXPECT_EQ(received.length, 0u);
}

TEST(Udp, ReceiveTimesOutWhenNothingComes)
{
    UdpPair pair;
    pair.receiver.setReceiveTimeout(150ms);
    std::vector<char> buffer(64);
    const auto start = std::chrono::steady_clock::now();
    const UdpReceived received = pair.receiver.receive(buffer);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(received.outcome, Outcome::TimedOut);
    EXPECT_EQ(lastError(), errorTimedOut);
    // The lower bound allows 10 ms of timer rounding; the upper one shows that the 150 ms replaced
    // the pair's 2000 ms.
    EXPECT_GE(waited, 140ms);
    EXPECT_LT(waited, 1500ms);

    // The socket stays usable after a timeout.
    ASSERT_TRUE(pair.sender.sendTo(pair.target(), "after"));
    pair.receiver.setReceiveTimeout(2000ms);
    EXPECT_EQ(pair.receiver.receive(buffer).outcome, Outcome::Data);
}

TEST(Udp, BindFailsOnAPortInUseAndTheSamePortBindsAgainAfterClose)
{
    UdpReceiver first;
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.bind(0, true));
    const uint16_t port = first.localPort();

    UdpReceiver second;
    ASSERT_TRUE(second.open());
    // The port is still held by the first receiver, which was bound to it through port 0.
    EXPECT_FALSE(second.bind(port, true));
    EXPECT_EQ(lastError(), 10048); // address already in use

    first.close();
    EXPECT_FALSE(first.isOpen());
    // Opened again after the failed bind, so open has to succeed on a receiver that was already
    // used once.
    ASSERT_TRUE(second.open());
    EXPECT_TRUE(second.bind(port, true));
}

TEST(Udp, CallsOnAClosedSocketFailCleanly)
{
    UdpReceiver receiver;
    std::vector<char> buffer(64);
    // Bind needs an earlier open; receive without one answers Closed rather than waiting.
    EXPECT_FALSE(receiver.bind(0, true));
    EXPECT_EQ(receiver.receive(buffer).outcome, Outcome::Closed);
    receiver.close(); // closing twice, or a socket never opened, is harmless
    UdpSender sender;
    EXPECT_FALSE(sender.sendTo({"127.0.0.1", 9}, "x"));
    ASSERT_TRUE(sender.open());
    // The socket is open this time, so the failure comes from the address text, which must be a
    // numeric address.
    EXPECT_FALSE(sender.sendTo({"not an address", 9}, "x"));
    EXPECT_EQ(lastError(), errorInvalidArgument);
}
