// The traffic-client stand-in against real loopback sockets.
#include "platform/net/line_receiver.h"
#include "platform/net/tcp.h"
#include "platform/net/udp.h"
#include "tests/net/feed_process.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace apx;
using namespace apx::net;
using namespace std::chrono_literals;
using apx::test::FeedProcess;
using testing::HasSubstr;

namespace {
const std::filesystem::path sampleRecording = std::filesystem::path(APX_SOURCE_DIR) / "sample/traffic/EGLL.rec";
const std::string defaultReply = R"({"version":"8.0.6","level":2})";

struct RecordedLine {
    double offset;
    std::string datagram;
};

// Keeps the lines whose offset is at most until, in file order, and skips empty lines and those
// that start with #. The text before the first tab is the offset and all after it is the datagram,
// which may hold further tabs.
std::vector<RecordedLine> readRecording(const std::filesystem::path& file, double until)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<RecordedLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline stops at the line feed, so a file with CRLF ends leaves the carriage return. It
        // would otherwise become part of the datagram, and writeRecording would add a second one.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        RecordedLine recorded{0, line.substr(tab + 1)};
        std::from_chars(line.data(), line.data() + tab, recorded.offset);
        if (recorded.offset <= until)
            lines.push_back(recorded);
    }
    return lines;
}

// Offsets are written with the stream's default of six significant digits: 119.123 stays whole,
// while 1719.123 would become 1719.12.
void writeRecording(const std::filesystem::path& file, const std::vector<RecordedLine>& lines)
{
    std::ofstream out(file, std::ios::binary);
    for (const RecordedLine& line : lines)
        out << line.offset << '\t' << line.datagram << "\r\n";
}

// The datagram with its timestamp field cut out, and the timestamp.
std::pair<std::string, double> splitTimestamp(const std::string& datagram)
{
    // Fourteen steps over a comma lead to field 14, counted from 0. For "TRF,...,LHR,AMS,1,X" the
    // result is "TRF,...,LHR,AMS,,X" and 1. Both commas stay, so a field lost or added elsewhere
    // still shows in a comparison. The datagram needs a field after the timestamp, whose comma
    // marks the end.
    std::size_t begin = 0;
    for (int field = 0; field < 14; ++field)
        begin = datagram.find(',', begin) + 1;
    const std::size_t end = datagram.find(',', begin);
    double timestamp = 0;
    std::from_chars(datagram.data() + begin, datagram.data() + end, timestamp);
    return {datagram.substr(0, begin) + datagram.substr(end), timestamp};
}

// Wall-clock time, because it is compared with timestamps that another process writes; a steady
// clock has no agreed starting point.
double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A UDP socket on a port the system picks, for the child process to send to.
struct Receiver {
    Receiver()
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(socket.open());
        EXPECT_TRUE(socket.bind(0, true));
        // Lets collect look at the deadline and at the child about once a second when nothing
        // arrives.
        socket.setReceiveTimeout(1000ms);
    }
    // Everything that arrives until the stand-in has ended and the port is quiet.
    std::vector<std::string> collect(FeedProcess& feed, std::size_t expected, std::chrono::seconds limit)
    {
        std::vector<std::string> datagrams;
        std::vector<char> buffer(16384);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Stops at the expected count, so datagrams beyond it stay unread. The deadline is checked
        // between receives and can be overrun by one receive timeout.
        while (datagrams.size() < expected && std::chrono::steady_clock::now() < deadline) {
            // The child is looked at only after a receive without data. Datagrams still queued
            // when the child has ended are therefore read before the loop gives up.
            const UdpReceived received = socket.receive(buffer);
            if (received.outcome == Outcome::Data)
                datagrams.emplace_back(buffer.data(), received.length);
            else if (!feed.running())
                break;
        }
        return datagrams;
    }
    std::string port() const { return std::to_string(socket.localPort()); }

    UdpReceiver socket;
};

