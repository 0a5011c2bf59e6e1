/*
 * Receives UDP datagrams in the calling thread and hands the usable ones to the derived reader.
 * run opens and binds the socket, calls onConnected and stays in the receive loop until the stop
 * flag is set or the socket is closed. stop can come from another thread meanwhile: the receiver
 * is held by shared pointer, so closing it does not destroy an object that the loop still uses.
 * Failures while opening or binding are thrown and end in run, which reports them.
 */
#include "traffic/udp_reader.h"

#include "core/errors.h"
#include "core/log.h"
#include "platform/net/socket_error.h"
#include "shell/error_reporting.h"
#include "shell/shell_state.h"

#include <chrono>
#include <cstring>
#include <fmt/format.h>
#include <optional>
#include <span>
#include <thread>
#include <utility>

namespace apx {

namespace {

// The loop tests its stop flag at least this often.
constexpr net::Milliseconds receiveTimeout{200};
// A failing receive is retried after this pause, so that it cannot spin.
constexpr std::chrono::milliseconds failurePause{10};

constexpr std::pair<int, std::string_view> errorTexts[] = {
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open sockets"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Messenger too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Net connection reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send numLines socket shutdown"},
    {10059, "Too many references, can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network system is unavailable"},
    {10092, "Winsock version out of range"},
    {10093, "WSAStartup not yet called"},
    {10101, "Graceful shutdown in progress"},
    {11001, "Host not found"},
    {11004, "No host data of that type was found"},
};

} // namespace

// The number comes before the text, as in "10048 Address already in use"; a code missing from the
// table keeps the default text.
std::string gf_winsockErrorText(int code)
{
    std::string_view description = "Unknown errror code";
    for (const auto& [known, text] : errorTexts)
        if (known == code)
            description = text;
    return fmt::format("{} {}", code, description);
}

UdpReader::UdpReader(std::string_view threadName, bool traffic) : threadName_(threadName), traffic_(traffic) {}

// The mutex covers only the copy of the pointer, so a waiting receive does not keep stop from
// reaching the socket.
std::shared_ptr<net::UdpReceiver> UdpReader::currentReceiver()
{
    std::lock_guard lock(receiverMutex_);
    return receiver_;
}

void UdpReader::openSocket()
{
    auto receiver = std::make_shared<net::UdpReceiver>();
    if (!receiver->open())
        throw SysErrorException(31, fmt::format("failed to create the socket with error: {}",
                                                gf_winsockErrorText(net::lastError())));
    // The receiver is published only once it is open; after a failure the previous pointer stays.
    std::lock_guard lock(receiverMutex_);
    receiver_ = std::move(receiver);
}

void UdpReader::bindPort(uint16_t port)
{
    const std::shared_ptr<net::UdpReceiver> receiver = currentReceiver();
    // Without a receiver no socket call has failed, so the code for "not a socket" is reported
    // instead of the last error.
    if (!receiver || !receiver->bind(port, g_realTrafficOnThisPc))
        throw SysErrorException(32, fmt::format("bind to stream socket failed with error: {}",
                                                gf_winsockErrorText(receiver ? net::lastError() : net::errorNotSocket)));
}

uint16_t UdpReader::localPort()
{
    const std::shared_ptr<net::UdpReceiver> receiver = currentReceiver();
    return receiver && receiver->isOpen() ? receiver->localPort() : 0;
}

void UdpReader::stop()
{
    // Set before the close, so that a loop woken by the closing socket already finds the flag.
    stopFlag = true;
    closeSocket();
}

void UdpReader::closeSocket()
{
    if (const std::shared_ptr<net::UdpReceiver> receiver = currentReceiver())
        receiver->close();
}

void UdpReader::receiveLoop()
{
    // Read once, so the handling of repeats stays the same for the whole loop.
    const bool local = g_realTrafficOnThisPc;
    const std::shared_ptr<net::UdpReceiver> receiver = currentReceiver();
    if (receiver)
        receiver->setReceiveTimeout(receiveTimeout);
    while (receiver && !stopFlag) {
        const net::UdpReceived received = receiver->receive(std::span(buffer_.data(), bufferSize));
        if (received.outcome == net::Outcome::Closed)
            break;
        if (received.outcome == net::Outcome::Failed)
            std::this_thread::sleep_for(failurePause);
        // Timeouts, failures and empty datagrams return to the loop's test of the stop flag.
        if (received.outcome != net::Outcome::Data || received.length == 0)
            continue;
        // A datagram that fills the buffer may have been cut off, and it leaves no room for the
        // closing zero, so it is dropped.
        if (received.length >= bufferSize) {
            if (const std::optional<std::string> leftOut = oversizeLog_.admit())
                gf_logLine(fmt::format("buffer overrun: {} bytes{}", received.length, *leftOut));
            continue;
        }
        buffer_[received.length] = '\0';
        // The text ends at the first zero byte, even inside the datagram. The view points into the
        // buffer and holds only until the next receive, so a reader must copy what it keeps.
        const std::string_view datagram(buffer_.data(), std::strlen(buffer_.data()));
        // Counted before the repeat test, so a sender that only repeats itself still shows as
        // active.
        ++datagramCount;
        if (!local) {
            // Only the datagram directly before counts: of A, A, B, A the reader gets A, B, A.
            // With RealTraffic on this computer, repeats are passed on.
            if (datagram == previous_)
                continue;
            previous_.assign(datagram);
        }
        onDatagram(datagram);
    }
    if (receiver)
        receiver->close();
    onStopped();
}

void UdpReader::run(uint16_t port)
{
    ++g_activeThreads;
    try {
        openSocket();
        bindPort(port);
        onConnected();
        gf_logIndented(fmt::format("{} connected", threadName_));
        receiveLoop();
    } catch (const std::exception& e) {
        // An exception skips the close at the end of the loop, so the socket is closed here. A
        // port already in use, for example, makes bindPort throw and leads here before onConnected
        // is called.
        closeSocket();
        gf_logIndented(fmt::format("{} disconnected", threadName_));
        gf_reportReaderError(traffic_, e.what());
    }
    --g_activeThreads;
}

} // namespace apx
