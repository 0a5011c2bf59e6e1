// The UDP readers on real loopback sockets: thread bodies, oversize and repeated datagrams,
// stop and restart, bind failures, the watchdog and the feed reset.
#include "core/time.h"
#include "platform/net/ports.h"
#include "platform/net/udp.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/traffic/feed_fixture.h"
#include "traffic/throttled_log.h"
#include "traffic/live_line_queue.h"
#include "traffic/traffic_reader.h"
#include "traffic/traffic_services.h"
#include "traffic/weather_reader.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace apx;
using namespace std::chrono_literals;
using apx::test::eventually;
using apx::test::FeedTest;
using apx::test::freeUdpPort;

namespace {

const std::string trafficLine = "TRF,4005678,52.4,4.9,3500,-800,,270.5,180,BAW431,A320,G-EUPT,LHR,AMS,"
                                "1766318400.25,X,,other,,,190,,,-5.5,,x,,,A3";

// A reader that keeps what it is handed.
class RecordingReader final : public UdpReader {
public:
    RecordingReader() : UdpReader("Test Reader", false) {}
    // Returns a copy made under the lock, because the receive thread may add to the list while the
    // test looks at it.
    std::vector<std::string> handled()
    {
        std::lock_guard lock(mutex_);
        return handled_;
    }
    // Not guarded by the mutex, so tests read it only after they have joined the receive thread.
    bool stoppedOnce = false;

private:
    void onConnected() override {}
    void onDatagram(std::string_view datagram) override
    {
        std::lock_guard lock(mutex_);
        // The view doesn't own its characters, so the text is copied before the callback returns.
        handled_.emplace_back(datagram);
    }
    void onStopped() override { stoppedOnce = true; }

    std::mutex mutex_;
    std::vector<std::string> handled_;
};

class Readers : public FeedTest {
protected:
    void SetUp() override
    {
        FeedTest::SetUp();
        ASSERT_TRUE(sender.open());
    }
    void send(uint16_t port, std::string_view datagram) { ASSERT_TRUE(sender.sendTo({"127.0.0.1", port}, datagram)); }

    // Starts a recording reader's receive loop on a free port.
    std::jthread startRecording(RecordingReader& reader)
    {
        // Opened and bound before the thread starts, so localPort() is valid on return and
        // datagrams sent before the loop runs wait in the socket.
        reader.openSocket();
        reader.bindPort(0);
        // The loop ignores jthread's own stop request: a test has to call reader.stop() before the
        // thread is joined. The reader also has to be declared before the thread, so that it is
        // destroyed after it.
        return std::jthread([&reader] { reader.receiveLoop(); });
    }

    net::UdpSender sender;
};

} // namespace

TEST_F(Readers, TrafficThreadQueuesLinesUntilStopped)
{
    const uint16_t port = freeUdpPort();
    ::setenv("APX_TRAFFIC_PORT", std::to_string(port).c_str(), 1);
    gf_setTrafficIntake(true);
    g_trafficTickCounter = 500;
    std::thread thread(gf_trafficReaderThread, net::trafficPort());
    // A datagram sent before the bind would be lost, so the test waits until the reader reports
    // its port.
    ASSERT_TRUE(eventually([&] { return trafficReader.localPort() == port; }));
    EXPECT_EQ(mainWindow.trafficIndicator, 1);
    EXPECT_EQ(mainWindow.weatherIndicator, 1);
    EXPECT_EQ(g_activeThreads, 1);

    send(port, trafficLine);
    ASSERT_TRUE(eventually([] { return liveLineQueue.size() == 1; }));
    const std::vector<TrafficLine> lines = liveLineQueue.take(2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].callsignKey, "BAW431");
    // The counter of 500 plus 3000.
    EXPECT_EQ(lines[0].sample.playTick, 3500);
    EXPECT_EQ(g_feedTrafficTime, 1766318400.25);

    const auto stopAt = std::chrono::steady_clock::now();
    gf_stopRealTrafficReaders();
    thread.join();
    // The thread is blocked in a receive when the stop comes. It has to be woken, not left to wait
    // for another datagram.
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 1s);
    EXPECT_EQ(mainWindow.trafficIndicator, 3);
    EXPECT_EQ(g_activeThreads, 0);
    const std::string text = log();
    EXPECT_NE(text.find("          Traffic Reader connected"), std::string::npos);
    EXPECT_NE(text.find("Traffic Reader has stopped"), std::string::npos);
}

