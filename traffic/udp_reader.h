// The receiving side of the feed's datagrams: one UDP socket and one receive loop per reader,
// each on its own thread, handing every datagram to the reader's kind (weather or traffic).
// Also the error texts of socket error codes.
#pragma once
#include "platform/net/udp.h"
#include "traffic/throttled_log.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace apx {

// "{code} {description}" of a socket error code (Windows numbering).
std::string gf_winsockErrorText(int code);

class UdpReader {
public:
    static constexpr std::size_t bufferSize = 16384;

    UdpReader(std::string_view threadName, bool traffic);
    virtual ~UdpReader() = default;
    UdpReader(const UdpReader&) = delete;
    UdpReader& operator=(const UdpReader&) = delete;

    // Throw apx::SysErrorException 31 and 32.
    void openSocket();
    // 127.0.0.1 when RealTraffic runs on this computer, else every local address.
    void bindPort(uint16_t port);
    // Receives until stopped; then closes its socket and calls onStopped.
    void receiveLoop();
    // Any thread: ends the loop; a blocked receive returns at once.
    void stop();
    // The thread body: open, bind, receive; an error ends the run through the reader-error report.
    void run(uint16_t port);
    // The bound port while the socket is open, else 0.
    uint16_t localPort();

    std::atomic<bool> stopFlag{false};
    // Datagrams received since the last reset, skipped repeats included.
    std::atomic<int32_t> datagramCount{0};
    // The watchdog's state: the count it saw last, and whether it shows new data.
    int32_t lastSeenCount = 0;
    bool newDataShown = true;

protected:
    virtual void onConnected() = 0;
    virtual void onDatagram(std::string_view datagram) = 0;
    virtual void onStopped() = 0;

private:
    std::shared_ptr<net::UdpReceiver> currentReceiver();
    void closeSocket();

    const std::string threadName_;
    const bool traffic_;
    std::array<char, bufferSize + 1> buffer_{};
    // The datagram handed on last (RealTraffic elsewhere repeats datagrams).
    std::string previous_;
    ThrottledLog oversizeLog_;
    std::mutex receiverMutex_;
    // One receiver per run, so that a stopped run never touches the socket of the next.
    std::shared_ptr<net::UdpReceiver> receiver_;
};

} // namespace apx