// Replays the lines at the speed and checks that every one arrives, in order, with its
// timestamp moved to the replay's start plus its offset.
void expectFaithfulReplay(const std::vector<RecordedLine>& lines, const std::filesystem::path& file, double speed)
{
    // The socket is bound before the child starts, as datagrams sent to a port without a receiver
    // are lost.
    Receiver receiver;
    // Has to come before the FeedProcess, which passes on the environment as it is at the start of
    // the child.
    setenv("APX_TRAFFIC_PORT", receiver.port().c_str(), 1);
    const double startedAt = nowSeconds();
    const auto start = std::chrono::steady_clock::now();
    FeedProcess feed({"--replay", file.string(), "--speed", std::to_string(speed), "--log", "feed.log"});

    // The lines must not be empty, and the last one must have the largest offset. An offset of
    // 1700 at speed 100 gives 17 s of play and a limit of 47 s.
    const double playTime = lines.back().offset / speed;
    const auto limit = std::chrono::seconds(static_cast<int>(playTime) + 30);
    const std::vector<std::string> received = receiver.collect(feed, lines.size(), limit);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(feed.wait(10s), 0);

    // Fatal, because the loop below uses the index of a line for the received datagrams too.
    ASSERT_EQ(received.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto [sent, sentTime] = splitTimestamp(received[i]);
        const auto [recorded, recordedTime] = splitTimestamp(lines[i].datagram);
        ASSERT_EQ(sent, recorded) << "line " << i;
        // The offset is not divided by the speed. With a start at 1000, an offset of 50 and speed
        // 10, the datagram leaves at about 1005 but carries 1050, and 1050 - 50 gives the start
        // again.
        const double feedStart = sentTime - lines[i].offset;
        // The tolerance takes in the time the child needs to start.
        ASSERT_NEAR(feedStart, startedAt, 3.0) << "line " << i;
    }
    // The lower bound fails a replay that sends everything at once. For 17 s of play the time must
    // lie between 15.3 s and 27 s.
    EXPECT_GT(took, playTime * 0.9);
    EXPECT_LT(took, playTime + 10.0);
}
} // namespace

TEST(FeedStandIn, AnswersTheVersionRequestAndLogsEveryRequestLine)
{
    test::TempDir dir;
    TcpListener listener;
    ASSERT_FALSE(listener.open("0").has_value());
    const std::string port = std::to_string(listener.localPort());
    // The listener is already open here, so the child's first attempt finds a server.
    FeedProcess feed({"--connect", port, "--connect-wait", "1", "--log", "feed.log"});

    TcpConnection link;
    ASSERT_TRUE(listener.accept(link, 10s));
    ASSERT_TRUE(link.setNoDelay());
    LineReceiver lines(link);
    ASSERT_TRUE(link.send("Qs999=version\r\n"));
    const LineReceiver::Line reply = lines.next(5s);
    ASSERT_EQ(reply.outcome, Outcome::Data);
    EXPECT_EQ(reply.text, defaultReply);

    const std::string position = "Qs121=3210;-10000;1.570796;35000000;450000;0.912807;0.083078";
    ASSERT_TRUE(link.send(position + "\r\nQs123=1766318400000\r\n"));
    ASSERT_TRUE(link.send("exit\r\n"));
    // The stand-in answers nothing else; the server closes after its exit line.
    EXPECT_EQ(lines.next(300ms).outcome, Outcome::TimedOut);
    link.close();
    listener.close();
    ASSERT_EQ(feed.wait(10s), 0);

    // Read after the child has ended, when nothing more is written to the log.
    const std::string log = test::readFile("feed.log");
    for (const std::string& expected :
         {"connected 127.0.0.1:" + port, std::string("request Qs999=version\r\n"),
          "reply " + defaultReply, "request " + position + "\r\n", std::string("request Qs123=1766318400000\r\n"),
          std::string("request exit\r\n"), std::string("closed by the server"), std::string("gave-up")})
        EXPECT_THAT(log, HasSubstr(expected));
    // find gives npos, the largest value, for a text that is missing, so a missing second text
    // would pass here. The loop above has already checked that each one is present.
    EXPECT_LT(log.find("request Qs999"), log.find("request Qs121"));
    EXPECT_LT(log.find("request Qs123"), log.find("request exit"));
}

TEST(FeedStandIn, ConnectsAgainWhenTheServerComesBackAndAnswersWithTheGivenReply)
{
    test::TempDir dir;
    const std::string customReply = R"({"version":"9.1.2","level":1})";
    TcpListener listener;
    ASSERT_FALSE(listener.open("0").has_value());
    const std::string port = std::to_string(listener.localPort());
    FeedProcess feed({"--connect", port, "--connect-wait", "5", "--version-reply", customReply, "--log", "feed.log"});

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TcpConnection link;
        ASSERT_TRUE(listener.accept(link, 10s));
        LineReceiver lines(link);
        ASSERT_TRUE(link.send("Qs999=version\r\n"));
        EXPECT_EQ(lines.next(5s).text, customReply);
        // The program restarts: its server goes away and opens again on the same port.
        link.close();
        listener.close();
        if (run == 0) {
            // The child knows only the port from its arguments, so the listener must come back on
            // that number and not on a new free one. After the second run it stays closed, which
            // lets the child give up and end.
            ASSERT_FALSE(listener.open(port).has_value());
        }
    }
    ASSERT_EQ(feed.wait(15s), 0);
}

