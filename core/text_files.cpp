/*
 * Reads text files as lines and writes lines back as whole files. The gf_ readers load all bytes
 * at once, judge the encoding by the first two, convert UTF-16 to UTF-8 and pass 8-bit text
 * through unchanged; TextFileReader instead streams line by line and does not look for an encoding
 * mark. Both drop the CR before an LF. The writers build the complete text in memory first and
 * hand it to gf_replaceFile in one piece.
 */
#include "core/text_files.h"

#include "core/file_replace.h"
#include "core/log.h"
#include "core/status_sink.h"
#include "core/text_file_format.h"
#include "platform/win32/utf_conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace apx {

namespace {

int32_t lf_encodingOfBytes(std::string_view bytes)
{
    // A file with fewer than two bytes, an empty one included, cannot hold a mark and counts as
    // plain.
    if (bytes.size() < 2)
        return encodingPlain;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (first == 0xFF && second == 0xFE)
        return encodingUtf16Le;
    if (first == 0xFE && second == 0xFF)
        return encodingUtf16Be;
    if (first == 0xEF && second == 0xBB)
        return encodingUtf8Bom;
    return encodingPlain;
}

bool lf_isUtf16(int32_t encoding) { return encoding == encodingUtf16Le || encoding == encodingUtf16Be; }

// The whole file in one read: configuration files are read by the thousand.
std::optional<std::string> lf_fileBytes(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        gf_logText(fmt::format("cannot open file {} for character encoding, err: {}", path.string(), errno));
        return std::nullopt;
    }
    struct stat status {};
    std::string bytes;
    // The reported size is only a starting guess; if it is missing or zero, the loop below makes
    // its own room, and the reads decide the real length.
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        bytes.resize(static_cast<size_t>(status.st_size));
    size_t filled = 0;
    for (;;) {
        // There must be free room before each read, because a request for zero bytes returns 0 and
        // would look like the end of the file. A 100-byte file is filled by the first read, grows
        // to 4096, and ends when the second read returns 0.
        if (filled == bytes.size())
            bytes.resize(std::max<size_t>(4096, bytes.size() * 2));
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        // A signal may interrupt a read before any data arrives; that is no end of file, so the
        // read is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    // Cuts off the unused room, which would otherwise appear as zero characters at the end of the
    // text.
    bytes.resize(filled);
    return bytes;
}

// Lines end at LF; a CR before it is no part of the line; an empty rest after the last LF is no line.
template <typename Char, typename OnLine>
void lf_forEachLine(std::basic_string_view<Char> text, OnLine onLine)
{
    // "a\r\n\nb" gives "a", an empty line and "b". Without a final LF, end is the text's size, so
    // start passes it and the loop stops.
    size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(Char('\n'), start);
        if (end == std::basic_string_view<Char>::npos)
            end = text.size();
        std::basic_string_view<Char> line = text.substr(start, end - start);
        if (!line.empty() && line.back() == Char('\r'))
            line.remove_suffix(1);
        onLine(line);
        start = end + 1;
    }
}

// The text as 16-bit units in the byte order of its mark, without the mark.
std::u16string lf_utf16Units(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Starting at 2 skips the mark, and an odd byte at the end is ignored. The bytes FF FE 41 00
    // give the single unit 0x0041.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return units;
}

bool lf_readUtf16Lines(std::string_view bytes, bool bigEndian, std::vector<std::string>& lines)
{
    // The text is split as 16-bit units, not as bytes, because a byte 0x0A can be one half of an
    // unrelated character.
    const std::u16string units = lf_utf16Units(bytes, bigEndian);
    try {
        lf_forEachLine(std::u16string_view(units),
                       [&lines](std::u16string_view line) { lines.push_back(win32::Utf16ToUtf8(line)); });
    } catch (const win32::Utf8ConversionException& e) {
        gf_showStatusText(fmt::format("conversion from error from utf16 to utf8, code: {}", e.errorCode()), true);
        // Lines converted before the failing one stay in the vector, so a false result can come
        // with part of the file.
        return false;
    } catch (const std::runtime_error& e) {
        gf_showStatusText(std::string("conversion from error from utf16 to utf8: ") + e.what(), true);
        return false;
    }
    return true;
}

// The lines of a file in one of the 8-bit encodings; the mark of UTF-8 is no part of the first.
template <typename Lines>
void lf_readPlainLines(std::string_view bytes, int32_t encoding, Lines& lines)
{
    // The caller's container may already hold lines, so the mark must be removed from the first
    // line added here, not from the container's first.
    const size_t first = lines.size();
    lf_forEachLine(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
    if (encoding == encodingUtf8Bom && lines.size() > first) {
        auto& line = lines[first];
        // The limit matters when the line is shorter than three bytes, since substr raises an
        // exception for a start beyond the end. A file holding just the three-byte mark gives one
        // empty line.
        line = line.substr(std::min<size_t>(3, line.size()));
    }
}

bool lf_readLinesOfBytes(std::string_view bytes, std::vector<std::string>& lines)
{
    const int32_t encoding = lf_encodingOfBytes(bytes);
    if (lf_isUtf16(encoding))
        return lf_readUtf16Lines(bytes, encoding == encodingUtf16Be, lines);
    lf_readPlainLines(bytes, encoding, lines);
    return true;
}

} // namespace

