// The RealTraffic TCP link against a test client on the loopback address: the handshake, the
// request lines, the loss of the link and the reconnection, and the server's closing.
#include "core/errors.h"
#include "core/time.h"
#include "platform/net/line_receiver.h"
#include "platform/net/tcp.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/support/text_search.h"
#include "tests/traffic/feed_fixture.h"
#include "traffic/realtraffic_link.h"
#include "traffic/traffic_services.h"

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace apx;
using namespace std::chrono_literals;
using apx::test::eventually;
using apx::test::FeedTest;
using apx::test::occurrences;

namespace {

// RealTraffic's side of the link.
class TestClient {
public:
    bool connect(uint16_t port) { return connection.connect(port); }
    // The next line, or "<none>" when none came in time.
    std::string nextLine(std::chrono::milliseconds within = 3000ms)
    {
        const net::LineReceiver::Line line = lines.next(within);
        return line.outcome == net::Outcome::Data ? line.text : "<none>";
    }
    // The ASSERT ends this function only. The calling test or thread goes on after a failed send,
    // with the failure recorded.
    void send(std::string_view text) { ASSERT_TRUE(connection.send(text)); }
    void close() { connection.close(); }

    net::TcpConnection connection;
    // Built from connection, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    net::LineReceiver lines{connection};
};

// A peer that connects to the link port and goes again before the link reads from it: its
// close leaves a read of 0 bytes, or it resets the connection.
void connectAndGo(uint16_t port, bool reset)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The system completes the connection from the listen backlog, without the server having
    // accepted it. That is how the peer can be gone before the link reads from it.
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (reset) {
        // Linger switched on with a time of 0 makes close() send a reset instead of the orderly
        // end, so the link meets a connection error rather than a read of 0 bytes.
        const linger abort{1, 0};
        EXPECT_EQ(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    }
    ::close(fd);
}

// Angles of attitude are in radians, latitude and longitude in degrees. The request line expected
// below is worked out from exactly these values, so a change here changes the expected texts too.
UserAircraft referenceUser()
{
    UserAircraft user;
    user.pitch = 0.0321;
    user.bank = -0.1;
    user.heading = 1.5707963;
    user.altitude = 35000;
    user.groundVelocity = 450;
    user.latitude = 52.3;
    user.longitude = 4.76;
    return user;
}

// Each test starts with a listening server and a known user position, but with no client linked.
// Tests that need a link make it with handshake() or with a client thread of their own.
class Link : public FeedTest {
protected:
    void SetUp() override
    {
        FeedTest::SetUp();
        g_userAircraft = referenceUser();
        // Port "0" lets the system choose a free one, so tests don't collide on a fixed number.
        // The real number is read back for the clients.
        gf_startRealTrafficServer("0");
        port = gf_realTrafficServerPort();
        ASSERT_NE(port, 0);
    }

    // The handshake with a client that answers the version request with the reply.
    void handshake(TestClient& client, const std::string& reply)
    {
        // The client needs its own thread because gf_connectRealTraffic() blocks on the test's
        // thread until a client has attached and the version exchange is over.
        std::thread rt([&] {
            ASSERT_TRUE(client.connect(port));
            EXPECT_EQ(client.nextLine(), "Qs999=version");
            client.send(reply);
        });
        gf_connectRealTraffic();
        // The thread uses client and reply by reference, so it has to finish before this function
        // returns.
        rt.join();
    }

    // RealTraffic's professional edition connecting and answering the version request.
    void answerAsProfessional(TestClient& client)
    {
        ASSERT_TRUE(client.connect(port));
        EXPECT_EQ(client.nextLine(), "Qs999=version");
        client.send(R"({"version":"8.0.6","level":2})");
    }

    // For tests in which other peers came and went first: exactly one connection may be logged,
    // and no skipped peer may have left the message about a missing version.
    void expectOneProfessionalHandshake()
    {
        EXPECT_TRUE(g_professionalFeed);
        EXPECT_EQ(mainWindow.realTrafficVersionText.get(), "RT prof edition: 8.0.6");
        const std::string text = log();
        EXPECT_EQ(text.find("No RealTraffic version received?"), std::string::npos) << text;
        EXPECT_EQ(occurrences(text, "RealTraffic connected"), 1u) << text;
    }

