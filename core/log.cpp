/*
 * Writes Log.txt and keeps two earlier logs. gf_openLog shifts the old files, opens the stream and
 * sets logOpen; after that the logging functions go through writeLine, which writes under
 * logFile.mutex or, while the thread has a LogHold::Scope, collects the line in that hold.
 * LogHold::write later puts the collected lines into the file under one lock, so they stay
 * together. Lines logged while the log is closed are dropped.
 */
#include "core/log.h"

#include "core/errors.h"
#include "core/text_file_format.h"
#include "core/time.h"
#include "core/version.h"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

LogFile logFile;

namespace {

// Tested without the mutex before each write.
std::atomic<bool> logOpen{false};

thread_local LogHold* currentHold = nullptr;

// Inserts before the last dot: Log.txt with "00" gives Log00.txt. The path must contain a dot,
// which keepGenerations checks first.
fs::path generationPath(const fs::path& path, std::string_view insert)
{
    std::string name = path.string();
    const auto dot = name.rfind('.');
    name.insert(dot, insert);
    return name;
}

// Only a log file moves on; a folder in its place stops the start before anything has moved.
void requireFile(const fs::path& path)
{
    if (!fs::is_regular_file(path))
        throw fs::filesystem_error("keep log generation", path, std::make_error_code(std::errc::invalid_argument));
}

void keepGenerations(const fs::path& path)
{
    if (path.string().rfind('.') == std::string::npos)
        return;
    const fs::path first = generationPath(path, "0");
    const fs::path second = generationPath(path, "00");
    std::error_code ec;
    // Looked up before anything moves, so an unreadable state stops the start with the logs still
    // in place; a missing file is normal.
    const auto status = fs::status(first, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("status", first, ec);
    // Renamed, not copied: a rename needs no room, so a full disk loses no earlier log.
    if (fs::exists(path)) {
        requireFile(path);
        if (fs::exists(status)) {
            requireFile(first);
            // The older file has to go first: with the renames the other way round, Log.txt would
            // replace Log0.txt before that was kept.
            fs::rename(first, second);
        }
        fs::rename(path, first);
    } else if (fs::exists(status)) {
        // Log0.txt stays as it is; a failed copy can only cut the oldest, which it replaces anyway.
        fs::copy_file(first, second, fs::copy_options::overwrite_existing);
    }
}

void writeLine(std::string_view prefix, std::string_view text, bool flush)
{
    if (!logOpen.load(std::memory_order_acquire))
        return;
    if (currentHold) {
        currentHold->add(std::string(prefix).append(text), flush);
        return;
    }
    std::lock_guard lock(logFile.mutex);
    // Tested again under the mutex, as gf_closeLog may have run since the first test.
    if (!logFile.stream.is_open())
        return;
    logFile.stream << prefix << text << lineEnd;
    if (flush)
        logFile.stream.flush();
}

} // namespace

void gf_openLog()
{
    const fs::path path = "Log.txt";
    keepGenerations(path);
    {
        std::lock_guard lock(logFile.mutex);
        // Binary mode with an explicit CR LF: the same bytes on every platform.
        logFile.stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!logFile.stream.is_open())
            throw SysErrorException(40, "Failed to write file " + path.string());
        logOpen.store(true, std::memory_order_release);
    }
    // Comes after the locked block because writeLine takes the mutex itself, and after logOpen is
    // set because writeLine would drop the line otherwise.
    gf_logLine(fmt::format("{} (utc) {} version {}.{}.{} for {}", gf_utcTimeText(std::time(nullptr)),
                           "Apronix_P3D", programVersion.major, programVersion.minor,
                           programVersion.patch, "Prepar3D v5/v6"));
}

void gf_closeLog()
{
    std::lock_guard lock(logFile.mutex);
    logOpen.store(false, std::memory_order_release);
    if (logFile.stream.is_open()) {
        logFile.stream.flush();
        logFile.stream.close();
    }
}

void gf_flushLog()
{
    if (!logOpen.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(logFile.mutex);
    logFile.stream.flush();
}

bool gf_logIsOpen() { return logOpen.load(std::memory_order_acquire); }

void gf_logLine(const std::string& text) { writeLine({}, text, false); }
void gf_logText(std::string_view text) { writeLine({}, text, false); }
void gf_logWarning(std::string_view text) { writeLine("===> ", text, true); }
void gf_logIndented(std::string_view text) { writeLine("          ", text, false); }

// Scopes nest: the earlier hold is remembered and put back at the end, so they must end in reverse
// order on the thread that began them.
LogHold::Scope::Scope(LogHold& hold) : previous_(currentHold) { currentHold = &hold; }
LogHold::Scope::~Scope() { currentHold = previous_; }

void LogHold::add(std::string line, bool flush)
{
    lines_.push_back(std::move(line));
    // One line that asks for a flush makes the whole batch flush.
    flush_ = flush_ || flush;
}

void LogHold::write()
{
    if (lines_.empty())
        return;
    if (logOpen.load(std::memory_order_acquire)) {
        std::lock_guard lock(logFile.mutex);
        if (logFile.stream.is_open()) {
            for (const std::string& line : lines_)
                logFile.stream << line << lineEnd;
            if (flush_)
                logFile.stream.flush();
        }
    }
    // Cleared even when the log is closed, so those lines are lost rather than written later.
    lines_.clear();
    flush_ = false;
}

std::string gf_starBanner(int64_t width, int64_t extra, bool lead, bool trail, const std::string& text)
{
    int64_t n = width + extra;
    // Made even so that both sides get the same number of stars: 9 becomes 10, and the text "AB"
    // gets 10 / 2 - 1 = 4 on each side.
    if (n % 2 != 0)
        ++n;
    std::string result = lead ? "\n" : "";
    const auto length = static_cast<int64_t>(text.size());
    if (text.empty()) {
        result.append(static_cast<size_t>(std::max<int64_t>(n, 0)), '*');
    } else if (n > length + 2) {
        const std::string stars(static_cast<size_t>(n / 2 - 1), '*');
        result += stars + " " + text + " " + stars;
    } else {
        result += text;
    }
    if (trail)
        result += "\n";
    return result;
}

} // namespace apx
