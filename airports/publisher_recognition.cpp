/*
 * Names a scenery publisher by searching a file path for known names, and reads the number out of
 * a publisher's airport entry. ORBX is tested before the database groups, and among those the
 * first group with a hit decides, so their order matters. Each name is tried literally and then as
 * a case-blind pattern from a cache guarded by a mutex.
 */
#include "airports/publisher_recognition.h"

#include "airports/addon_airport_scan.h"
#include "core/dbase.h"
#include "core/log.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <regex>

namespace apx {

namespace {

// Patterns are built once per name: the recognition runs under the tasks' shared link lock.
std::mutex patternMutex;
// Entries are never erased, and map nodes stay put on insertion, so references handed out by
// lf_pattern remain valid after its lock is released.
std::map<std::string, std::optional<std::regex>> patternCache;

const std::optional<std::regex>& lf_pattern(const std::string& name)
{
    const std::lock_guard lock(patternMutex);
    auto found = patternCache.find(name);
    if (found == patternCache.end()) {
        std::optional<std::regex> pattern;
        try {
            pattern.emplace(".*" + name + ".*", std::regex::ECMAScript | std::regex::icase);
        } catch (const std::regex_error&) {
        }
        // A name that is no valid pattern is stored as an empty optional, so its compilation is
        // not tried again.
        found = patternCache.emplace(name, std::move(pattern)).first;
    }
    return found->second;
}

bool lf_nameMatches(const std::string& path, const std::string& name)
{
    // An empty name would give every path to its publisher.
    if (name.empty())
        return false;
    // The literal search also finds names that fail as patterns, such as one with an unclosed
    // bracket.
    return path.find(name) != std::string::npos || gf_containsPatternNoCase(path, name);
}

} // namespace

bool gf_containsPatternNoCase(const std::string& text, const std::string& name)
{
    try {
        const std::optional<std::regex>& pattern = lf_pattern(name);
        return pattern && std::regex_match(text, *pattern);
    } catch (const std::exception&) {
        return false;
    }
}

std::string gf_publisherFromFileName(const std::string& path)
{
    if (path.find("ORBX") != std::string::npos || gf_containsPatternNoCase(path, "ORBX")) {
        gf_addScanMessage(fmt::format("from filename => publisher  {}", "ORBX"));
        return "ORBX";
    }
    for (const std::vector<std::string>& names : dbase.dbPublisherGroups)
        for (const std::string& name : names)
            if (lf_nameMatches(path, name))
                return names.front();
    return "unknown";
}

bool lf_matchThirdPartyEntry(const std::string& publisher, const std::string& code, int32_t& count,
                             const std::string& entry)
{
    if (entry.compare(0, code.size(), code) != 0 || entry.size() < code.size())
        return false;
    // "EGLL 12" gives 12: reading starts at index 4, and the clamp keeps shorter entries within
    // their text.
    const char* first = entry.data() + std::min<size_t>(4, entry.size());
    const char* last = entry.data() + entry.size();
    while (first != last && (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r' || *first == '\f' ||
                             *first == '\v'))
        ++first;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand. The
    // plus goes only when a digit follows, so "+-3" stays invalid.
    if (first != last && *first == '+' && last - first > 1 && std::isdigit(static_cast<unsigned char>(first[1])))
        ++first;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc{}) {
        count = value;
        return true;
    }
    const char* reason = error == std::errc::result_out_of_range ? "stoi argument out of range" : "invalid stoi argument";
    gf_logWarning(fmt::format("{} {} {} {}", publisher, code, entry, reason));
    // The code did match, so the entry counts as found even though its number is unusable.
    return true;
}

} // namespace apx
