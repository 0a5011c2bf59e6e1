// A close from another thread must end a blocked call at once, not after a timeout.
#include "platform/net/tcp.h"
#include "platform/net/udp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace apx::net;
using namespace std::chrono_literals;

namespace {
// How long a call has to stay pending before the test counts it as blocked.
constexpr auto blockedFor = 300ms;
// The bound for a blocked call to return once its socket is closed.
constexpr auto wokenWithin = 1000ms;
} // namespace

TEST(CloseWakes, BlockedReceiveAndAcceptEndTogether)
{
    UdpReceiver udp;
    ASSERT_TRUE(udp.open());
    ASSERT_TRUE(udp.bind(0, true));
    TcpListener listener;
    // open gives back a value only when it fails, so an empty result is the success.
    ASSERT_FALSE(listener.open("0").has_value());

    // The future of std::async joins its thread when destroyed. It is declared after the sockets,
    // so they outlive the thread that uses them by reference.
    auto receive = std::async(std::launch::async, [&] {
        std::vector<char> buffer(16384);
        return udp.receive(buffer).outcome;
    });
    auto accept = std::async(std::launch::async, [&] {
        TcpConnection client;
        return listener.accept(client);
    });
    // Both calls wait without a timeout.
    EXPECT_EQ(receive.wait_for(blockedFor), std::future_status::timeout);
    // The wait on the line before already gave accept its 300 ms, so a look without waiting is
    // enough.
    EXPECT_EQ(accept.wait_for(0ms), std::future_status::timeout);

    // Taken before both closes. The two waits below could add up to 2000 ms, but the check against
    // this time holds both calls to 1000 ms together.
    const auto closedAt = std::chrono::steady_clock::now();
    udp.close();
    listener.close();
    ASSERT_EQ(receive.wait_for(wokenWithin), std::future_status::ready);
    ASSERT_EQ(accept.wait_for(wokenWithin), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - closedAt, wokenWithin);
    EXPECT_EQ(receive.get(), Outcome::Closed);
    EXPECT_FALSE(accept.get());
    EXPECT_FALSE(udp.isOpen());
    EXPECT_FALSE(listener.isOpen());
}

TEST(CloseWakes, BlockedLineReceiveOnAConnectionEnds)
{
    TcpListener listener;
    ASSERT_FALSE(listener.open("0").has_value());
    TcpConnection client;
    // Connecting before accept works on one thread, because the system completes the connection in
    // the listener's queue.
    ASSERT_TRUE(client.connect(listener.localPort()));
    TcpConnection server;
    ASSERT_TRUE(listener.accept(server, 2000ms));

    auto receive = std::async(std::launch::async, [&] {
        char buffer[256];
        return server.receive(buffer).outcome;
    });
    EXPECT_EQ(receive.wait_for(blockedFor), std::future_status::timeout);
    server.close();
    ASSERT_EQ(receive.wait_for(wokenWithin), std::future_status::ready);
    EXPECT_EQ(receive.get(), Outcome::Closed);
}

TEST(CloseWakes, CloseBeforeTheCallStartsEndsItAtOnce)
{
    UdpReceiver udp;
    ASSERT_TRUE(udp.open());
    ASSERT_TRUE(udp.bind(0, true));
    udp.close();
    std::vector<char> buffer(64);
    // The close came first, so there is no waiting call to wake. The receive itself has to notice
    // it, or a thread that is just about to receive would block for good.
    EXPECT_EQ(udp.receive(buffer).outcome, Outcome::Closed);

    // A socket opened again after the close works as new.
    ASSERT_TRUE(udp.open());
    ASSERT_TRUE(udp.bind(0, true));
    // Nobody sends here, so the receive needs a timeout to end. TimedOut instead of Closed shows
    // that the earlier close does not stick to the reopened socket.
    udp.setReceiveTimeout(50ms);
    EXPECT_EQ(udp.receive(buffer).outcome, Outcome::TimedOut);
}

TEST(CloseWakes, RepeatedCloseWhileManyThreadsWaitIsSafe)
{
    // Nothing waits for the receivers to block, so over the rounds a close may come before or
    // during a receive, and from two threads at once. The outcome has to be Closed in each case.
    for (int round = 0; round < 20; ++round) {
        UdpReceiver udp;
        ASSERT_TRUE(udp.open());
        ASSERT_TRUE(udp.bind(0, true));
        std::vector<std::future<Outcome>> waiting;
        for (int i = 0; i < 4; ++i)
            waiting.push_back(std::async(std::launch::async, [&] {
                std::vector<char> buffer(64);
                return udp.receive(buffer).outcome;
            }));
        std::thread closerA([&] { udp.close(); });
        std::thread closerB([&] { udp.close(); });
        closerA.join();
        closerB.join();
        for (auto& call : waiting) {
            ASSERT_EQ(call.wait_for(wokenWithin), std::future_status::ready);
            EXPECT_EQ(call.get(), Outcome::Closed);
        }
    }
}
