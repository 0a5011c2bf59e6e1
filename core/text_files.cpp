#include "core/text_files.h"

#include "core/log.h"
#include "core/status_sink.h"
#include "core/text_file_format.h"
#include "platform/win32/utf_conversion.h"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <iterator>

namespace fs = std::filesystem;

namespace apx {

int32_t gf_detectTextEncoding(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        gf_logText(fmt::format("cannot open file {} for character encoding, err: {}", path.string(), errno));
        return encodingUnreadable;
    }
    unsigned char bytes[2] = {0, 0};
    file.read(reinterpret_cast<char*>(bytes), 2);
    if (file.gcount() < 2)
        return encodingPlain;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        return encodingUtf16Le;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        return encodingUtf16Be;
    if (bytes[0] == 0xEF && bytes[1] == 0xBB)
        return encodingUtf8Bom;
    return encodingPlain;
}

namespace {

// The file as 16-bit units in the byte order of its mark, without the mark.
bool lf_openUtf16File(const fs::path& path, std::u16string& units)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const bool bigEndian = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
                           static_cast<unsigned char>(bytes[1]) == 0xFF;
    units.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return true;
}

void lf_readUtf16Lines(std::u16string_view units, std::vector<std::string>& lines)
{
    size_t start = 0;
    while (start < units.size()) {
        auto end = units.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = units.size();
        std::string line = win32::Utf16ToUtf8(units.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
}

bool readUtf16File(const fs::path& path, std::vector<std::string>& lines)
{
    std::u16string units;
    if (!lf_openUtf16File(path, units))
        return false;
    try {
        lf_readUtf16Lines(units, lines);
    } catch (const win32::Utf8ConversionException& e) {
        gf_showStatusText(fmt::format("conversion from error from utf16 to utf8, code: {}", e.errorCode()), true);
        return false;
    } catch (const std::runtime_error& e) {
        gf_showStatusText(std::string("conversion from error from utf16 to utf8: ") + e.what(), true);
        return false;
    }
    return true;
}

bool readPlainFile(const fs::path& path, std::vector<std::string>& lines)
{
    TextFileReader reader;
    if (!reader.open(path))
        return false;
    reader.readLinesToVector(lines);
    return true;
}

} // namespace

bool gf_readEncodedTextFile(int32_t kind, const fs::path& path, std::vector<std::string>& lines)
{
    switch (kind) {
    case encodingUtf16Le:
    case encodingUtf16Be:
        return readUtf16File(path, lines);
    case encodingUtf8Bom: {
        const size_t first = lines.size();
        if (!readPlainFile(path, lines))
            return false;
        if (lines.size() > first)
            lines[first].erase(0, std::min<size_t>(3, lines[first].size()));
        return true;
    }
    default:
        return readPlainFile(path, lines);
    }
}

bool gf_readExtTextFileToStringVector(const fs::path& path, std::vector<std::string>& lines)
{
    try {
        const int32_t kind = gf_detectTextEncoding(path);
        if (kind == encodingUnreadable)
            return false;
        return gf_readEncodedTextFile(kind, path, lines);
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
    return lines.empty() ? nullptr : &lines;
}

namespace {
template <typename Lines>
bool writeLines(const Lines& lines, const fs::path& path)
{
    std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open())
        return false;
    for (const auto& line : lines)
        file << line << lineEnd;
    file.flush();
    return true;
}
} // namespace

bool gf_writeStringToFile(const std::string& text, const fs::path& path, bool newline)
{
    std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open())
        return false;
    file << text;
    if (newline)
        file << lineEnd;
    file.flush();
    return true;
}

bool gf_writeStringVectorToFile(const std::vector<std::string>& lines, const fs::path& path) { return writeLines(lines, path); }
bool gf_writeStringListToFile(const std::list<std::string>& lines, const fs::path& path) { return writeLines(lines, path); }

} // namespace apx