    // The object id is made to differ from the hex id, so 4001 gets object 4002. The state decides
    // what the loss of the link does with the aircraft.
    void addLiveAircraft(uint32_t hexId, int32_t state)
    {
        LiveAircraft aircraft;
        aircraft.hexId = hexId;
        aircraft.objectId = hexId + 1;
        aircraft.objectState = state;
        aircraft.callsignKey = "CS" + std::to_string(hexId);
        g_liveAircraft.push_back(aircraft);
    }

    uint16_t port = 0;
};

} // namespace

TEST(UserPositionLine, Fields)
{
    // Pitch and bank go out times 100000 (0.0321 gives 3210), altitude and ground speed times
    // 1000, heading unscaled. Latitude and longitude are turned into radians: 52.3 degrees gives
    // 0.912807.
    EXPECT_EQ(lf_userPositionLine(referenceUser()), "Qs121=3210;-10000;1.570796;35000000;450000;0.912807;0.083078\r\n");
    UserAircraft user = referenceUser();
    user.groundVelocity = 100;
    // 100 times 1000 is written as 1e+05, while 450 gives 450000 above: the exponent form appears
    // where it is the shorter one. The last case shows that the decimals of 123456.789 are kept as
    // well.
    EXPECT_NE(lf_userPositionLine(user).find(";1e+05;"), std::string::npos);
    user.groundVelocity = 123.456789;
    EXPECT_NE(lf_userPositionLine(user).find(";123456.789;"), std::string::npos);
}

TEST_F(Link, VersionReplies)
{
    struct Case {
        const char* reply;
        bool professional;
        const char* text;
    };
    // Only a level of exactly 2 counts as professional, and so does a missing or null level. 2.5
    // and 2.99 must not be cut down to 2, and 4294967298 is 2^32 + 2, which would become 2 if it
    // were narrowed to 32 bits. White space around the object is accepted, and a missing version
    // shows as "?".
    const std::vector<Case> cases = {
        {R"({"version":"8.0.6","level":1})", false, "RT stnd edition: 8.0.6"},
        {R"({"version":"8.0.6","level":2})", true, "RT prof edition: 8.0.6"},
        {R"({"version":"8.0.6","level":2.0})", true, "RT prof edition: 8.0.6"},
        {R"({"version":"8.0.6","level":2.5})", false, "RT stnd edition: 8.0.6"},
        {R"({"version":"8.0.6","level":2.99})", false, "RT stnd edition: 8.0.6"},
        {R"({"version":"8.0.6","level":1.9})", false, "RT stnd edition: 8.0.6"},
        {R"({"version":"8.0.6","level":4294967298})", false, "RT stnd edition: 8.0.6"},
        {R"({"version":"8.0.6"})", true, "RT prof edition: 8.0.6"},
        {" {\"version\":\"9.1\",\"level\":null}\r\n", true, "RT prof edition: 9.1"},
        {"{}", true, "RT prof edition: ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Starting from the opposite value makes a reply that leaves the flag untouched fail the
        // case.
        g_professionalFeed = !c.professional;
        lf_readVersionReply(c.reply);
        EXPECT_EQ(g_professionalFeed, c.professional);
        EXPECT_EQ(mainWindow.realTrafficVersionText.get(), c.text);
    }
    // An empty reply is no error: it clears the flag, reports in the status and the log, and
    // doesn't throw.
    g_professionalFeed = true;
    lf_readVersionReply("");
    EXPECT_FALSE(g_professionalFeed);
    EXPECT_EQ(statusText(), "No RealTraffic version received?");
    EXPECT_NE(log().find("No RealTraffic version received?"), std::string::npos);
    // These throw: text that isn't JSON, a version or level of the wrong type, an array in place
    // of the object, and anything but white space after the object.
    for (const char* bad : {"not json", R"({"version":5})", R"({"level":"two"})", "[1]", R"({"version":"8"} x)"})
        EXPECT_THROW(lf_readVersionReply(bad), std::exception) << bad;
}

TEST_F(Link, HandshakeRequestLinesAndExit)
{
    // Set by hand so that the check below can see the handshake clear it.
    awaitingRealTraffic = true;
    TestClient client;
    handshake(client, "{\"version\":\"8.0.6\",\"level\":2}\r\n");
    EXPECT_TRUE(g_realTrafficConnected);
    EXPECT_TRUE(mainWindow.feedShown);
    EXPECT_FALSE(awaitingRealTraffic);
    EXPECT_TRUE(g_professionalFeed);
    EXPECT_EQ(mainWindow.realTrafficVersionText.get(), "RT prof edition: 8.0.6");
    // With a client already linked, waitForClient() returns false at once instead of waiting for
    // another.
    EXPECT_FALSE(waitForClient()) << "already linked";

    gf_sendUserPositionToRealTraffic();
    // The receiver hands out the line without its "\r\n", which lf_userPositionLine() does put at
    // the end.
    EXPECT_EQ(client.nextLine(), "Qs121=3210;-10000;1.570796;35000000;450000;0.912807;0.083078");
    // Seconds go in and milliseconds go out, 1766318400 becoming 1766318400000. A time of 0 sends
    // nothing, which shows in "exit" being the next line after this one.
    gf_sendSimTimeToRealTraffic(1766318400);
    gf_sendSimTimeToRealTraffic(0);
    EXPECT_EQ(client.nextLine(), "Qs123=1766318400000");
    // Closing sends "exit" to the client before the connection ends, and afterwards the port reads
    // as 0.
    gf_closeRealTrafficServer();
    EXPECT_EQ(client.nextLine(), "exit");
    EXPECT_EQ(client.nextLine(), "<none>");
    EXPECT_FALSE(g_realTrafficConnected);
    EXPECT_EQ(gf_realTrafficServerPort(), 0);
    const std::string text = log();
    EXPECT_NE(text.find("Waiting for RealTraffic to connect to Apronix_P3D ..."), std::string::npos);
    EXPECT_NE(text.find("RealTraffic connected"), std::string::npos);
}

TEST_F(Link, ReplySplitOverTwoSegmentsIsReadWhole)
{
    TestClient client;
    std::thread rt([&] {
        ASSERT_TRUE(client.connect(port));
        EXPECT_EQ(client.nextLine(), "Qs999=version");
        client.send("{\"version\":\"8.");
        // The pause makes the halves arrive apart. The first half alone isn't valid JSON, so the
        // link has to go on reading before it parses.
        std::this_thread::sleep_for(100ms);
        client.send("0.6\",\"level\":1}\r\n");
    });
    gf_connectRealTraffic();
    rt.join();
    EXPECT_EQ(mainWindow.realTrafficVersionText.get(), "RT stnd edition: 8.0.6");
}

TEST_F(Link, SilentClientGivesNoVersionAfterTheWait)
{
    TestClient client;
    // The client connects and stays open without answering. Unlike a peer that goes away, it is
    // accepted as RealTraffic once the wait is over, only without a version.
    std::thread rt([&] { ASSERT_TRUE(client.connect(port)); });
    const auto start = std::chrono::steady_clock::now();
    // Set to true so that the clearing by the empty reply becomes visible.
    g_professionalFeed = true;
    gf_connectRealTraffic();
    rt.join();
    // The wait for the version has to end by itself. The 2 seconds on top allow for a slow
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(versionReplyTimeoutMs + 2000));
    EXPECT_FALSE(g_professionalFeed);
    EXPECT_TRUE(mainWindow.feedShown);
    EXPECT_NE(log().find("No RealTraffic version received?"), std::string::npos);
}

