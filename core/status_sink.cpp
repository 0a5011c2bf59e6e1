/*
 * Passes each message to the one sink shared by all threads, or to the log while none is set.
 */
#include "core/status_sink.h"

#include "core/log.h"

#include <mutex>

namespace apx {

namespace {
std::mutex sinkMutex;
StatusSink& currentSink()
{
    static StatusSink sink;
    return sink;
}
} // namespace

void gf_setStatusSink(StatusSink sink)
{
    std::lock_guard lock(sinkMutex);
    currentSink() = std::move(sink);
}

void gf_showStatusText(std::string_view text, bool log)
{
    StatusSink sink;
    {
        // The sink is copied under the lock and called without it, so a sink that shows a message
        // itself cannot deadlock.
        std::lock_guard lock(sinkMutex);
        sink = currentSink();
    }
    if (sink)
        sink(text, log);
    else if (log && !text.empty())
        gf_logText(text);
}

} // namespace apx
