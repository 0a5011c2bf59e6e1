/*
 * Shares numbered parts among the calling thread and its helpers through one atomic counter, so a
 * thread that finishes early simply takes the next part; a part that throws does not stop the
 * others.
 */
#include "core/work_parts.h"

#include "core/task_limiter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <mutex>
#include <vector>

namespace apx {

void gf_runParts(size_t parts, int32_t threads, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto takeParts = [&] {
        for (size_t part = next++; part < parts; part = next++) {
            try {
                work(part);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    // The caller works too, so 3 parts on 8 threads need min(3, 8) - 1 = 2 helpers. With no parts
    // nothing is subtracted, as 0 - 1 would wrap round.
    const size_t helpers = std::min(parts, static_cast<size_t>(std::max(threads, 1))) - (parts > 0 ? 1 : 0);
    std::vector<std::future<void>> running;
    running.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i)
        running.push_back(std::async(std::launch::async, takeParts));
    takeParts();
    for (auto& helper : running)
        helper.get();
    if (failure)
        std::rethrow_exception(failure);
}

int32_t gf_workThreads() { return std::max(taskLimiter.limit, 1); }

} // namespace apx
