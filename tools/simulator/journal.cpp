/*
 * Writes events as JSON lines with the seconds since the journal was created. write only hands
 * lines to the stream, and flush pushes them out, so callers choose when readers see them. Without
 * a path the file stays closed and write does nothing.
 */
#include "tools/simulator/journal.h"

#include "core/text_file_format.h"

#include <cmath>
#include <stdexcept>

namespace apx::standin {

Journal::Journal(const std::filesystem::path& path) : start_(std::chrono::steady_clock::now())
{
    if (path.empty())
        return;
    file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file_.is_open())
        throw std::runtime_error("journal cannot be written: " + path.string());
}

double Journal::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Journal::write(std::string_view kind, nlohmann::ordered_json fields)
{
    if (!file_.is_open())
        return;
    nlohmann::ordered_json line;
    // Rounds to whole milliseconds: 1.23456 becomes 1.235.
    line["t"] = std::round(now() * 1000.0) / 1000.0;
    line["kind"] = kind;
    // fields is this function's own copy, so its values can be moved out. A field named "t" or
    // "kind" would replace the one set above.
    for (auto& [key, value] : fields.items())
        line[key] = std::move(value);
    // Texts from the client may hold anything: bad UTF-8 is replaced, never thrown.
    file_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << lineEnd;
    dirty_ = true;
}

void Journal::flush()
{
    if (dirty_)
        file_.flush();
    dirty_ = false;
}

} // namespace apx::standin
