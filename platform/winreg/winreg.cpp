/*
 * Loads the values of one key from a text store and answers lookups from memory. Open reads the
 * file line by line: bracketed lines decide whether the key exists and whether the lines below
 * belong to it, and those lines are parsed into values_. GetStringValue searches that list without
 * going back to the file, so a later change to the store shows only after another Open. Both
 * report failure through RegException with a code for the cause.
 */
#include "platform/winreg/winreg.h"

#include "platform/system/windows_folders.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace winreg {

namespace {

// Folds A to Z whatever the locale; other bytes stay as they are, so letters beyond ASCII must
// match exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal takes its length from a and would run past a
    // shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string_view withoutTrailingBackslashes(std::string_view key)
{
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return key;
}

// The section names the key itself, or a key below it (which implies the key).
bool sectionHoldsKey(std::string_view section, std::string_view key)
{
    section = withoutTrailingBackslashes(section);
    key = withoutTrailingBackslashes(key);
    if (key.empty())
        return true;
    if (section.size() < key.size() || !equalNoCase(section.substr(0, key.size()), key))
        return false;
    // With the key SOFTWARE\Maker, the section SOFTWARE\Maker\Product passes because position 14
    // holds a backslash, while SOFTWARE\MakerTwo fails there. Testing for equal size first keeps
    // the index inside the section.
    return section.size() == key.size() || section[key.size()] == '\\';
}

bool isSameKey(std::string_view section, std::string_view key)
{
    return equalNoCase(withoutTrailingBackslashes(section), withoutTrailingBackslashes(key));
}

// A quoted text at the start of rest, with \\ and \" unescaped; rest moves past it.
std::optional<std::string> takeQuoted(std::string_view& rest)
{
    if (rest.empty() || rest.front() != '"')
        return std::nullopt;
    std::string text;
    for (size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return text;
        }
        // Steps over the first character of an escaped pair, so \" does not end the text; a
        // backslash before another character is kept.
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"'))
            ++i;
        text += rest[i];
    }
    return std::nullopt;
}

bool onlyBlanks(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

struct ParsedValue {
    std::string name;
    bool isString = false;
    std::string text;
};

// "Name"=... or @=... (the default value); nothing for a line that is no value.
std::optional<ParsedValue> parseValueLine(std::string_view line)
{
    ParsedValue value;
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);
    } else {
        auto name = takeQuoted(line);
        if (!name)
            return std::nullopt;
        value.name = std::move(*name);
    }
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    line.remove_prefix(1);
    // Text after the closing quote, or a form such as str(2): before the opening one, leaves
    // isString false. The value is still returned, so a lookup reports a wrong type and not a
    // missing value.
    if (auto text = takeQuoted(line); text && onlyBlanks(line)) {
        value.isString = true;
        value.text = std::move(*text);
    }
    return value;
}

std::string_view trimmedLine(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

const char* rootName(RootKey root)
{
    switch (root) {
    case RootKey::HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

} // namespace

RegException::RegException(const std::string& message, int32_t errorCode)
    : std::runtime_error(message)
    , errorCode_(errorCode)
{
}

fs::path storePath(RootKey root) { return apx::sys::roamingAppDataFolder() / "winreg" / (std::string(rootName(root)) + ".reg"); }

RegKey::RegKey(RootKey root, const std::string& subKey, Access access) { Open(root, subKey, access); }

void RegKey::Open(RootKey root, const std::string& subKey, Access /*access*/)
{
    Close();
    const fs::path path = storePath(root);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw RegException("RegOpenKeyExW failed.", ERROR_FILE_NOT_FOUND);
    std::ifstream store(path, std::ios::binary);
    if (!store.is_open())
        throw RegException("RegOpenKeyExW failed.", ERROR_ACCESS_DENIED);

    bool found = false;
    bool inKey = false;
    std::vector<Value> values;
    std::string raw;
    for (bool first = true; std::getline(store, raw); first = false) {
        std::string_view line = raw;
        // A byte order mark left in place would hide the bracket of a section on the first line.
        if (first && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        line = trimmedLine(line);
        if (line.starts_with('[') && line.ends_with(']')) {
            const std::string_view section = line.substr(1, line.size() - 2);
            // Once set, found stays set, while inKey is decided anew at each section. Values of
            // subkeys are thus left out, and repeated sections of the same key add to one list.
            found = found || sectionHoldsKey(section, subKey);
            inKey = isSameKey(section, subKey);
        } else if (inKey) {
            if (auto value = parseValueLine(line))
                values.push_back({std::move(value->name), value->isString, std::move(value->text)});
        }
    }
    if (!found)
        throw RegException("RegOpenKeyExW failed.", ERROR_FILE_NOT_FOUND);
    // Stored only after success: a throw above leaves the key closed and empty, whatever was open
    // before.
    values_ = std::move(values);
    open_ = true;
}

void RegKey::Close()
{
    open_ = false;
    values_.clear();
}

// An empty valueName reads the default value, since an @ line is stored with an empty name.
std::string RegKey::GetStringValue(const std::string& valueName) const
{
    if (!open_)
        throw RegException("RegGetValueW failed.", ERROR_INVALID_HANDLE);
    // A value given twice holds its last text, as an import of the file would leave it.
    const auto value = std::find_if(values_.rbegin(), values_.rend(), [&](const Value& v) { return equalNoCase(v.name, valueName); });
    if (value == values_.rend())
        throw RegException("RegGetValueW failed.", ERROR_FILE_NOT_FOUND);
    if (!value->isString)
        throw RegException("RegGetValueW failed.", ERROR_UNSUPPORTED_TYPE);
    return value->text;
}

} // namespace winreg
