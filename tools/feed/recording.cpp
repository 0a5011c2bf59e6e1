/*
 * Reads recordings of timed datagrams and puts new timestamps into them. readRecording loads a
 * whole file through parseLine, so one bad line rejects the file before anything is used.
 * withTimestamp works on a single datagram and needs no state from the reading.
 */
#include "tools/feed/recording.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <stdexcept>

namespace apx::feed {

namespace {
// Counted from zero, so it is the fifteenth comma-separated field.
constexpr std::size_t timestampField = 14;

// Splits at the first tab; later tabs stay in the datagram. "1.5<TAB>a,b" gives offset 1.5 and
// datagram "a,b".
RecordedLine parseLine(std::string_view line)
{
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        throw std::invalid_argument("no tab between offset and datagram");
    RecordedLine recorded;
    const char* end = line.data() + tab;
    const auto [stop, error] = std::from_chars(line.data(), end, recorded.offset);
    if (tab == 0 || error != std::errc() || stop != end || !std::isfinite(recorded.offset) || recorded.offset < 0)
        throw std::invalid_argument("the offset is not a number of seconds");
    recorded.datagram = line.substr(tab + 1);
    if (recorded.datagram.empty())
        throw std::invalid_argument("empty datagram");
    return recorded;
}
} // namespace

std::vector<RecordedLine> readRecording(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the recording " + file.string());
    std::vector<RecordedLine> lines;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The file is read in binary mode, so lines ending in CR LF still carry the CR here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        try {
            lines.push_back(parseLine(line));
        } catch (const std::invalid_argument& error) {
            // The error is rethrown as std::runtime_error with its place in the file. This also
            // keeps it out of main's std::invalid_argument handler, which would print the usage.
            throw std::runtime_error(fmt::format("{}, line {}: {}", file.string(), number, error.what()));
        }
    }
    return lines;
}

std::string withTimestamp(std::string_view datagram, double timestamp)
{
    std::size_t begin = 0;
    // Skips fourteen commas, after which begin is the first character of the timestamp field.
    for (std::size_t field = 0; field < timestampField; ++field) {
        begin = datagram.find(',', begin);
        if (begin == std::string_view::npos)
            return std::string(datagram);
        ++begin;
    }
    // If the timestamp is the last field, find returns npos, the largest value, and the minimum
    // becomes the end of the datagram.
    const std::size_t end = std::min(datagram.find(',', begin), datagram.size());
    return fmt::format("{}{:.2f}{}", datagram.substr(0, begin), timestamp, datagram.substr(end));
}

} // namespace apx::feed
