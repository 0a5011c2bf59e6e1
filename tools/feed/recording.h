// A traffic recording: one datagram per line, "<offset seconds><TAB><datagram>";
// blank lines and lines that begin with '#' are skipped.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace apx::feed {

struct RecordedLine {
    double offset = 0; // seconds from the start of the recording
    std::string datagram;
};

// Throws std::runtime_error naming the file and line of a malformed line.
std::vector<RecordedLine> readRecording(const std::filesystem::path& file);

// The datagram with its timestamp field (field 14) replaced; a shorter line is returned unchanged.
std::string withTimestamp(std::string_view datagram, double timestamp);

} // namespace apx::feed
