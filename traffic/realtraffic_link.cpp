/*
 * Runs the local server that RealTraffic connects to and sends it request lines.
 * gf_startRealTrafficServer opens the listener, gf_connectRealTraffic waits for a client and asks
 * for its version, and the position and time senders then use the link. A failed send clears
 * g_realTrafficConnected and closes the client; the position sender notices this, drops the live
 * traffic and waits for a new connection. The shared state is the pair of sockets behind a mutex,
 * the link flag and the window's feedShown. Closing the sockets from another thread is what ends a
 * blocking wait.
 */
#include "traffic/realtraffic_link.h"

#include "core/errors.h"
#include "core/log.h"
#include "core/time.h"
#include "platform/net/socket_error.h"
#include "platform/net/tcp.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "traffic/udp_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

namespace apx {

namespace {

constexpr std::size_t receiveBufferSize = 8192;
// A peer that goes this soon after connecting is taken for one that had gone already: another
// local process that only tries the port.
constexpr net::Milliseconds settleTime{100};
constexpr double degreesToRadians = 0.017453292519943295;

// The server's two sockets. The exit thread closes them while the worker may wait on them, so
// each call works on its own reference and a close ends the call at once.
struct LinkSockets {
    // Guards the two pointers, not the blocking calls made through them; holding it during an
    // accept would keep the closing thread out.
    std::mutex mutex;
    std::shared_ptr<net::TcpListener> listener;
    std::shared_ptr<net::TcpConnection> client;
};

LinkSockets& sockets()
{
    static LinkSockets link;
    return link;
}

// The returned copy keeps the listener object alive even after the shared pointer has been
// emptied.
std::shared_ptr<net::TcpListener> currentListener()
{
    std::lock_guard lock(sockets().mutex);
    return sockets().listener;
}

std::shared_ptr<net::TcpConnection> currentClient()
{
    std::lock_guard lock(sockets().mutex);
    return sockets().client;
}

void closeClient()
{
    std::shared_ptr<net::TcpConnection> client;
    {
        std::lock_guard lock(sockets().mutex);
        // Taken out under the lock and closed after it: a second caller finds null, and the close
        // does not hold up other threads.
        client = std::exchange(sockets().client, nullptr);
    }
    if (client)
        client->close();
}

std::string errorText()
{
    return gf_winsockErrorText(net::lastError());
}

// The exception number tells the step that failed, from 1 to 6; waitForClient uses 7 for its own.
[[noreturn]] void throwListenFailure(const net::ListenFailure& failure, const std::string& port)
{
    const std::string text = gf_winsockErrorText(failure.error);
    switch (failure.step) {
    case net::ListenStep::Resolve:
        throw SysErrorException(1, fmt::format("getaddrinfo failed with error {}", failure.error));
    case net::ListenStep::Socket:
        throw SysErrorException(2, "socket failed with error " + text);
    case net::ListenStep::Blocking:
        throw SysErrorException(3, "ioctlsocket failed with error " + text);
    case net::ListenStep::ReuseAddress:
        throw SysErrorException(4, "setsockopt(SO_REUSEADDR) failed");
    case net::ListenStep::Bind:
        throw SysErrorException(5, "Bind failed at port " + port + " with error " + text);
    // Leaves the switch for the throw below, which also covers an unlisted value, so the function
    // cannot return.
    case net::ListenStep::Listen:
        break;
    }
    throw SysErrorException(6, "listen failed with error " + text);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
std::string wholeNumber(double value)
{
    return fmt::format("{}", std::llround(value));
}

std::string fixedSix(double value)
{
    return fmt::format("{:.6f}", value);
}

// The shortest text that reads back as the same double (100000 gives 1e+05).
std::string shortestNumber(double value)
{
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room. to_chars writes no terminating zero, so the length comes from result.ptr.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// Both ranges include zero, so the position 0, 0 counts, while a latitude of -0.0001 does not.
bool nearZeroPosition(const UserAircraft& user)
{
    return 0.0 <= user.latitude && user.latitude <= 0.0009 && 0.0 <= user.longitude && user.longitude <= 0.05;
}

void setFeedConnected(bool connected)
{
    // feedShown also serves as a memory: if it is still true while the link flag is false, the
    // loss has not been handled yet.
    mainWindow.feedShown = connected;
    mainWindow.invalidate(indicatorBand);
}

// Every live AI aircraft goes: those in the simulator are removed, queued creates withdrawn.
void dropLiveAircraft()
{
    gf_withdrawLiveAircraft([](LiveAircraft& aircraft) { aircraft.requestRemoval(); }, gf_cancelQueuedCreate);
    // The traffic tick that paces removals does not run while the worker waits for RealTraffic.
    gf_handOverRemovalQueue();
}

void lf_onLinkLost()
{
    setFeedConnected(false);
    dropLiveAircraft();
    gf_resetRealTrafficFeed();
    mainWindow.showStatus(fmt::format("{} RealTraffic gone? Wait for RealTraffic to re-connect ...", gf_utcClockText()),
                          true);
}

// The next waiting connection whose peer is still there: a peer that connected and went again
// is no RealTraffic, and its connection is closed without a word. Empty when the accept fails.
std::shared_ptr<net::TcpConnection> acceptLiveConnection(net::TcpListener& listener)
{
    for (;;) {
        auto client = std::make_shared<net::TcpConnection>();
        if (!listener.accept(*client))
            return nullptr;
        if (!client->peerGone(settleTime))
            return client;
        client->close();
    }
}

bool wholeJsonValue(const std::string& text)
{
    // accept() reports bad text without throwing, so a reply that has only partly arrived gives
    // false and receive() reads on.
    return nlohmann::json::accept(text);
}

} // namespace

uint16_t gf_realTrafficServerPort()
{
    const std::shared_ptr<net::TcpListener> listener = currentListener();
    return listener && listener->isOpen() ? listener->localPort() : 0;
}

void gf_startRealTrafficServer(const std::string& port)
{
    // An earlier server is closed first, so that it does not hold the port wanted below.
    gf_closeRealTrafficServer();
    auto listener = std::make_shared<net::TcpListener>();
    if (const std::optional<net::ListenFailure> failure = listener->open(port))
        throwListenFailure(*failure, port);
    // The listener is published only once it is open; after a failed open there is no server, and
    // waitForClient returns false at once.
    std::lock_guard lock(sockets().mutex);
    sockets().listener = std::move(listener);
}

bool waitForClient()
{
    if (g_realTrafficConnected)
        return false;
    const std::shared_ptr<net::TcpListener> listener = currentListener();
    if (!listener)
        return false;
    const std::shared_ptr<net::TcpConnection> client = acceptLiveConnection(*listener);
    if (!client)
        return false;
    try {
        // Without the Nagle delay, short request lines go out at once. The exception is caught
        // right below and only carries its message to the log; its text is made before close(),
        // which may change the last socket error.
        if (!client->setNoDelay())
            throw SysErrorException(7, fmt::format("{} setsockopt failed with error {}", gf_utcClockText(), errorText()));
    } catch (const SysErrorException& e) {
        client->close();
        gf_logLine(fmt::format("waitForClient interrupted: {}", e.what()));
        return false;
    }
    std::lock_guard lock(sockets().mutex);
    // The comparison is with the listener that accepted, not with null, so a server closed and
    // started again in the meantime also turns this client away.
    if (sockets().listener != listener) {
        // The server was closed while the client connected.
        client->close();
        return false;
    }
    // The socket is stored before the flag is set, so that a sender seeing the flag finds a client
    // to send to.
    sockets().client = std::move(client);
    g_realTrafficConnected = true;
    return true;
}

bool sendDataPacket(std::string_view text)
{
    const std::shared_ptr<net::TcpConnection> client = currentClient();
    if (client && client->send(text))
        return true;
    // The last error is read before closeClient() can replace it. With no client there is no such
    // error, so the not-a-socket code is logged.
    gf_logLine(fmt::format("sendDataPacket to RealTraffic failed: {}",
                           gf_winsockErrorText(client ? net::lastError() : net::errorNotSocket)));
    // The live traffic is not dropped here; that is left to gf_sendUserPositionToRealTraffic.
    g_realTrafficConnected = false;
    closeClient();
    gf_logLine("RealTraffic client socket closed");
    return false;
}

std::string receive()
{
    const std::shared_ptr<net::TcpConnection> client = currentClient();
    if (!client)
        return {};
    std::string reply;
    std::array<char, receiveBufferSize + 1> buffer{};
    // One deadline covers the whole reply: if the first part takes 2 of the 5 seconds, the rest
    // has 3. The steady clock does not jump when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(versionReplyTimeoutMs);
    while (reply.size() < receiveBufferSize) {
        const auto left = std::chrono::duration_cast<net::Milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Asking only for the room that is left keeps the reply within receiveBufferSize.
        const std::size_t room = receiveBufferSize - reply.size();
        const net::TcpReceived received = client->receive(std::span(buffer.data(), room), left);
        if (received.outcome == net::Outcome::Failed) {
            gf_logLine(fmt::format("receive: {}", errorText()));
            return {};
        }
        // A timeout or an ended connection still returns what has arrived; if that is incomplete
        // JSON, the parse in lf_readVersionReply throws.
        if (received.outcome != net::Outcome::Data)
            break;
        reply.append(buffer.data(), received.length);
        if (wholeJsonValue(reply))
            break;
    }
    // Cuts the reply at its first zero byte, if it has one.
    reply.resize(std::strlen(reply.c_str()));
    return reply;
}

void lf_readVersionReply(const std::string& reply)
{
    if (reply.empty()) {
        mainWindow.showStatus("No RealTraffic version received?", true);
        g_professionalFeed = false;
        return;
    }
    const nlohmann::json document = nlohmann::json::parse(reply);
    if (!document.is_object())
        static_cast<void>(document.at("version")); // throws: the reply is no object
    // A null member counts as missing. The pointers lead into document, so they must not outlive
    // it.
    const auto member = [&](const char* name) {
        const auto found = document.find(name);
        return found == document.end() || found->is_null() ? nullptr : &*found;
    };
    const nlohmann::json* version = member("version");
    const nlohmann::json* level = member("level");
    const std::string versionText = version ? version->get<std::string>() : "?";
    // A reply without a level counts as professional. Level 2 shows "RT prof", level 1 "RT stnd";
    // a level that is not a number throws.
    g_professionalFeed = !level || level->get<double>() == 2.0; // 2.5 is no level 2
    mainWindow.realTrafficVersionText.set(
        fmt::format("RT{} edition: {}", g_professionalFeed ? " prof" : " stnd", versionText));
    mainWindow.invalidate(indicatorBand);
}

std::string lf_userPositionLine(const UserAircraft& user)
{
    // The fields differ in scale and format: a pitch of 0.05 is sent as 5000, a ground velocity of
    // 100 as 1e+05, and a latitude of 52 degrees as 0.907571 radians. Their order is part of the
    // line's format.
    return fmt::format("Qs121={};{};{};{};{};{};{}\r\n", wholeNumber(user.pitch * 100000.0),
                       wholeNumber(user.bank * 100000.0), fixedSix(user.heading), wholeNumber(user.altitude * 1000.0),
                       shortestNumber(user.groundVelocity * 1000.0), fixedSix(user.latitude * degreesToRadians),
                       fixedSix(user.longitude * degreesToRadians));
}

namespace {

// The version request and its reply; false when the peer went without an answer, which closes
// its connection for the next one waiting.
bool lf_askForTheVersion()
{
    if (!sendDataPacket("Qs999=version\r\n"))
        return false;
    const std::string reply = receive();
    const std::shared_ptr<net::TcpConnection> client = currentClient();
    // An empty reply is a failure only if the peer has gone. From a peer that is still there it
    // keeps the link, and lf_readVersionReply reports the missing version and sets the standard
    // edition.
    if (reply.empty() && (!client || client->peerGone())) {
        g_realTrafficConnected = false;
        closeClient();
        return false;
    }
    lf_readVersionReply(reply);
    return true;
}

} // namespace

void gf_connectRealTraffic()
{
    if (!g_realTrafficOnThisPc)
        return;
    mainWindow.showStatus(fmt::format("Waiting for RealTraffic to connect to {} ...", "Apronix_P3D"), true);
    gf_resetRealTrafficFeed();
    bool linked = false;
    // A peer that leaves without an answer makes room for the next. The loop also ends when
    // waitForClient gives up, for example because the server was closed, and then
    // awaitingRealTraffic stays as it was.
    while (!linked && waitForClient())
        linked = lf_askForTheVersion();
    if (linked) {
        setFeedConnected(true);
        awaitingRealTraffic = false;
        gf_logLine("RealTraffic connected");
    }
    mainWindow.clearStatus();
}

// Besides sending, this repairs a lost link, and it can block until a client connects or the
// server is closed.
void gf_sendUserPositionToRealTraffic()
{
    // Without the server (PSX mode) there is no link to keep.
    if (!g_realTrafficOnThisPc || !currentListener())
        return;
    const UserAircraft user = g_userAircraft;
    // This comes before the link check, so such a position neither sends a line nor starts a wait
    // for a connection.
    if (nearZeroPosition(user))
        return;
    if (g_realTrafficConnected) {
        // After a failed send only the clean-up happens; the wait for a new connection is left to
        // the next call.
        if (!sendDataPacket(lf_userPositionLine(user)))
            lf_onLinkLost();
        return;
    }
    // Checked before the blocking wait below, so that no new wait begins once the exit is
    // requested.
    if (gf_exitRequested())
        return;
    // Another sender found the link broken: the live traffic goes before the wait, as here.
    if (mainWindow.feedShown)
        lf_onLinkLost();
    // No version request is made here, so the edition already set stays in force.
    if (waitForClient()) {
        setFeedConnected(true);
        mainWindow.showStatus(fmt::format("{} RealTraffic re-connected", gf_utcClockText()), true);
        mainWindow.clearStatus();
    }
}

void gf_sendSimTimeToRealTraffic(int64_t unixSeconds)
{
    // Seconds become milliseconds: 1700000000 is sent as 1700000000000. A time of zero or less is
    // not sent.
    if (g_realTrafficConnected && unixSeconds > 0)
        sendDataPacket(fmt::format("Qs123={}\r\n", unixSeconds * 1000));
}

void gf_closeRealTrafficServer()
{
    // The exit line needs the client socket, so it goes out before anything is closed.
    if (g_realTrafficConnected)
        sendDataPacket("exit\r\n");
    std::shared_ptr<net::TcpListener> listener;
    {
        std::lock_guard lock(sockets().mutex);
        // The pointer is emptied before the close, so a waitForClient that has just accepted a
        // client sees that its listener is no longer current.
        listener = std::exchange(sockets().listener, nullptr);
    }
    if (listener)
        listener->close();
    closeClient();
    g_realTrafficConnected = false;
}

} // namespace apx