TEST_F(Link, PeersThatWentBeforeTheHandshakeAreSkippedForTheClientAttachingLater)
{
    // One reset and five plain closes stand in the backlog before the link looks at it, so it has
    // to get past both kinds of dead peer.
    connectAndGo(port, true);
    for (int peer = 0; peer < 5; ++peer)
        connectAndGo(port, false);
    TestClient client;
    std::thread rt([&] {
        // The client comes late on purpose: after the last dead peer the link must go on waiting,
        // not give up.
        std::this_thread::sleep_for(100ms);
        answerAsProfessional(client);
    });
    gf_connectRealTraffic();
    rt.join();
    expectOneProfessionalHandshake();
    // A line that reaches this client proves that the link ended up with it and not with one of
    // the earlier peers.
    gf_sendUserPositionToRealTraffic();
    EXPECT_EQ(client.nextLine().substr(0, 6), "Qs121=");
}

TEST_F(Link, PeerThatGoesBeforeAnsweringTheVersionIsNoRealTraffic)
{
    TestClient gone;
    TestClient client;
    std::thread rt([&] {
        ASSERT_TRUE(gone.connect(port));
        // Having read the request, the test knows that the link accepted this peer. Closing now
        // makes the loss fall into the wait for the reply.
        EXPECT_EQ(gone.nextLine(), "Qs999=version");
        gone.close();
        answerAsProfessional(client);
    });
    gf_connectRealTraffic();
    rt.join();
    expectOneProfessionalHandshake();
}

