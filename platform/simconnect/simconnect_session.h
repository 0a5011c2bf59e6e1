// What a back end of the client calls offers, and the inbox of received messages that both
// back ends deliver through SimConnect_CallDispatch.
#pragma once
#include "platform/simconnect/simconnect_calls.h"
#include "platform/simconnect/simconnect_messages.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace apx {

class SimConnectSession {
public:
    virtual ~SimConnectSession() = default;
    // Queues one call for the simulator.
    virtual HRESULT send(SimConnectCall call) = 0;
    virtual HRESULT lastSentPacketId(uint32_t& packetId) = 0;
    virtual HRESULT dispatch(DispatchProc callback, void* context) = 0;
    // Sends what is queued and ends the connection.
    virtual HRESULT close() = 0;
};

// Makes the session of one SimConnect_Open; null when no simulator answers.
using SimConnectOpener = std::function<std::shared_ptr<SimConnectSession>(const OpenCall& open)>;

// Replaces the back end of later opens; an empty opener restores the socket link.
void gf_setSimConnectOpener(SimConnectOpener opener);

std::shared_ptr<SimConnectSession> gf_openSocketSession(const OpenCall& open);

// Received messages in order, and whether the connection behind them is lost.
class MessageInbox {
public:
    void push(SimConnectMessage message);
    void markLost();
    void clearLost();
    bool lost() const;
    // Delivers what is queued now. A callback that throws leaves the undelivered rest queued.
    HRESULT dispatch(DispatchProc callback, void* context);

private:
    mutable std::mutex mutex_;
    std::deque<SimConnectMessage> messages_;
    bool lost_ = false;
};

} // namespace apx