int32_t gf_detectTextEncoding(const fs::path& path)
{
    const std::optional<std::string> bytes = lf_fileBytes(path);
    return bytes ? lf_encodingOfBytes(*bytes) : encodingUnreadable;
}

TextFileRead gf_readTextFileLines(const fs::path& path, std::vector<std::string>& lines)
{
    const std::optional<std::string> bytes = lf_fileBytes(path);
    if (!bytes)
        return TextFileRead::unopened;
    // Reserves one entry for every 24 bytes, so 2,400 bytes make room for 101 more lines; a poor
    // estimate costs memory or a reallocation, not correctness. New lines go behind those already
    // present.
    lines.reserve(lines.size() + bytes->size() / 24 + 1);
    return lf_readLinesOfBytes(*bytes, lines) ? TextFileRead::read : TextFileRead::unconverted;
}

TextFileRead gf_readTextFileLines(const fs::path& path, TextLines& lines)
{
    // Cleared before the file is opened, so that a failure leaves no lines of an earlier file
    // behind.
    lines.text_.clear();
    lines.lines_.clear();
    std::optional<std::string> bytes = lf_fileBytes(path);
    if (!bytes)
        return TextFileRead::unopened;
    const int32_t encoding = lf_encodingOfBytes(*bytes);
    if (lf_isUtf16(encoding)) {
        // Rare: the converted lines are joined into the text, and the views made once it is whole.
        std::vector<std::string> converted;
        const bool whole = lf_readUtf16Lines(*bytes, encoding == encodingUtf16Be, converted);
        for (const std::string& line : converted)
            lines.text_ += line;
        // The joined text has no separators; the lengths alone mark the lines. "ab" and "c" become
        // "abc", with views at offset 0, length 2, and offset 2, length 1.
        size_t start = 0;
        for (const std::string& line : converted) {
            lines.lines_.push_back(std::string_view(lines.text_).substr(start, line.size()));
            start += line.size();
        }
        return whole ? TextFileRead::read : TextFileRead::unconverted;
    }
    // The bytes must reach text_ before they are split, because the views point into that string;
    // a short string's characters can change address when it is moved.
    lines.text_ = std::move(*bytes);
    lines.lines_.reserve(lines.text_.size() / 24 + 1);
    lf_readPlainLines(lines.text_, encoding, lines.lines_);
    return TextFileRead::read;
}

bool gf_readExtTextFileToStringVector(const fs::path& path, std::vector<std::string>& lines)
{
    // False covers an unopened file, a failed conversion and an exception alike, so the caller
    // cannot tell them apart, and lines may have been added already.
    try {
        return gf_readTextFileLines(path, lines) == TextFileRead::read;
    } catch (const std::exception& e) {
        gf_logText(fmt::format("gf_readExtTextFileToStringVector {}", e.what()));
        return false;
    }
}

TextFileReader::~TextFileReader() { close(); }

bool TextFileReader::open(const fs::path& path)
{
    stream_.open(path, std::ios::in | std::ios::binary);
    const bool opened = stream_.is_open();
    // A failed open leaves the fail bit set; clearing it keeps the error from carrying over to a
    // later use of the stream.
    stream_.clear();
    return opened;
}

void TextFileReader::close()
{
    if (stream_.is_open())
        stream_.close();
}

bool TextFileReader::nextLine(std::string& line)
{
    // A last line without LF is still delivered; the call fails once no characters are left.
    if (!std::getline(stream_, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

template <typename Lines>
void TextFileReader::readAll(Lines& lines)
{
    for (std::string line; nextLine(line);)
        lines.push_back(line);
    // Reading to the end sets the stream's end and fail bits, which would make later operations on
    // it fail.
    stream_.clear();
}

void TextFileReader::readLinesToList(std::list<std::string>& lines) { readAll(lines); }
void TextFileReader::readLinesToVector(std::vector<std::string>& lines) { readAll(lines); }

std::vector<std::string>* TextFileLines::readLines(size_t n)
{
    TextFileReader reader;
    if (!reader.open(path))
        return nullptr;
    lines.reserve(n);
    reader.readLinesToVector(lines);
    reader.close();
    // Null stands both for a file that cannot be opened and for one without lines. Otherwise the
    // pointer refers to this object's own list and is valid no longer than the object.
    return lines.empty() ? nullptr : &lines;
}

namespace {

// A file that cannot be replaced whole keeps what it held.
bool saveText(std::string_view text, const fs::path& path)
{
    if (gf_replaceFile(text, path))
        return true;
    gf_logWarning(fmt::format("could not save to \"{}\"", path.string()));
    return false;
}

template <typename Lines>
bool writeLines(const Lines& lines, const fs::path& path)
{
    // The last line gets a line end too: "a" and "b" become "a\r\nb\r\n", which reads back as the
    // same two lines. No lines at all give an empty text.
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += lineEnd;
    }
    return saveText(text, path);
}

} // namespace

bool gf_writeStringToFile(const std::string& text, const fs::path& path, bool newline)
{
    return newline ? saveText(text + std::string(lineEnd), path) : saveText(text, path);
}

bool gf_writeStringVectorToFile(const std::vector<std::string>& lines, const fs::path& path) { return writeLines(lines, path); }
bool gf_writeStringListToFile(const std::list<std::string>& lines, const fs::path& path) { return writeLines(lines, path); }

} // namespace apx
