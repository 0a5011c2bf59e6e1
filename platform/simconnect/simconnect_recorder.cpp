#include "platform/simconnect/simconnect_recorder.h"

#include "platform/simconnect/simconnect_session.h"

#include <map>
#include <mutex>

namespace apx {

struct SimConnectRecorder::State {
    mutable std::mutex mutex;
    std::vector<RecordedCall> calls;
    std::map<size_t, std::pair<int, HRESULT>> failures; // by call index: count left, result
    int packetIdFailures = 0;
    std::optional<OpenAnswer> openAnswer;
    MessageInbox inbox;
    uint32_t connections = 0;
    uint32_t lostUpTo = 0; // connections up to this number are lost
    bool open = false;

    // The scripted result of the next call of this kind (under the mutex).
    HRESULT takeResult(size_t callIndex)
    {
        auto it = failures.find(callIndex);
        if (it == failures.end() || it->second.first <= 0)
            return S_OK;
        --it->second.first;
        return it->second.second;
    }
};

namespace {

class RecordingSession : public SimConnectSession {
public:
    RecordingSession(std::shared_ptr<SimConnectRecorder::State> state, uint32_t connection)
        : state_(std::move(state)), connection_(connection)
    {
    }

    HRESULT send(SimConnectCall call) override
    {
        std::lock_guard lock(state_->mutex);
        HRESULT result = lost() ? E_SIMCONNECT_CONNECTION_LOST : state_->takeResult(call.index());
        uint32_t packetId = result == S_OK ? ++packetCounter_ : 0;
        if (packetId)
            lastSent_ = packetId;
        state_->calls.push_back({connection_, packetId, result, std::move(call)});
        return result;
    }

    HRESULT lastSentPacketId(uint32_t& packetId) override
    {
        std::lock_guard lock(state_->mutex);
        if (lost())
            return E_SIMCONNECT_CONNECTION_LOST;
        if (state_->packetIdFailures > 0) {
            --state_->packetIdFailures;
            return E_FAIL;
        }
        packetId = lastSent_;
        return S_OK;
    }

    HRESULT dispatch(DispatchProc callback, void* context) override
    {
        return state_->inbox.dispatch(callback, context);
    }

    HRESULT close() override
    {
        std::lock_guard lock(state_->mutex);
        state_->calls.push_back({connection_, ++packetCounter_, S_OK, CloseCall{}});
        if (state_->connections == connection_)
            state_->open = false;
        return S_OK;
    }

    // The open call takes packet id 1, as on the socket link.
    void recordOpen(OpenCall open)
    {
        packetCounter_ = 1;
        lastSent_ = 1;
        state_->calls.push_back({connection_, 1, S_OK, std::move(open)});
    }

private:
    bool lost() const { return connection_ <= state_->lostUpTo; }

    std::shared_ptr<SimConnectRecorder::State> state_;
    uint32_t connection_;
    uint32_t packetCounter_ = 0;
    uint32_t lastSent_ = 0;
};

} // namespace

SimConnectRecorder::SimConnectRecorder() : state_(std::make_shared<State>())
{
    gf_setSimConnectOpener([state = state_](const OpenCall& open) -> std::shared_ptr<SimConnectSession> {
        std::lock_guard lock(state->mutex);
        HRESULT result = state->takeResult(gf_callIndex<OpenCall>());
        if (result != S_OK) {
            state->calls.push_back({0, 0, result, open});
            return nullptr;
        }
        auto session = std::make_shared<RecordingSession>(state, ++state->connections);
        session->recordOpen(open);
        state->open = true;
        state->inbox.clearLost();
        if (state->openAnswer) {
            const OpenAnswer& a = *state->openAnswer;
            state->inbox.push(
                gf_makeOpenMessage(a.applicationName, a.versionMajor, a.versionMinor, a.buildMajor, a.buildMinor));
        }
        return session;
    });
}

SimConnectRecorder::~SimConnectRecorder()
{
    gf_setSimConnectOpener(nullptr);
}

std::vector<RecordedCall> SimConnectRecorder::calls() const
{
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

std::vector<RecordedCall> SimConnectRecorder::callsAt(size_t callIndex) const
{
    std::lock_guard lock(state_->mutex);
    std::vector<RecordedCall> found;
    for (const auto& recorded : state_->calls)
        if (recorded.call.index() == callIndex && recorded.result == S_OK)
            found.push_back(recorded);
    return found;
}

void SimConnectRecorder::clearCalls()
{
    std::lock_guard lock(state_->mutex);
    state_->calls.clear();
}

void SimConnectRecorder::failNextAt(size_t callIndex, int count, HRESULT result)
{
    std::lock_guard lock(state_->mutex);
    state_->failures[callIndex] = {count, result};
}

void SimConnectRecorder::failNextPacketIdQuery(int count)
{
    std::lock_guard lock(state_->mutex);
    state_->packetIdFailures = count;
}

void SimConnectRecorder::answerOpenWith(OpenAnswer answer)
{
    std::lock_guard lock(state_->mutex);
    state_->openAnswer = std::move(answer);
}

void SimConnectRecorder::push(SimConnectMessage message)
{
    state_->inbox.push(std::move(message));
}

void SimConnectRecorder::loseConnection()
{
    std::lock_guard lock(state_->mutex);
    state_->lostUpTo = state_->connections;
    state_->open = false;
    state_->inbox.markLost();
}

bool SimConnectRecorder::isOpen() const
{
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

uint32_t SimConnectRecorder::connectionCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

} // namespace apx
