// Log.txt: one log for every thread, with two older generations kept.
#pragma once
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

struct LogFile {
    std::ofstream stream;
    std::mutex mutex;
};

extern LogFile logFile;

// Keeps Log0.txt and Log00.txt, opens Log.txt and writes the header line.
void gf_openLog();
// Flushes and closes; every writer writes nothing afterwards.
void gf_closeLog();
void gf_flushLog();
bool gf_logIsOpen();

void gf_logLine(const std::string& text);
void gf_logText(std::string_view text);
// "===> " prefix, flushed at once.
void gf_logWarning(std::string_view text);
// Ten blanks before the text: a continuation of the line before.
void gf_logIndented(std::string_view text);

// Lines that a task writes while it runs beside others, held so that they can be written later
// in the order of the tasks rather than as the threads happen to run.
class LogHold {
public:
    // Every line the calling thread writes goes into the hold until the scope ends.
    class Scope {
    public:
        explicit Scope(LogHold& hold);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LogHold* previous_;
    };

    // The held lines to the log, in the order written; the hold is empty afterwards.
    void write();
    // A whole line, prefix and all; flush: the log is flushed once the lines are written.
    void add(std::string line, bool flush);

private:
    std::vector<std::string> lines_;
    bool flush_ = false;
};

std::string gf_starBanner(int64_t width, int64_t extra, bool lead, bool trail, const std::string& text);

} // namespace apx
