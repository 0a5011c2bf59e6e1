/*
 * Carries tasks to the window thread. Of three pushes in a row only the first returns true and
 * asks for a wake-up; takeAll empties the queue and resets that under one lock, so the next push
 * asks again.
 */
#include "platform/gui/mailbox.h"

#include <utility>

namespace apx::gui {

bool Mailbox::push(Task task)
{
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        wake = !wakePending_;
        wakePending_ = true;
    }
    queued_.notify_one();
    return wake;
}

std::deque<Mailbox::Task> Mailbox::takeAll()
{
    std::lock_guard lock(mutex_);
    wakePending_ = false;
    return std::exchange(tasks_, {});
}

void Mailbox::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    queued_.wait_for(lock, timeout, [this] { return !tasks_.empty(); });
}

bool Mailbox::empty() const
{
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

} // namespace apx::gui
