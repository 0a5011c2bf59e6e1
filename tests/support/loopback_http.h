// A small HTTP responder on 127.0.0.1 (a free port of its own) for download tests:
// answers GET requests from a table of paths, 404 for the rest.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace apx::test {

class LoopbackHttp {
public:
    LoopbackHttp();
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    void serve(const std::string& path, const std::string& body);
    // Announces the body's length, sends its first bytes and then nothing until the end.
    void serveStalled(const std::string& path, const std::string& body, size_t sentBytes);

    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    std::vector<std::string> requestedPaths() const;

private:
    struct Answer {
        std::string body;
        size_t sentBytes;
        bool stalled;
    };
    void acceptLoop();
    void answer(int client);
    void waitForEnd();

    int listener_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requested_;
    std::thread thread_;
};

// A listening socket that never accepts and whose queue is full, so that a connection
// attempt gets no answer.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::string url(const std::string& path) const;

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::vector<int> queued_;
};

} // namespace apx::test