TEST_F(Readers, WeatherThreadPublishesAndRestartsAfterTheReset)
{
    const uint16_t port = freeUdpPort();
    // The second run uses the same reader object and the same port, so it works only if the first
    // run released the socket and the reset cleared the stop flag.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::thread thread(gf_weatherReaderThread, port);
        ASSERT_TRUE(eventually([&] { return weatherReader.localPort() == port; }));
        send(port, run == 0 ? R"({"QNH": 1005})" : R"({"QNH": 998})");
        // The two runs send different values, so the second can't pass on what the first one left
        // behind.
        ASSERT_TRUE(eventually([&] { return currentQnh == (run == 0 ? 1005 : 998); }));
        gf_stopRealTrafficReaders();
        thread.join();
        gf_resetRealTrafficFeed();
        EXPECT_EQ(weatherReader.lastQnh, 1013);
    }
    // The reset puts the reader's lastQnh back to 1013 but leaves the last received value in the
    // window.
    EXPECT_EQ(mainWindow.qnh, 998);
    const std::string text = log();
    EXPECT_NE(text.find("          QNH Reader connected"), std::string::npos);
    EXPECT_NE(text.find("QNH Reader has stopped"), std::string::npos);
}

TEST_F(Readers, BindFailureReportsTheReaderError)
{
    net::UdpReceiver holder;
    ASSERT_TRUE(holder.open());
    ASSERT_TRUE(holder.bind(0, true));
    // Called directly on the test's thread: with the port taken, the body has to return by itself,
    // reporting through g_readerError and the log instead of letting the exception out.
    gf_weatherReaderThread(holder.localPort());
    EXPECT_TRUE(g_readerError);
    EXPECT_EQ(g_activeThreads, 0);
    const std::string text = log();
    EXPECT_NE(text.find("          QNH Reader disconnected"), std::string::npos);
    EXPECT_NE(text.find("The WeatherReader has stopped with an error: sys error 32: bind to stream socket failed "
                        "with error: 10048 Address already in use"),
              std::string::npos)
        << text;
}

TEST_F(Readers, OversizeDatagramsAreLoggedOnceASecondAndDropped)
{
    RecordingReader reader;
    auto loop = startRecording(reader);
    const uint16_t port = reader.localPort();
    // The limit lies between this and the third datagram: 16384 bytes are dropped and 16383 are
    // handled.
    send(port, std::string(16384, 'a'));
    send(port, std::string(20000, 'b'));
    send(port, std::string(16383, 'c'));
    // The length of 11 is given because the literal would otherwise end at its NUL. The reader
    // cuts the datagram there and hands over "text" only.
    send(port, std::string("text\0hidden", 11));
    ASSERT_TRUE(eventually([&] { return reader.handled().size() == 2; }));
    EXPECT_EQ(reader.handled()[0], std::string(16383, 'c'));
    EXPECT_EQ(reader.handled()[1], "text");
    // Dropped oversize datagrams don't count as data.
    EXPECT_EQ(reader.datagramCount, 2);
    std::string text = log();
    EXPECT_NE(text.find("buffer overrun: 16384 bytes\r\n"), std::string::npos);
    EXPECT_EQ(text.find("buffer overrun: 20000 bytes"), std::string::npos) << "within the second";
    // Once the interval is over, the next overrun is logged again and mentions the one that was
    // held back, the 20000 bytes.
    std::this_thread::sleep_for(ThrottledLog::interval);
    send(port, std::string(17000, 'd'));
    EXPECT_TRUE(eventually([&] { return log().find("buffer overrun: 17000 bytes (1 more not logged)\r\n") != std::string::npos; }));
    reader.stop();
    loop.join();
    EXPECT_TRUE(reader.stoppedOnce);
}

TEST_F(Readers, RepeatsAreSkippedOnlyFromAnotherComputer)
{
    struct Case {
        bool local;
        std::vector<std::string> sent;
        std::vector<std::string> handled;
    };
    // From another computer a datagram equal to the one directly before it is skipped. An "A"
    // after a "B" is handled again, so only the last datagram is compared. On the same computer
    // repeats are handled too.
    const std::vector<Case> cases = {
        {false, {"A", "A"}, {"A"}},
        {false, {"A", "B", "A"}, {"A", "B", "A"}},
        {true, {"A", "A"}, {"A", "A"}},
    };
    for (const Case& c : cases) {
        g_realTrafficOnThisPc = c.local;
        RecordingReader reader;
        auto loop = startRecording(reader);
        for (const std::string& datagram : c.sent)
            send(reader.localPort(), datagram);
        const int32_t sent = static_cast<int32_t>(c.sent.size());
        // Skipped repeats are counted as well, so the count shows when everything sent has
        // arrived.
        ASSERT_TRUE(eventually([&] { return reader.datagramCount == sent; }));
        // The count alone doesn't prove that the last datagram was handled, so the handler gets a
        // moment more. A repeat handled by mistake would show up here too.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(reader.handled(), c.handled);
        reader.stop();
    }
}