TEST(FeedStandIn, WithAnEmptyReplyTextTheVersionRequestGoesUnanswered)
{
    test::TempDir dir;
    TcpListener listener;
    ASSERT_FALSE(listener.open("0").has_value());
    // No exit status is checked in this test. The link is destroyed before the FeedProcess, whose
    // destructor then stops the child if it still runs.
    FeedProcess feed({"--connect", std::to_string(listener.localPort()), "--connect-wait", "0", "--version-reply", "",
                      "--log", "feed.log"});
    TcpConnection link;
    ASSERT_TRUE(listener.accept(link, 10s));
    LineReceiver lines(link);
    ASSERT_TRUE(link.send("Qs999=version\r\n"));
    EXPECT_EQ(lines.next(500ms).outcome, Outcome::TimedOut);
}

TEST(FeedStandIn, ReplaysTheSampleRecordingAtTenTimesItsSpeed)
{
    // Its first two minutes: twelve seconds at ten times the speed.
    test::TempDir dir;
    const std::vector<RecordedLine> lines = readRecording(sampleRecording, 120.0);
    // Keeps an empty or badly shortened sample from passing as a faithful replay.
    ASSERT_GT(lines.size(), 200u);
    writeRecording("first.rec", lines);
    expectFaithfulReplay(lines, "first.rec", 10.0);
}

TEST(FeedStandIn, ReplaysTheWholeSampleRecordingInOrder)
{
    test::TempDir dir;
    // The limit lies far beyond the sample's offsets, so no line is left out.
    const std::vector<RecordedLine> lines = readRecording(sampleRecording, 1e9);
    ASSERT_GT(lines.back().offset, 1700.0);
    expectFaithfulReplay(lines, sampleRecording, 100.0);
}

TEST(FeedStandIn, SendsWeatherDatagramsWhileItRuns)
{
    test::TempDir dir;
    Receiver traffic;
    Receiver weather;
    setenv("APX_TRAFFIC_PORT", traffic.port().c_str(), 1);
    setenv("APX_WEATHER_PORT", weather.port().c_str(), 1);
    // The second line is due one second after the first, which keeps the replay going while
    // weather is sent.
    writeRecording("two.rec", {{0.0, "TRF,4001234,51.47,-0.45,0,0,,90,0,BAW1,A320,G-EUUA,LHR,AMS,0,X"},
                               {1.0, "TRF,4001234,51.47,-0.45,0,0,,90,0,BAW1,A320,G-EUUA,LHR,AMS,1,X"}});
    const std::string qnh = R"({"QNH": 1021})";
    FeedProcess feed({"--replay", "two.rec", "--weather", qnh, "--weather-every", "0.2", "--log", "feed.log"});

    // Traffic that arrives during this call waits in the buffer of its own socket and is collected
    // afterwards.
    const std::vector<std::string> datagrams = weather.collect(feed, 3, 10s);
    EXPECT_EQ(datagrams, std::vector<std::string>(3, qnh));
    EXPECT_EQ(traffic.collect(feed, 2, 10s).size(), 2u);
    EXPECT_EQ(feed.wait(10s), 0);
}

TEST(FeedStandIn, LocalModeWritesTheMarkerFile)
{
    test::TempDir dir;
    // Set before the child starts, so that it writes below the temporary directory and not into
    // the user's own configuration.
    setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    FeedProcess feed({"--local", "--log", "feed.log"});
    ASSERT_EQ(feed.wait(10s), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "config/InsideSystems/RealTraffic.jar"));
}

TEST(FeedStandIn, RefusesBadArgumentsAndBadRecordings)
{
    test::TempDir dir;
    // The first line has a valid offset and the second has a word in its place, so one bad line is
    // enough to refuse the recording.
    test::writeFile("bad.rec", "0.0\tTRF,1\r\nsoon\tTRF,2\r\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    // Status 2 stands for arguments that are wrong in themselves, status 1 for a recording that is
    // missing or malformed. So --replay without a file name gives 2, and with the name of a
    // missing file 1.
    const Case cases[] = {
        {{"--speed", "0"}, 2},          {{"--speed", "fast"}, 2},         {{"--connect", "70000"}, 2},
        {{"--replay"}, 2},              {{"--unknown"}, 2},               {{"--replay", "missing.rec"}, 1},
        {{"--replay", "bad.rec"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        FeedProcess feed(c.arguments);
        EXPECT_EQ(feed.wait(10s), c.status);
    }
}
