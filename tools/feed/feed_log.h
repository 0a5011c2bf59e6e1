// The stand-in's log: one line per event, with the UTC time, from any thread.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace apx::feed {

// Standard output when no file is given; throws std::runtime_error when the file cannot be made.
void openFeedLog(const std::optional<std::filesystem::path>& file);
// "hh:mm:ss.mmm <event> <text>"
void logEvent(std::string_view event, std::string_view text);

} // namespace apx::feed