TEST_F(Link, PeersThatWentAreSkippedAtTheReconnectionAndKeepTheLiveTraffic)
{
    TestClient first;
    handshake(first, R"({"version":"8.0.6","level":2})");
    first.close();
    // Repeated because a send just after the client's close can still succeed. The feed no longer
    // being shown is the sign that the loss was noticed.
    ASSERT_TRUE(eventually([] {
        gf_sendUserPositionToRealTraffic();
        return !mainWindow.feedShown;
    }));
    TestClient second;
    std::thread rt([&] {
        std::this_thread::sleep_for(50ms); // while the link waits for a client
        // The first of the three peers resets its connection, the other two close it normally.
        for (int peer = 0; peer < 3; ++peer)
            connectAndGo(port, peer == 0);
        ASSERT_TRUE(second.connect(port));
    });
    gf_sendUserPositionToRealTraffic(); // waits for the client
    rt.join();
    // Added only after the reconnection, so if the link had settled on a dead peer, the next loss
    // would mark this aircraft for removal.
    addLiveAircraft(4001, inSimulator);
    // Two sends, because the first one to a dead peer may still go out and only the second would
    // fail.
    gf_sendUserPositionToRealTraffic();
    gf_sendUserPositionToRealTraffic();
    EXPECT_EQ(second.nextLine().substr(0, 6), "Qs121=");
    EXPECT_EQ(g_liveAircraft[0].objectState, inSimulator);
    EXPECT_TRUE(mainWindow.feedShown);
    const std::string text = log();
    // Only the first client's loss may be logged. A second entry would mean that a dead peer had
    // been taken for the reconnection.
    EXPECT_EQ(occurrences(text, "RealTraffic gone?"), 1u) << text;
    EXPECT_EQ(occurrences(text, "RealTraffic re-connected"), 1u) << text;
}

TEST_F(Link, UserPositionNotYetKnownSendsNothing)
{
    TestClient client;
    handshake(client, R"({"version":"8.0.6","level":1})");
    // With both coordinates this close to 0 the position counts as not yet known, and nothing is
    // sent.
    g_userAircraft.latitude = 0.0005;
    g_userAircraft.longitude = 0.01;
    gf_sendUserPositionToRealTraffic();
    // A longitude of 0.06 is enough, although the latitude is still 0.0005. The line read below is
    // this one: 0.06 degrees gives 0.001047 radians, where the first position would have given
    // 0.000175.
    g_userAircraft.longitude = 0.06;
    gf_sendUserPositionToRealTraffic();
    EXPECT_EQ(client.nextLine(), "Qs121=3210;-10000;1.570796;35000000;450000;0.000009;0.001047");
}

TEST_F(Link, LostLinkDropsTheLiveTrafficAndWaitsForTheReconnection)
{
    TestClient first;
    handshake(first, R"({"version":"8.0.6"})");
    // One aircraft that exists in the simulator and one whose creation is still under way, since
    // the loss treats the two differently.
    addLiveAircraft(4001, inSimulator);
    addLiveAircraft(4002, createRequested);
    first.close();
    // The first send after the peer left may still go out; the next one fails.
    ASSERT_TRUE(eventually([] {
        gf_sendUserPositionToRealTraffic();
        return !mainWindow.feedShown;
    }));
    EXPECT_FALSE(g_realTrafficConnected);
    // The existing object is marked for removal right away. The requested one can't be removed
    // yet, so it gets a flag to be removed once it has been created.
    EXPECT_EQ(g_liveAircraft[0].objectState, removing);
    EXPECT_TRUE(g_liveAircraft[1].removeWhenCreated);
    EXPECT_NE(statusText().find("RealTraffic gone? Wait for RealTraffic to re-connect ..."), std::string::npos);
    std::string text = log();
    // The log shows the Winsock number 10054, although the test itself runs on POSIX sockets.
    EXPECT_NE(text.find("sendDataPacket to RealTraffic failed: 10054 Connection reset by peer"), std::string::npos)
        << text;
    EXPECT_NE(text.find("RealTraffic client socket closed"), std::string::npos);

    TestClient second;
    // This client only connects. The reconnection must succeed without a version exchange, and the
    // edition stays as the first handshake set it.
    std::thread rt([&] { ASSERT_TRUE(second.connect(port)); });
    gf_sendUserPositionToRealTraffic(); // waits for the client
    rt.join();
    EXPECT_TRUE(g_realTrafficConnected);
    EXPECT_TRUE(mainWindow.feedShown);
    EXPECT_TRUE(g_professionalFeed) << "kept from the first handshake";
    EXPECT_NE(log().find("RealTraffic re-connected"), std::string::npos);
    gf_sendUserPositionToRealTraffic();
    EXPECT_EQ(second.nextLine().substr(0, 6), "Qs121=") << "no second version request";
}

