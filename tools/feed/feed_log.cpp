/*
 * Writes timestamped event lines to standard output or to a file. openFeedLog selects the target
 * and logEvent writes to it; until the first call, lines go to standard output. One mutex guards
 * the target and the writing, so lines from several threads do not mix.
 */
#include "tools/feed/feed_log.h"

#include "core/text_file_format.h"

#include <chrono>
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>

namespace apx::feed {

namespace {
std::mutex g_mutex;
std::ofstream g_file;
std::ostream* g_out = &std::cout;

// The time since the epoch modulo one day is the UTC time of day; 3723004 ms becomes
// "01:02:03.004".
std::string clockText()
{
    using namespace std::chrono;
    const auto sinceMidnight = duration_cast<milliseconds>(system_clock::now().time_since_epoch()) % days(1);
    const auto ms = sinceMidnight.count();
    return fmt::format("{:02}:{:02}:{:02}.{:03}", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}
} // namespace

void openFeedLog(const std::optional<std::filesystem::path>& file)
{
    std::lock_guard lock(g_mutex);
    if (!file) {
        g_out = &std::cout;
        return;
    }
    g_file.open(*file, std::ios::binary | std::ios::trunc);
    if (!g_file)
        throw std::runtime_error("cannot write the log " + file->string());
    g_out = &g_file;
}

void logEvent(std::string_view event, std::string_view text)
{
    // The line is built before the lock is taken, so two threads may write their lines in a
    // slightly different order than their times.
    const std::string line = fmt::format("{} {} {}{}", clockText(), event, text, lineEnd);
    std::lock_guard lock(g_mutex);
    *g_out << line << std::flush;
}

} // namespace apx::feed
