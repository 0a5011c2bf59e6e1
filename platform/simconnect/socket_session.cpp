// The socket back end: one TCP connection to the simulator stand-in. Calls append frames to
// an output buffer that a writer thread sends, so a call never waits for the network; a
// reader thread turns incoming frames into messages for the inbox. When either side of the
// connection fails, the session is lost: every later call fails and the dispatch reports it.
#include "platform/simconnect/simconnect_protocol.h"
#include "platform/simconnect/simconnect_session.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <string>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace apx {

namespace {

constexpr const char* defaultAddress = "127.0.0.1:49500";
constexpr int openAnswerTimeoutMs = 3000;
constexpr auto closeDrainTimeout = std::chrono::seconds(2);
// A simulator that stops reading must not make the client grow without bound.
constexpr size_t maxUnsentBytes = size_t(64) << 20;
// Woken by a first call, the writer lets the calls that follow it (a frame's position blocks)
// gather before it takes them, rather than contend with the caller for every few of them. A
// large batch goes at once.
constexpr auto gatherTime = std::chrono::microseconds(1000);
constexpr size_t batchBytes = size_t(1) << 20;

int lf_connect(const std::string& address)
{
    auto colon = address.rfind(':');
    if (colon == std::string::npos)
        return -1;
    std::string host = address.substr(0, colon);
    std::string port = address.substr(colon + 1);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

bool lf_sendAll(int fd, const unsigned char* data, size_t n)
{
    while (n > 0) {
        ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

class SocketSession : public SimConnectSession {
public:
    explicit SocketSession(int fd) : fd_(fd) {}
    ~SocketSession() override { stop(); }

    // Sends the open call and waits for the simulator's first frame: its open answer, or a
    // refusal when another client holds it.
    bool handshake(const OpenCall& open);
    void start();

    HRESULT send(SimConnectCall call) override;
    HRESULT lastSentPacketId(uint32_t& packetId) override;
    HRESULT dispatch(DispatchProc callback, void* context) override { return inbox_.dispatch(callback, context); }
    HRESULT close() override;

private:
    // False when the stream is broken or the simulator turned us away.
    bool takeFrames();
    void readLoop();
    void writeLoop();
    void loseConnection();
    void stop();

    int fd_;
    simproto::FrameReader frames_;
    MessageInbox inbox_;
    std::atomic<bool> lost_{false};

    std::mutex outMutex_;
    std::condition_variable outChanged_;
    std::vector<unsigned char> out_;
    uint32_t packetCounter_ = 0;
    bool closing_ = false;
    bool writerDone_ = false;
    std::atomic<uint32_t> lastSent_{0};

    std::thread reader_;
    std::thread writer_;
};

bool SocketSession::handshake(const OpenCall& open)
{
    std::vector<unsigned char> frame;
    packetCounter_ = 1;
    lastSent_ = 1;
    simproto::gf_appendCallFrame(frame, open, packetCounter_);
    if (!lf_sendAll(fd_, frame.data(), frame.size()))
        return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(openAnswerTimeoutMs);
    unsigned char buffer[4096];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        frames_.append({buffer, static_cast<size_t>(n)});
        std::optional<simproto::Frame> first = frames_.next();
        if (frames_.failed())
            return false;
        if (!first)
            continue;
        if (first->kind != simproto::messageFrame)
            return false;
        auto message = gf_readSimConnectMessage(first->payload);
        if (!message)
            return false;
        inbox_.push(std::move(*message));
        return takeFrames();
    }
}

void SocketSession::start()
{
    reader_ = std::thread([this] { readLoop(); });
    writer_ = std::thread([this] { writeLoop(); });
}

bool SocketSession::takeFrames()
{
    while (auto frame = frames_.next()) {
        if (frame->kind != simproto::messageFrame)
            return false;
        auto message = gf_readSimConnectMessage(frame->payload);
        if (!message)
            return false;
        inbox_.push(std::move(*message));
    }
    return !frames_.failed();
}

void SocketSession::readLoop()
{
    std::vector<unsigned char> buffer(65536);
    while (true) {
        ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        frames_.append({buffer.data(), static_cast<size_t>(n)});
        if (!takeFrames())
            break;
    }
    loseConnection();
}

void SocketSession::writeLoop()
{
    std::vector<unsigned char> sending;
    std::unique_lock lock(outMutex_);
    while (true) {
        outChanged_.wait(lock, [this] { return !out_.empty() || closing_ || lost_; });
        if (lost_ || (out_.empty() && closing_))
            break;
        outChanged_.wait_for(lock, gatherTime, [this] { return out_.size() >= batchBytes || closing_ || lost_; });
        if (lost_)
            break;
        sending.clear();
        sending.swap(out_);
        lock.unlock();
        bool ok = lf_sendAll(fd_, sending.data(), sending.size());
        lock.lock();
        if (!ok) {
            lock.unlock();
            loseConnection();
            lock.lock();
            break;
        }
    }
    writerDone_ = true;
    outChanged_.notify_all();
}

void SocketSession::loseConnection()
{
    // Both threads may get here; the first one wakes the other.
    if (lost_.exchange(true))
        return;
    inbox_.markLost();
    shutdown(fd_, SHUT_RDWR);
    std::lock_guard lock(outMutex_);
    outChanged_.notify_all();
}

HRESULT SocketSession::send(SimConnectCall call)
{
    if (lost_)
        return E_SIMCONNECT_CONNECTION_LOST;
    std::lock_guard lock(outMutex_);
    if (closing_)
        return E_FAIL;
    if (out_.size() > maxUnsentBytes)
        return E_FAIL;
    size_t before = out_.size();
    uint32_t packetId = ++packetCounter_;
    simproto::gf_appendCallFrame(out_, call, packetId);
    lastSent_ = packetId;
    if (before == 0 || (before < batchBytes && out_.size() >= batchBytes))
        outChanged_.notify_one();
    return S_OK;
}

HRESULT SocketSession::lastSentPacketId(uint32_t& packetId)
{
    if (lost_)
        return E_SIMCONNECT_CONNECTION_LOST;
    packetId = lastSent_;
    return S_OK;
}

HRESULT SocketSession::close()
{
    // A simulator that is already gone has nothing to be told; closing still succeeds.
    send(CloseCall{});
    {
        std::unique_lock lock(outMutex_);
        closing_ = true;
        outChanged_.notify_all();
        outChanged_.wait_for(lock, closeDrainTimeout, [this] { return writerDone_; });
    }
    stop();
    return S_OK;
}

void SocketSession::stop()
{
    {
        std::lock_guard lock(outMutex_);
        closing_ = true;
        outChanged_.notify_all();
    }
    if (fd_ < 0)
        return;
    // Shutting down wakes a reader blocked in recv and a writer blocked in send.
    shutdown(fd_, SHUT_RDWR);
    if (reader_.joinable())
        reader_.join();
    if (writer_.joinable())
        writer_.join();
    ::close(fd_);
    fd_ = -1;
}

} // namespace

std::shared_ptr<SimConnectSession> gf_openSocketSession(const OpenCall& open)
{
    const char* configured = std::getenv("APX_SIM_ADDRESS");
    std::string address = configured && *configured ? configured : defaultAddress;
    int fd = lf_connect(address);
    if (fd < 0)
        return nullptr;
    auto session = std::make_shared<SocketSession>(fd);
    if (!session->handshake(open))
        return nullptr;
    session->start();
    return session;
}

} // namespace apx
