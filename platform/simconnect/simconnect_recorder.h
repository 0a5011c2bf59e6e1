// The in-process back end for tests. While a SimConnectRecorder exists, SimConnect_Open
// connects to it instead of the simulator: it records every call with its arguments and
// packet id, fails the calls a test scripts to fail, and hands the messages a test pushes to
// the next SimConnect_CallDispatch.
#pragma once
#include "platform/simconnect/simconnect_calls.h"
#include "platform/simconnect/simconnect_messages.h"

#include <memory>
#include <optional>
#include <vector>

namespace apx {

struct RecordedCall {
    uint32_t connection = 0; // 1 for the first open, counting up
    uint32_t packetId = 0;   // 0 when the call failed
    HRESULT result = S_OK;
    SimConnectCall call;
};

struct OpenAnswer {
    std::string applicationName;
    uint32_t versionMajor = 0;
    uint32_t versionMinor = 0;
    uint32_t buildMajor = 0;
    uint32_t buildMinor = 0;
};

class SimConnectRecorder {
public:
    SimConnectRecorder();
    ~SimConnectRecorder();
    SimConnectRecorder(const SimConnectRecorder&) = delete;
    SimConnectRecorder& operator=(const SimConnectRecorder&) = delete;

    std::vector<RecordedCall> calls() const;
    // The arguments of the successful calls of one kind, in order.
    template <typename Call>
    std::vector<Call> callsOf() const;
    void clearCalls();

    // The next `count` calls of this kind fail with `result`; they are recorded, without packet id.
    template <typename Call>
    void failNext(int count = 1, HRESULT result = E_FAIL)
    {
        failNextAt(gf_callIndex<Call>(), count, result);
    }
    void failNextPacketIdQuery(int count = 1);

    // Queued at every successful open, as the simulator's first answer.
    void answerOpenWith(OpenAnswer answer);
    // Delivered by the next SimConnect_CallDispatch.
    void push(SimConnectMessage message);
    // The simulator goes away: the messages pushed so far are still delivered, then the
    // dispatch and every call fail with E_SIMCONNECT_CONNECTION_LOST. The next open connects again.
    void loseConnection();

    bool isOpen() const;
    uint32_t connectionCount() const;

    struct State;

private:
    void failNextAt(size_t callIndex, int count, HRESULT result);
    std::vector<RecordedCall> callsAt(size_t callIndex) const;

    std::shared_ptr<State> state_;
};

template <typename Call>
std::vector<Call> SimConnectRecorder::callsOf() const
{
    std::vector<Call> found;
    for (auto& recorded : callsAt(gf_callIndex<Call>()))
        found.push_back(std::get<Call>(recorded.call));
    return found;
}

} // namespace apx
