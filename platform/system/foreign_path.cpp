/*
 * Turns Windows path texts into paths of this system and finds existing names whatever their ASCII
 * case. foreignPath only rewrites text, while findWithoutCase walks the parts and asks the file
 * system about each. FolderEntries gives the same answers from one sorted listing, and returns
 * nullopt wherever the listing can't decide. Both look-ups share windowsName and equalsWithoutCase
 * and prefer the lowest name in byte order, so a change to one must be made in the other.
 */
#include "platform/system/foreign_path.h"

#include "platform/system/folder_listing.h"
#include "platform/system/windows_folders.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace apx::sys {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsWithoutCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// Empty parts are dropped, so leading and doubled slashes vanish: "/a//b" gives a and b.
std::vector<std::string> splitAtSlashes(std::string_view text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The parts hold no slash, so each /= appends; a part with a leading slash would replace the base.
fs::path joined(fs::path base, const std::vector<std::string>& parts, size_t from)
{
    for (size_t i = from; i < parts.size(); ++i)
        base /= parts[i];
    return base;
}

// The drive-letter path "X:<rest>" with the Windows folders put where this system keeps them.
fs::path drivePath(char letter, std::string_view rest)
{
    const auto parts = splitAtSlashes(rest);
    const auto partIs = [&](size_t i, std::string_view name) { return i < parts.size() && equalsWithoutCase(parts[i], name); };
    const auto usable = [](const fs::path& folder) { return !folder.empty(); };
    if (partIs(0, "ProgramData") && usable(programDataFolder()))
        return joined(programDataFolder(), parts, 1);
    // The user name in parts[1] is not compared, so any user's folder maps to the current one:
    // "C:\Users\me\Documents\a.txt" has parts Users, me, Documents, a.txt and becomes
    // documentsFolder()/a.txt.
    if (partIs(0, "Users") && parts.size() >= 3) {
        if (partIs(2, "AppData") && partIs(3, "Roaming") && usable(roamingAppDataFolder()))
            return joined(roamingAppDataFolder(), parts, 4);
        if (partIs(2, "Documents") && usable(documentsFolder()))
            return joined(documentsFolder(), parts, 3);
    }
    // Also reached when a Windows folder has no counterpart here: "D:\Sim\a.cfg" becomes
    // d/Sim/a.cfg below drivesFolder().
    return joined(drivesFolder() / std::string(1, asciiLower(letter)), parts, 0);
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows ignores dots and blanks at the end of a name ("model." is the folder model).
std::string windowsName(const std::string& part)
{
    if (part == "." || part == "..")
        return part;
    const auto last = part.find_last_not_of(". ");
    // A name of nothing but dots and blanks, such as "...", is kept, since trimming would leave an
    // empty part.
    return last == std::string::npos ? part : part.substr(0, last + 1);
}

// The first entry of the folder, in byte order, whose name equals the name without regard to case.
std::string entryWithoutCase(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    std::string best;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsWithoutCase(entry, name) && (best.empty() || entry < best))
            best = std::move(entry);
    }
    return best;
}

// Names that findWithoutCase takes as one part of the folder, as it is written.
bool isSinglePart(std::string_view name)
{
    // The view's length of 2 is given so that the zero byte is searched for as well.
    return !name.empty() && name != "." && name != ".." && name.size() <= NAME_MAX &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace

fs::path foreignPath(std::string_view text)
{
    std::string slashed(text);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // A lone "/" survives as the root, while "C:\" shrinks to "C:" and becomes the drive's own
    // folder.
    while (slashed.size() > 1 && slashed.back() == '/')
        slashed.pop_back();
    if (slashed.size() >= 2 && slashed[1] == ':' && isDriveLetter(slashed[0]))
        return drivePath(slashed[0], std::string_view(slashed).substr(2));
    return fs::path(slashed);
}

fs::path findWithoutCase(const fs::path& folder, const fs::path& relative)
{
    fs::path result = folder;
    bool lost = false;
    for (const auto& part : relative) {
        const std::string written = part.string();
        // Once a part is missing nothing below it can exist, so the remaining parts are appended
        // without further look-ups.
        if (lost || written.empty() || written == "." || written == "..") {
            result /= part;
            continue;
        }
        const std::string name = windowsName(written);
        std::error_code ec;
        // The exact name is tried first, which spares a folder scan and lets it win over entries
        // that differ only in case.
        if (fs::exists(result / name, ec)) {
            result /= name;
            continue;
        }
        const std::string found = entryWithoutCase(result, name);
        lost = found.empty();
        // A missing part keeps its written form, trailing dots included, not the trimmed one.
        result /= lost ? written : found;
    }
    return result;
}

fs::path findWithoutCase(const fs::path& path) { return findWithoutCase(path.root_path(), path.relative_path()); }

} // namespace apx::sys

namespace apx::sys {

FolderEntries::FolderEntries(const fs::path& folder) : folder_(folder)
{
    try {
        entries_ = listFolder(folder);
    } catch (const fs::filesystem_error&) {
        return; // not listed: every answer comes from the file system
    }
    sortEntries();
}

FolderEntries::FolderEntries(const fs::path& folder, std::vector<Entry> entries)
    : folder_(folder), entries_(std::move(entries))
{
    sortEntries();
}

void FolderEntries::sortEntries()
{
    // typeOf's binary search and typeWithoutCase's first match both depend on this order.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    listed_ = true;
}

std::optional<fs::file_type> FolderEntries::typeOfEntry(const Entry* entry) const
{
    if (!entry)
        return fs::file_type::not_found;
    // The listing knows the entry but not what a status would say, for example behind a link.
    if (entry->type == fs::file_type::unknown)
        return std::nullopt;
    return entry->type;
}

std::optional<fs::file_type> FolderEntries::typeOf(std::string_view name) const
{
    // Names that aren't one plain part, and paths of excessive length, are left for the file
    // system to judge.
    if (!listed_ || !isSinglePart(name) || folder_.native().size() + name.size() >= PATH_MAX)
        return std::nullopt;
    const auto place = std::lower_bound(entries_.begin(), entries_.end(), name,
                                        [](const Entry& entry, std::string_view key) { return entry.name < key; });
    return typeOfEntry(place != entries_.end() && place->name == name ? &*place : nullptr);
}

std::optional<fs::file_type> FolderEntries::typeWithoutCase(std::string_view name) const
{
    // Checked first because a name the listing can't judge as written must stay undecided, even if
    // its trimmed form could be found.
    const auto exact = typeOf(name);
    if (!exact)
        return std::nullopt;
    const std::string windows = windowsName(std::string(name));
    // An undecided trimmed entry also ends the search: it is present, so a match in other case
    // must not replace it.
    if (const auto trimmed = typeOf(windows); !trimmed || *trimmed != fs::file_type::not_found)
        return trimmed;
    // The entries are in byte order: the first that matches is the one findWithoutCase takes.
    const auto match = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return equalsWithoutCase(entry.name, windows); });
    // Without a match the name as written counts, as in findWithoutCase: an entry really called
    // "model." is still found.
    return match != entries_.end() ? typeOfEntry(&*match) : exact;
}

} // namespace apx::sys
