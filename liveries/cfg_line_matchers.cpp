/*
 * Recognises configuration lines, IVAO paths and IVAO titles by moving an index over the text and
 * giving up at the first part that does not fit. The matchers share small character tests that
 * know ASCII only and do not depend on the locale. A failed match gives an empty result, or false
 * with the caller's value left untouched.
 */
#include "liveries/cfg_line_matchers.h"

#include <algorithm>

namespace apx {

namespace {

// The white space of the configuration files' patterns: blank, tab, the line breaks, vertical tab, form feed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isLineBreak(char c) { return c == '\n' || c == '\r'; }
bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

size_t skipSpaces(std::string_view text, size_t i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// Whether the text at position i begins with the word, without regard to ASCII case.
bool startsWithoutCase(std::string_view text, size_t i, std::string_view word)
{
    // The subtraction is unsigned, so callers must keep i at or below text.size(), as all those
    // below do.
    if (text.size() - i < word.size())
        return false;
    return std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

bool holdsLineBreak(std::string_view text) { return std::any_of(text.begin(), text.end(), isLineBreak); }

} // namespace

bool lf_matchKey(std::string_view key, std::string_view line, std::string& value)
{
    size_t i = skipSpaces(line, 0);
    if (!startsWithoutCase(line, i, key))
        return false;
    i = skipSpaces(line, i + key.size());
    // Only blanks may stand between key and "=", so the key "model" does not match a line starting
    // "models=".
    if (i == line.size() || line[i] != '=')
        return false;
    const size_t first = skipSpaces(line, i + 1);
    if (first == line.size())
        return false;
    size_t last = line.size();
    // The character at first is not blank, so this loop stops there at the latest and needs no
    // bounds check.
    while (isSpace(line[last - 1]))
        --last;
    const std::string_view found = line.substr(first, last - first);
    if (holdsLineBreak(found))
        return false;
    value.assign(found);
    return true;
}

std::string_view lf_matchFltsimHeader(std::string_view line)
{
    constexpr std::string_view opening = "[fltsim.";
    size_t i = skipSpaces(line, 0);
    if (!startsWithoutCase(line, i, opening))
        return {};
    i += opening.size();
    const size_t digits = i;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    // Refuses "[fltsim.]", an unclosed "[fltsim.1" and "[fltsim.1a]".
    if (i == digits || i == line.size() || line[i] != ']')
        return {};
    if (skipSpaces(line, i + 1) != line.size())
        return {};
    // The result is a view into the caller's line and lasts no longer than that text.
    return line.substr(digits, i - digits);
}

// Works backwards from the end of the path: file name, then model folder, then set folder.
// "C:\IVAO_MTL\IVAO_B738\aircraft.cfg" gives "B738", and so does the same path with slashes.
std::string lf_matchIvaoModelPath(std::string_view path)
{
    constexpr std::string_view setFolder = "\\IVAO_MTL";
    constexpr std::string_view modelPrefix = "IVAO_";
    if (holdsLineBreak(path))
        return {};
    std::string text(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    // "\aircraft.cfg", where the dot stands for any character.
    constexpr size_t fileLength = 13;
    if (text.size() < fileLength)
        return {};
    const size_t file = text.size() - fileLength;
    // Refusing file == 0 also keeps file - 1 in the search below from wrapping round.
    if (file == 0 || text[file] != '\\' || !startsWithoutCase(text, file + 1, "aircraft") || !startsWithoutCase(text, file + 10, "cfg"))
        return {};
    const size_t folder = text.rfind('\\', file - 1);
    if (folder == std::string::npos || !startsWithoutCase(text, folder + 1, modelPrefix))
        return {};
    const size_t code = folder + 1 + modelPrefix.size();
    if (code >= file || !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(code),
                                     text.begin() + static_cast<std::ptrdiff_t>(file), isWordChar))
        return {};
    // The set folder's text takes nine characters and one more must precede it, so folder has to
    // be at least 10; this also keeps the subtraction from wrapping.
    if (folder < setFolder.size() + 1 || !startsWithoutCase(text, folder - setFolder.size(), setFolder))
        return {};
    return text.substr(code, file - code);
}

// For model code "B738", the title "B738 KLM Cargo" gives "KLM", while "B738 KL" gives nothing
// because only two characters are left.
std::string lf_matchIvaoTitleAirline(std::string_view modelCode, std::string_view title)
{
    if (!startsWithoutCase(title, 0, modelCode))
        return {};
    const size_t code = skipSpaces(title, modelCode.size());
    if (title.size() - code < 3 || !std::all_of(title.begin() + static_cast<std::ptrdiff_t>(code),
                                                title.begin() + static_cast<std::ptrdiff_t>(code + 3), isWordChar))
        return {};
    if (holdsLineBreak(title.substr(code + 3)))
        return {};
    return std::string(title.substr(code, 3));
}

} // namespace apx
