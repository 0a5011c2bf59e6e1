// The window thread's queue of work posted by other threads: unbounded, first in first out,
// with at most one wake-up outstanding however many tasks are posted.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace apx::gui {

class Mailbox {
public:
    using Task = std::function<void()>;

    // True when the window thread must be woken for this task: no wake-up is outstanding.
    bool push(Task task);
    // Everything queued so far, in order; the next push needs a new wake-up.
    std::deque<Task> takeAll();
    // Blocks until a task is queued or the time is over.
    void waitFor(std::chrono::milliseconds timeout);
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Task> tasks_;
    bool wakePending_ = false;
};

} // namespace apx::gui
