#include "tests/support/loopback_http.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace apx::test {

namespace {

// The caller owns the returned descriptor; port is written only on success.
int listenOnLoopback(int backlog, uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Zero asks the system for a free port, which getsockname then reports.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("listen on loopback failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string loopbackUrl(uint16_t port, const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

// The path of "GET <path> HTTP/1.1", read up to the end of the head.
std::string readRequestPath(int client)
{
    std::string head;
    char buffer[1024];
    // Searches the gathered text, not the latest chunk, because the blank line may be split across
    // two reads.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, static_cast<size_t>(n));
    }
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from position 4 give "/a".
    // A head without two spaces gives an empty path.
    const size_t begin = head.find(' ');
    const size_t end = begin == std::string::npos ? begin : head.find(' ', begin + 1);
    return end == std::string::npos ? std::string() : head.substr(begin + 1, end - begin - 1);
}

void sendAll(int client, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
        // that hung up into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

std::string responseHead(const char* status, size_t length)
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

} // namespace

LoopbackHttp::LoopbackHttp()
{
    listener_ = listenOnLoopback(16, port_);
    // Started last, since the thread uses listener_ at once.
    thread_ = std::thread([this] { acceptLoop(); });
}

// The flag is set under the mutex so that waitForEnd cannot miss the wakeup, and a stalled answer
// is released before the join that would otherwise wait for it forever. The listener is closed
// only once the thread no longer uses it.
LoopbackHttp::~LoopbackHttp()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ended_.notify_all();
    // Closing alone does not wake a blocked accept.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
}

void LoopbackHttp::serve(const std::string& path, const std::string& body)
{
    std::lock_guard lock(mutex_);
    answers_[path] = {body, body.size(), false};
}

// With a 10-byte body and sentBytes 4, the client is told Content-Length 10, receives 4 bytes and
// then waits on an open connection.
void LoopbackHttp::serveStalled(const std::string& path, const std::string& body, size_t sentBytes)
{
    std::lock_guard lock(mutex_);
    answers_[path] = {body, sentBytes, true};
}

std::string LoopbackHttp::url(const std::string& path) const { return loopbackUrl(port_, path); }

std::vector<std::string> LoopbackHttp::requestedPaths() const
{
    std::lock_guard lock(mutex_);
    return requested_;
}

void LoopbackHttp::acceptLoop()
{
    for (;;) {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        answer(client);
        close(client);
    }
}

void LoopbackHttp::answer(int client)
{
    const std::string path = readRequestPath(client);
    Answer found;
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        // Logged before any reply goes out, so a client that holds its response will find its path
        // in requestedPaths, unknown paths included.
        requested_.push_back(path);
        if (const auto it = answers_.find(path); it != answers_.end()) {
            // Copied so that sending happens without the mutex, and a concurrent serve can replace
            // the entry.
            found = it->second;
            known = true;
        }
    }
    if (!known) {
        const std::string body = "not found";
        sendAll(client, responseHead("404 Not Found", body.size()) + body);
        return;
    }
    sendAll(client, responseHead("200 OK", found.body.size()) + found.body.substr(0, found.sentBytes));
    if (found.stalled)
        waitForEnd();
}

// Blocks the only serving thread, so no later client is answered until destruction.
void LoopbackHttp::waitForEnd()
{
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return ending_; });
}

SilentListener::SilentListener()
{
    listener_ = listenOnLoopback(0, port_);
    // Fill the accept queue with connections of our own until one stays unanswered.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    for (int i = 0; i < 16; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        queued_.push_back(fd);
        // The socket is non-blocking, so a connect still in progress returns an error here and
        // poll decides. No event within 200 ms means the queue is full, and the pending sockets
        // stay open to keep it so.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            continue;
        pollfd waiting{fd, POLLOUT, 0};
        if (poll(&waiting, 1, 200) == 0)
            return;
    }
    // The destructor does not run when a constructor throws, so the descriptors are released here.
    for (const int fd : queued_)
        close(fd);
    close(listener_);
    throw std::runtime_error("the accept queue did not fill");
}

SilentListener::~SilentListener()
{
    for (const int fd : queued_)
        close(fd);
    close(listener_);
}

std::string SilentListener::url(const std::string& path) const { return loopbackUrl(port_, path); }

} // namespace apx::test
