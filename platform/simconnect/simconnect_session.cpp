/*
 * Holds received messages under one mutex and hands them to a callback in arrival order. Dispatch
 * moves the queue out first, so pushes can go on during delivery. A lost connection is reported
 * only when the queue is empty, after the messages that came before it.
 */
#include "platform/simconnect/simconnect_session.h"

namespace apx {

void MessageInbox::push(SimConnectMessage message)
{
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
}

void MessageInbox::markLost()
{
    std::lock_guard lock(mutex_);
    lost_ = true;
}

void MessageInbox::clearLost()
{
    std::lock_guard lock(mutex_);
    lost_ = false;
}

bool MessageInbox::lost() const
{
    std::lock_guard lock(mutex_);
    return lost_;
}

HRESULT MessageInbox::dispatch(DispatchProc callback, void* context)
{
    std::deque<SimConnectMessage> batch;
    {
        std::lock_guard lock(mutex_);
        if (messages_.empty())
            return lost_ ? E_SIMCONNECT_CONNECTION_LOST : S_OK;
        batch.swap(messages_);
    }
    try {
        while (!batch.empty()) {
            SimConnectMessage& message = batch.front();
            // The callback may call back into the client layer; no lock is held here.
            if (callback)
                callback(message.recv(), message.size(), context);
            batch.pop_front();
        }
    } catch (...) {
        // The message whose callback threw is dropped; the rest goes ahead of newer pushes: 1 2 3,
        // throwing on 2 while 4 arrives, leaves 3 4.
        batch.pop_front();
        std::lock_guard lock(mutex_);
        messages_.insert(messages_.begin(), std::make_move_iterator(batch.begin()),
                         std::make_move_iterator(batch.end()));
        throw;
    }
    return S_OK;
}

} // namespace apx
