/*
 * Serves a simulated world to one TCP client from a single-threaded poll loop. Once listen has
 * bound the socket, run alternates between frames that are due and waiting for the listener, the
 * client and standard input. Received bytes are cut into frames by frames_, decoded in takeCall
 * and handed to world_, whose messages come back through a callback into out_ and leave in
 * flushClient. Handlers may end the connection through dropClient, which sets clientFd_ to -1, so
 * callers test clientFd_ again after calling them.
 */
#include "tools/simulator/server.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace apx::standin {

namespace {

// A signal handler may portably write only this kind of object, or a lock-free atomic; run tests
// it on each pass of its loop.
volatile std::sig_atomic_t g_stopSignal = 0;

void lf_onStopSignal(int)
{
    g_stopSignal = 1;
}

void lf_installSignals()
{
    // Without this, writing to a pipe or socket whose reader has gone would kill the process
    // instead of returning an error.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = lf_onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: a blocked poll returns at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Adds the flag to those already set. The loops that read or accept until nothing is left depend
// on it: a blocking descriptor would hold up the frames.
void lf_setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A client that stops reading is dropped rather than letting the output grow without bound.
constexpr size_t maxUnsentBytes = size_t(256) << 20;

// The whole text must be a finite number: "12.5x" fails because parsing stops before the end, and
// "inf" parses but is rejected by isfinite.
bool lf_parseDouble(std::string_view text, double& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Decimal digits only: "-1" is no match for an unsigned type, and "4294967296" is out of range, so
// both return false.
bool lf_parseUnsigned(std::string_view text, uint32_t& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Runs of spaces count as one separator, so "teleport  47.5 8.5" gives three words and no empty
// one. The words are views into the text and must not outlive it.
std::vector<std::string_view> lf_words(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

} // namespace

// The rate must be greater than zero, since the period is its inverse: 50 frames a second give
// 20,000,000 ns. The nominal rate also stands in as the measured one until runFrame has timed its
// first full second.
Server::Server(World& world, Journal& journal, double frameRate)
    : world_(world), journal_(journal),
      period_(std::chrono::nanoseconds(static_cast<int64_t>(1e9 / frameRate))),
      measuredRate_(static_cast<float>(frameRate))
{
    lf_installSignals();
}

Server::~Server()
{
    if (clientFd_ >= 0)
        close(clientFd_);
    if (listenFd_ >= 0)
        close(listenFd_);
}

std::string Server::listen(const std::string& address)
{
    auto colon = address.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("address is not HOST:PORT: " + address);
    std::string host = address.substr(0, colon);
    std::string port = address.substr(colon + 1);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only, so no name lookup can block; a host such as "localhost" is refused with an
    // error.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
        throw std::runtime_error(fmt::format("address {}: {}", address, gai_strerror(rc)));
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // Lets a restarted process bind the same port while old connections still linger in TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int rc = bind(listenFd_, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (rc != 0 || ::listen(listenFd_, 4) != 0)
        throw std::runtime_error(fmt::format("cannot listen on {}: {}", address, std::strerror(errno)));
    // A connection can vanish between poll and accept; a blocking accept would then stall the
    // loop.
    lf_setNonBlocking(listenFd_);
    // Asks the socket for its real address, because for port 0 the system chose the port during
    // bind.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &bound.sin_addr, text, sizeof text);
    return fmt::format("{}:{}", text, ntohs(bound.sin_port));
}

// Needs a successful listen first. Frames take precedence: the sockets and standard input are
// polled only when no frame is due, and for no longer than the time left until the next one.
void Server::run()
{
    lf_setNonBlocking(STDIN_FILENO);
    auto nextFrame = std::chrono::steady_clock::now();
    lastFrame_ = nextFrame;
    rateWindowStart_ = nextFrame;
    while (!quit_ && !g_stopSignal) {
        auto now = std::chrono::steady_clock::now();
        if (now >= nextFrame) {
            runFrame();
            // Stepping from the planned time keeps the rhythm. With a 20 ms period, a frame due at
            // 100 but run at 105 is followed by one at 120; run at 130, the next moves to 150.
            nextFrame += period_;
            // A late frame is not caught up with a burst: the rate just drops for a moment.
            if (nextFrame < now)
                nextFrame = now + period_;
            continue;
        }
        pollfd fds[3];
        nfds_t n = 0;
        fds[n++] = {listenFd_, POLLIN, 0};
        // Positions in fds vary with what is open; -1 means the descriptor was not polled this
        // time and its revents must not be read.
        int clientAt = -1, controlAt = -1;
        if (clientFd_ >= 0) {
            clientAt = static_cast<int>(n);
            // POLLOUT is asked for only while output is waiting. A socket with room is nearly
            // always writable, so asking otherwise would make the loop spin.
            fds[n++] = {clientFd_, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
        }
        if (controlOpen_) {
            controlAt = static_cast<int>(n);
            fds[n++] = {STDIN_FILENO, POLLIN, 0};
        }
        // Here now is before nextFrame, so the wait is positive. ppoll takes nanoseconds, which
        // avoids rounding the frame time to whole milliseconds.
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(nextFrame - now);
        timespec timeout{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
        // Timeout, interruption by a signal and failure all lead back to the loop condition, where
        // a stop request is seen.
        if (ppoll(fds, n, &timeout, nullptr) <= 0)
            continue;
        if (fds[0].revents & POLLIN)
            acceptClient();
        // A client accepted just above was not in fds, so clientAt is still -1 and it waits for
        // the next pass.
        if (clientAt >= 0 && clientFd_ >= 0) {
            if (fds[clientAt].revents & (POLLIN | POLLHUP | POLLERR))
                readClient();
            if (clientFd_ >= 0 && (fds[clientAt].revents & POLLOUT))
                flushClient(false);
        }
        if (controlAt >= 0 && (fds[controlAt].revents & (POLLIN | POLLHUP)))
            readControl();
    }
    if (clientFd_ >= 0)
        dropClient(quit_ ? "quit" : "stopped");
    journal_.flush();
}

void Server::acceptClient()
{
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (clientFd_ >= 0) {
        // One client at a time: the next one is told so and may try again later.
        std::vector<unsigned char> refusal;
        simproto::gf_appendRefusalFrame(refusal);
        // This socket is still in blocking mode, so MSG_DONTWAIT keeps a slow peer from holding up
        // the frames.
        send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        shutdown(fd, SHUT_RDWR);
        close(fd);
        journal_.write("busy");
        return;
    }
    int on = 1;
    // Sends small messages at once instead of letting TCP hold them back to be merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    lf_setNonBlocking(fd);
    clientFd_ = fd;
    // Every connection starts clean: half a frame or unsent bytes from an earlier client must not
    // run into this one.
    opened_ = false;
    frames_ = {};
    out_.clear();
}

// Reads until the socket is empty, handling complete frames after every chunk; a partial frame
// stays in frames_ for the next read. The end of the stream and a read error both count as a lost
// client.
void Server::readClient()
{
    unsigned char buffer[65536];
    while (clientFd_ >= 0) {
        ssize_t n = recv(clientFd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            dropClient("lost");
            return;
        }
        frames_.append({buffer, static_cast<size_t>(n)});
        // takeCall may drop the client, which also resets frames_, so the descriptor is checked
        // before each further frame.
        while (clientFd_ >= 0) {
            auto frame = frames_.next();
            if (!frame)
                break;
            takeCall(*frame);
        }
        if (clientFd_ >= 0 && frames_.failed())
            dropClient("protocol error");
    }
    // The journal is written before the client can see the answers it tells of.
    journal_.flush();
    if (clientFd_ >= 0)
        flushClient(false);
}

// The first call must be an OpenCall; anything else ends the connection as a protocol error. Later
// calls go to world_ with their packet id, except CloseCall, which ends the connection here.
void Server::takeCall(const simproto::Frame& frame)
{
    auto call = simproto::gf_decodeCall(frame);
    if (!call) {
        dropClient("protocol error");
        return;
    }
    if (!opened_) {
        const auto* open = std::get_if<OpenCall>(&*call);
        if (!open) {
            dropClient("protocol error");
            return;
        }
        opened_ = true;
        // The callback only appends to out_. Sending happens later in flushClient, so a socket
        // failure cannot drop the client while world_ is still producing messages.
        world_.connect(*open, [this](SimConnectMessage message) {
            simproto::gf_appendMessageFrame(out_, message);
        });
        return;
    }
    if (std::holds_alternative<CloseCall>(*call)) {
        dropClient("closed");
        return;
    }
    world_.handle(*call, frame.packetId);
    if (out_.size() > maxUnsentBytes)
        dropClient("not reading");
}

// Sends as much of out_ as the socket takes and keeps the rest for later. With wait set, a full
// socket is given up to one second at a time to drain before giving up.
void Server::flushClient(bool wait)
{
    size_t sent = 0;
    while (sent < out_.size()) {
        ssize_t n = send(clientFd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait)
                break;
            pollfd p{clientFd_, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0)
                break;
            continue;
        }
        if (n <= 0) {
            out_.clear();
            dropClient("lost");
            return;
        }
        sent += static_cast<size_t>(n);
    }
    // Only the bytes sent are removed, so a message cut in the middle continues at the right place
    // on the next flush.
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void Server::dropClient(std::string_view reason)
{
    if (clientFd_ < 0)
        return;
    // The member is cleared before anything else, so a nested call returns at once and the loops
    // in readClient stop.
    int fd = clientFd_;
    clientFd_ = -1;
    shutdown(fd, SHUT_RDWR);
    close(fd);
    out_.clear();
    frames_ = {};
    // world_ hears of a disconnect only if it was told of the connect, which happens with the
    // OpenCall.
    if (opened_)
        world_.disconnect(reason);
    opened_ = false;
    journal_.flush();
}

void Server::readControl()
{
    char buffer[4096];
    while (true) {
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0) {
            // The controller went away; the simulator runs on.
            controlOpen_ = false;
            break;
        }
        controlBuffer_.append(buffer, static_cast<size_t>(n));
    }
    size_t end;
    // Input arrives in arbitrary pieces, so only text up to a newline is run and an unfinished
    // line waits in the buffer.
    while ((end = controlBuffer_.find('\n')) != std::string::npos) {
        std::string line = controlBuffer_.substr(0, end);
        controlBuffer_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        command(line);
    }
}

void Server::command(const std::string& line)
{
    auto words = lf_words(line);
    if (words.empty())
        return;
    std::string_view verb = words[0];
    std::string rest;
    // Takes the raw text after the verb and one separator, keeping inner spaces: "refuse Blue Jet"
    // gives "Blue Jet". The min covers a bare verb: for "quit", position 5 is past the length 4
    // and substr would throw.
    if (auto at = line.find(verb); at != std::string::npos)
        rest = line.substr(std::min(line.size(), at + verb.size() + 1));
    double lat = 0, lon = 0;
    uint32_t number = 0, index = 0;
    if (verb == "pause") {
        world_.pause();
    } else if (verb == "resume") {
        world_.resume();
    } else if (verb == "quit") {
        world_.quit();
        journal_.flush();
        // Waits for the socket, because run drops the client right after this and unsent output
        // would be lost.
        if (clientFd_ >= 0)
            flushClient(true);
        quit_ = true;
    } else if (verb == "teleport" && words.size() == 3 && lf_parseDouble(words[1], lat) &&
               lf_parseDouble(words[2], lon)) {
        world_.teleport(lat, lon);
    } else if (verb == "refuse" && !rest.empty()) {
        world_.refuseTitle(rest);
    } else if (verb == "flightloaded") {
        world_.flightLoaded(rest.empty() ? "flight.fxml" : rest);
    } else if (verb == "positionchanged") {
        world_.positionChanged();
    } else if (verb == "exception" && words.size() >= 2 && lf_parseUnsigned(words[1], number) &&
               (words.size() == 2 || lf_parseUnsigned(words[2], index))) {
        world_.sendException(number, index);
    } else {
        std::cerr << "unknown command: " << line << std::endl;
        return;
    }
    journal_.flush();
    if (clientFd_ >= 0)
        flushClient(false);
}

void Server::runFrame()
{
    auto now = std::chrono::steady_clock::now();
    // The world advances by the time really elapsed, not by the nominal period, so a late frame
    // covers a longer step.
    double seconds = std::chrono::duration<double>(now - lastFrame_).count();
    lastFrame_ = now;
    ++framesInWindow_;
    double window = std::chrono::duration<double>(now - rateWindowStart_).count();
    // The rate is averaged over at least one second: 51 frames in 1.02 s give 50.
    if (window >= 1.0) {
        measuredRate_ = static_cast<float>(framesInWindow_ / window);
        framesInWindow_ = 0;
        rateWindowStart_ = now;
    }
    world_.frame(seconds, measuredRate_);
    journal_.flush();
    if (clientFd_ >= 0)
        flushClient(false);
}

} // namespace apx::standin