TEST_F(Link, LinkLostByTheTimeLineStillDropsTheLiveTraffic)
{
    TestClient first;
    handshake(first, R"({"version":"8.0.6","level":2})");
    addLiveAircraft(4001, inSimulator);
    first.close();
    // Here the time line meets the broken link first. It clears the connected flag only: the feed
    // stays shown, and the live traffic is left for the next position send.
    ASSERT_TRUE(eventually([] {
        gf_sendSimTimeToRealTraffic(1766318400);
        return !g_realTrafficConnected;
    }));
    EXPECT_TRUE(mainWindow.feedShown);

    TestClient second;
    std::thread rt([&] { ASSERT_TRUE(second.connect(port)); });
    // This one call handles the loss that the time line found, dropping the traffic and logging
    // it, and then waits for the new client.
    gf_sendUserPositionToRealTraffic();
    rt.join();
    EXPECT_EQ(g_liveAircraft[0].objectState, removing);
    EXPECT_NE(log().find("RealTraffic gone?"), std::string::npos);
    EXPECT_TRUE(mainWindow.feedShown);
}

TEST_F(Link, ClosingTheServerEndsTheWaitForAClient)
{
    // The server is open but no client has attached, so the position send blocks. It runs on a
    // thread of its own to let the test close the server meanwhile.
    auto waiting = std::async(std::launch::async, [] { gf_sendUserPositionToRealTraffic(); });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    const auto closeAt = std::chrono::steady_clock::now();
    gf_closeRealTrafficServer();
    // If closing didn't end the wait, the test would hang too, since a future from std::async
    // waits for its task when it is destroyed.
    EXPECT_EQ(waiting.wait_for(1s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - closeAt, 1s);
    EXPECT_FALSE(mainWindow.feedShown);
    TestClient late;
    EXPECT_FALSE(late.connect(port)) << "the listening socket is closed";
    gf_closeRealTrafficServer(); // again, and with nothing open
}

TEST_F(Link, RestartAcceptsTheReconnectingClientWithANewHandshake)
{
    TestClient first;
    handshake(first, R"({"version":"8.0.6","level":1})");
    gf_closeRealTrafficServer();
    EXPECT_EQ(first.nextLine(), "exit");
    // The same number is bound again right after its release, while the system may still hold the
    // old connection. The start has to succeed all the same.
    gf_startRealTrafficServer(std::to_string(port));
    TestClient second;
    // After a restart the version is asked for again, unlike at a reconnection to a running
    // server, so both the version and the edition change here.
    handshake(second, R"({"version":"8.0.7","level":2})");
    EXPECT_EQ(mainWindow.realTrafficVersionText.get(), "RT prof edition: 8.0.7");
}

TEST_F(Link, NothingWithoutRealTrafficOnThisComputerOrWithoutTheServer)
{
    // The server is open, yet neither call may wait for a client when RealTraffic runs on another
    // computer. A wait here would hang the test.
    g_realTrafficOnThisPc = false;
    gf_connectRealTraffic();
    gf_sendUserPositionToRealTraffic();
    EXPECT_FALSE(g_realTrafficConnected);
    g_realTrafficOnThisPc = true;
    gf_closeRealTrafficServer();
    gf_sendUserPositionToRealTraffic(); // PSX mode: no server, no wait
    EXPECT_FALSE(waitForClient());
}

TEST_F(Link, ServerStartFailures)
{
    // Turns the outcome of a start into text, so the exact message can be compared and an
    // unexpected success shows as "no error".
    const auto message = [](const std::string& portText) {
        try {
            gf_startRealTrafficServer(portText);
        } catch (const SysErrorException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // Occupies a port so that the server's bind to it must fail.
    net::TcpListener holder;
    ASSERT_FALSE(holder.open("0"));
    const std::string held = std::to_string(holder.localPort());
    EXPECT_EQ(message(held), "sys error 5: Bind failed at port " + held + " with error 10048 Address already in use");
    // A service name is refused just like a number above 65535. Both fail before any bind is
    // tried.
    EXPECT_EQ(message("http"), "sys error 1: getaddrinfo failed with error 10022");
    EXPECT_EQ(message("70000"), "sys error 1: getaddrinfo failed with error 10022");
}
