// Reading text files of other programs in any of four encodings, and writing our own.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

// Results of the encoding test.
enum TextEncoding : int32_t {
    encodingPlain = 0,
    encodingUtf16Le = 1,
    encodingUtf16Be = 2,
    encodingUtf8Bom = 3,
    encodingUnreadable = 5,
};

int32_t gf_detectTextEncoding(const std::filesystem::path& path);

enum class TextFileRead { read, unopened, unconverted };
// Reads the file once and appends its lines as UTF-8, in the encoding its first bytes show.
// A file that does not open is logged as the encoding test logs it; a UTF-16 text that cannot
// be converted is reported on the status line and keeps the lines before the fault.
TextFileRead gf_readTextFileLines(const std::filesystem::path& path, std::vector<std::string>& lines);

// A file's lines as views into the UTF-8 text that it holds, so that only the lines a reader
// keeps are copied. Neither copied nor moved: that could move the text the views show.
class TextLines {
public:
    TextLines() = default;
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    const std::vector<std::string_view>& lines() const { return lines_; }

private:
    friend TextFileRead gf_readTextFileLines(const std::filesystem::path& path, TextLines& lines);
    std::string text_;
    std::vector<std::string_view> lines_;
};
// As above, the lines as views; the lines read before replace those the object held.
TextFileRead gf_readTextFileLines(const std::filesystem::path& path, TextLines& lines);
// As above; false unless read, also when reading throws (logged).
bool gf_readExtTextFileToStringVector(const std::filesystem::path& path, std::vector<std::string>& lines);

// A plain text file read line by line; LF and CR LF both end a line.
class TextFileReader {
public:
    virtual ~TextFileReader();
    bool open(const std::filesystem::path& path);
    void close();
    void readLinesToList(std::list<std::string>& lines);
    void readLinesToVector(std::vector<std::string>& lines);

private:
    bool nextLine(std::string& line);
    template <typename Lines>
    void readAll(Lines& lines);
    std::ifstream stream_;
};

struct TextFileLines {
    std::filesystem::path path;
    std::vector<std::string> lines;

    // The lines, or null when the file did not open or holds none.
    std::vector<std::string>* readLines(size_t n);
};

// Our own files: the bytes as they are, CR LF line ends, no byte-order mark. Each replaces the
// file whole (gf_replaceFile); one that fails logs a warning and leaves the old file as it was.
bool gf_writeStringToFile(const std::string& text, const std::filesystem::path& path, bool newline);
bool gf_writeStringVectorToFile(const std::vector<std::string>& lines, const std::filesystem::path& path);
bool gf_writeStringListToFile(const std::list<std::string>& lines, const std::filesystem::path& path);

} // namespace apx