TEST_F(Readers, StopEndsABlockedLoopAtOnceAndTheResetDoesNotReviveIt)
{
    RecordingReader reader;
    auto loop = startRecording(reader);
    // Gives the loop time to enter its blocking receive, the case under test.
    std::this_thread::sleep_for(50ms);
    const auto stopAt = std::chrono::steady_clock::now();
    reader.stop();
    // With the flag cleared right after stop(), the loop can't rely on reading it later: the stop
    // has to reach it in another way as well.
    reader.stopFlag = false; // what the feed reset does while the exit may still wait
    loop.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 1s);
    EXPECT_TRUE(reader.stoppedOnce);
}

TEST_F(Readers, WatchdogShowsWhetherDatagramsCame)
{
    // Equal counts mean that nothing came since the last check, whatever earlier tests left in the
    // shared reader.
    trafficReader.lastSeenCount = trafficReader.datagramCount;
    gf_checkReaderDataFlow();
    EXPECT_EQ(mainWindow.trafficIndicator, 3) << "nothing while the feed is not connected";
    mainWindow.feedShown = true;
    // With the feed shown and no new datagrams, both indicators go from 3 to 2.
    gf_checkReaderDataFlow();
    EXPECT_EQ(mainWindow.trafficIndicator, 2);
    EXPECT_EQ(mainWindow.weatherIndicator, 2);
    // Only the traffic count moves, so only its indicator becomes 1: the readers are judged
    // separately.
    trafficReader.datagramCount += 3;
    gf_checkReaderDataFlow();
    EXPECT_EQ(mainWindow.trafficIndicator, 1);
    EXPECT_EQ(mainWindow.weatherIndicator, 2);
    // A value the watchdog doesn't set itself, so an unneeded second write of 1 would be noticed.
    mainWindow.trafficIndicator = 7;
    ++trafficReader.datagramCount;
    gf_checkReaderDataFlow();
    EXPECT_EQ(mainWindow.trafficIndicator, 7) << "new data already shown";
    // No datagram came since the check before, so the indicator falls back to 2 at once.
    gf_checkReaderDataFlow();
    EXPECT_EQ(mainWindow.trafficIndicator, 2);
}

TEST_F(Readers, FeedResetClearsTheFeedState)
{
    g_feedTrafficTime = 1766318400.0;
    gf_startCallsignCollection();
    gf_setTrafficIntake(true);
    // Puts a callsign into the running collection, so the empty set after the reset means
    // something.
    trafficReader.handleDatagram(trafficLine);
    weatherReader.datagramCount = 5;
    weatherReader.lastSeenCount = 4;
    weatherReader.newDataShown = false;
    trafficReader.datagramCount = 9;
    // Both flags stand as a stop leaves them. Uncleared, they would stop the readers' next run.
    weatherReader.stopFlag = trafficReader.stopFlag = true;
    gf_resetRealTrafficFeed();
    EXPECT_EQ(g_feedTrafficTime, 0.0);
    EXPECT_TRUE(gf_takeCallsignsSeen().empty());
    EXPECT_FALSE(weatherReader.stopFlag || trafficReader.stopFlag);
    EXPECT_EQ(weatherReader.datagramCount, 0);
    EXPECT_EQ(weatherReader.lastSeenCount, 0);
    // True is the idle state of this flag. The weather reader's was false before, so the reset
    // must have set it.
    EXPECT_TRUE(weatherReader.newDataShown && trafficReader.newDataShown);
    EXPECT_EQ(weatherReader.lastQnh, 1013);
    // The two readers are treated differently: the weather count goes back to 0, while the traffic
    // count keeps its value.
    EXPECT_EQ(trafficReader.datagramCount, 9);
}

// The texts are compared letter by letter, and the number always comes first, even for a code
// without an entry such as 12345.
TEST(WinsockErrorText, KnownAndUnknownCodes)
{
    EXPECT_EQ(gf_winsockErrorText(10048), "10048 Address already in use");
    EXPECT_EQ(gf_winsockErrorText(10058), "10058 Can't send numLines socket shutdown");
    EXPECT_EQ(gf_winsockErrorText(11004), "11004 No host data of that type was found");
    EXPECT_EQ(gf_winsockErrorText(12345), "12345 Unknown errror code");
}
