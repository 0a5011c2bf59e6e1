/*
 * Turns the lines of one section into a SectionKeys and decides whether the section can give
 * liveries. lf_readUsableSection leads the way: it drops trailing lines, lets takeLine sort the
 * rest into their keys, looks for the folders and the file that the keys name, and checks the
 * title last. The first failure ends the work. Names are looked up in a listing held by a
 * FolderListingScope open on this thread for the same folder, and in the file system when there is
 * none or it cannot tell.
 */
#include "liveries/section_keys.h"

#include "core/log.h"
#include "core/text_helpers.h"
#include "liveries/cfg_line_matchers.h"
#include "liveries/dont_use_titles.h"
#include "liveries/scan_reports.h"
#include "platform/system/foreign_path.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

namespace {

// Compared with the string's size, so a character stored in several bytes counts more than once.
constexpr size_t maxRegcodeLength = 12;

// Changes only a to z, whatever the locale, so bytes of other characters stay as they are.
void upperCaseAscii(std::string& text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

// Whether every item can be a registration; the first that cannot is logged.
bool regcodeItemsUsable(SectionKind kind, const std::vector<std::string>& items, const std::string& text,
                        const std::string& title)
{
    for (const auto& item : items) {
        if (item.empty()) {
            gf_logText(kind == SectionKind::fltsim ? fmt::format("empty regcode in {} {}", title, text)
                                                   : fmt::format(" empty regcode in: {}", text));
            return false;
        }
        if (item.size() > maxRegcodeLength) {
            gf_logText(kind == SectionKind::fltsim
                           ? fmt::format("regcode: {}, has more than 12 chars or contains UTF16 chars in \"{}\"?", item, title)
                           : fmt::format("regcode: {}, has more than 12 chars in title: {}", item.size(), title));
            return false;
        }
        if (item.find('*') != std::string::npos) {
            gf_logWarning(fmt::format("{} {} wild cards no longer supported, atc_id skipped ", title, item));
            return false;
        }
    }
    return true;
}

// The registration of an atc_id value: one usable code, else empty.
std::string cleanRegistration(SectionKind kind, const std::string& value, const std::string& title)
{
    // For fltsim a semicolon ends the value: "N123AB;old" becomes "N123AB". For ivao the whole
    // text is kept and checked.
    const std::string text = kind == SectionKind::fltsim ? value.substr(0, value.find(';')) : value;
    const auto items = gf_commaListToVector(text);
    if (items.empty()) {
        gf_logText(fmt::format("invalid atc_id={} ==> in: {}", text, title));
        return {};
    }
    // The items are checked before they are counted, so a bad one is logged even in a longer list.
    // "N1,N2" passes the check but still gives an empty registration, because it names two.
    if (!regcodeItemsUsable(kind, items, text, title) || items.size() != 1)
        return {};
    return items.front();
}

// Only reports the repetition; the caller refuses the section by returning false.
void refuseTwice(const fs::path& folder, const std::string& header, std::string_view key)
{
    gf_addIncompleteSectionLine(fmt::format("{} {} has more than one {} key", folder.string(), header, key));
}

// A key that must occur once: true when the line was taken, with refused set on a repetition.
bool takeSingleKey(std::string_view key, const std::string& line, std::string& held, bool& repeated)
{
    // A non-empty held value is the sole sign that the key was met, so a key whose value came out
    // empty can occur again without refusing the section.
    if (!held.empty()) {
        repeated = line.find(key) != std::string::npos;
        return repeated;
    }
    return lf_matchKey(key, line, held);
}

// model=, sim= and texture=: the first line of each wins, later ones are ignored.
void takeFolderKey(const std::string& line, SectionKeys& keys)
{
    // Unlike a second title or atc_parking_types, a second line of these three keys does not
    // refuse the section.
    if (keys.model.empty() && lf_matchKey(keyModel, line, keys.model))
        return;
    if (keys.sim.empty() && lf_matchKey(keySim, line, keys.sim))
        return;
    if (keys.texture.empty())
        lf_matchKey(keyTexture, line, keys.texture);
}

// Handles one line; false when it repeats a key and so refuses the section.
bool takeLine(SectionKind kind, const std::string& line, const fs::path& folder, const std::string& header,
              SectionKeys& keys)
{
    std::string value;
    if (lf_matchKey(keyTitle, line, value)) {
        if (!keys.title.empty()) {
            refuseTwice(folder, header, keyTitle);
            return false;
        }
        keys.title = std::move(value);
        return true;
    }
    bool repeated = false;
    // For ivao the test is skipped: the line goes on to the later keys and airlineCodes stays
    // empty.
    if (kind == SectionKind::fltsim && takeSingleKey(keyAtcParkingCodes, line, keys.airlineCodes, repeated)) {
        if (repeated) {
            refuseTwice(folder, header, keyAtcParkingCodes);
            return false;
        }
        gf_removeBlanksAroundCommas(keys.airlineCodes);
        return true;
    }
    if (takeSingleKey(keyAtcParkingTypes, line, keys.parkingTypes, repeated)) {
        if (repeated) {
            refuseTwice(folder, header, keyAtcParkingTypes);
            return false;
        }
        gf_removeBlanksAroundCommas(keys.parkingTypes);
        upperCaseAscii(keys.parkingTypes);
        return true;
    }
    if (!keys.registration.empty()) {
        if (line.find("atc_id=") != std::string::npos) {
            gf_addIncompleteSectionLine(fmt::format("{}, {}, has more than one atc_id key", folder.string(), header));
            return false;
        }
    } else if (lf_matchKey(keyAtcId, line, value)) {
        // The title serves only the log texts here and is still empty when atc_id stands before
        // title. A value that is turned down leaves the registration empty, so a later atc_id line
        // is read afresh and not taken as a repetition.
        keys.registration = cleanRegistration(kind, value, keys.title);
        return true;
    }
    takeFolderKey(line, keys);
    return true;
}

// The innermost open scope of this thread, from which previous_ leads outwards. A scope opened on
// one thread is not seen by another, so the chain needs no lock.
thread_local FolderListingScope* currentListing = nullptr;

// The kind of what the section names, from the folder's listing when one answers.
std::optional<fs::file_type> listedTypeOf(const fs::path& folder, const std::string& name)
{
    // A backslash or a drive letter makes a path of another place.
    if (name.find('\\') != std::string::npos || (name.size() >= 2 && name[1] == ':'))
        return std::nullopt;
    const sys::FolderEntries* entries = FolderListingScope::entriesOf(folder);
    if (!entries)
        return std::nullopt;
    // An exact match wins over one that differs in case. No value at all means that the listing
    // cannot tell, and typeOfNamed then asks the file system.
    const auto exact = entries->typeOf(name);
    if (!exact || *exact != fs::file_type::not_found)
        return exact;
    return entries->typeWithoutCase(name);
}

// The kind of what the section names, found as Windows would find it. A failure other
// than "not found" (access denied, a name too long) raises filesystem_error.
fs::file_type typeOfNamed(const fs::path& folder, const std::string& name)
{
    if (const auto listed = listedTypeOf(folder, name))
        return *listed;
    if (name.find('\\') == std::string::npos) {
        std::error_code ec;
        const auto status = fs::status(folder / name, ec);
        // A name that does not exist sets ec as well, so it goes on to the search without case
        // below, as do other failures.
        if (!ec)
            return status.type();
    }
    return fs::status(sys::findWithoutCase(folder, sys::foreignPath(name))).type();
}

// A plain file of that name does not count, so the part is then reported as missing.
bool isDirectory(const fs::path& folder, const std::string& name)
{
    return typeOfNamed(folder, name) == fs::file_type::directory;
}

bool isRegularFile(const fs::path& folder, const std::string& name)
{
    return typeOfNamed(folder, name) == fs::file_type::regular;
}

} // namespace

// Only notes the folder; the listing is taken by the first entriesOf that needs it.
FolderListingScope::FolderListingScope(fs::path folder) : folder_(std::move(folder)), previous_(currentListing)
{
    currentListing = this;
}

// The folder is copied out before the entries are moved from. This holds because folder_ is
// declared before entries_, and members are initialised in the order of declaration.
FolderListingScope::FolderListingScope(sys::FolderEntries entries)
    : folder_(entries.folder()), entries_(std::move(entries)), previous_(currentListing)
{
    currentListing = this;
}

// Scopes must end in the reverse order of their opening and on the thread that opened them, or the
// chain would point to a scope that is gone.
FolderListingScope::~FolderListingScope() { currentListing = previous_; }

// Walks from the innermost scope outwards. A listing already taken for the folder is used even
// when it belongs to an outer scope; only when there is none does the innermost matching scope
// take one. The pointer stays good only while the scope that holds the listing lives.
const sys::FolderEntries* FolderListingScope::entriesOf(const fs::path& folder)
{
    FolderListingScope* innermost = nullptr;
    for (FolderListingScope* scope = currentListing; scope; scope = scope->previous_) {
        // Compares the path text, so another spelling of the same folder, such as "a/./b" for
        // "a/b", does not match.
        if (scope->folder_.native() != folder.native())
            continue;
        if (scope->entries_)
            return &*scope->entries_;
        if (!innermost)
            innermost = scope;
    }
    if (!innermost)
        return nullptr;
    // Taken once and kept, so files added to the folder later are not seen while the scope lives.
    innermost->entries_.emplace(innermost->folder_);
    return &*innermost->entries_;
}

void lf_dropTrailingLines(std::vector<std::string>& lines)
{
    while (!lines.empty() && (lines.back().empty() || lines.back().starts_with("//")))
        lines.pop_back();
}

bool lf_readSectionKeys(SectionKind kind, const std::vector<std::string>& lines, const fs::path& folder, SectionKeys& keys)
{
    // Needs at least one line. The header also passes through takeLine with the others.
    const std::string& header = lines.front();
    for (const auto& line : lines)
        if (!takeLine(kind, line, folder, header, keys))
            return false;
    return true;
}

// The kinds differ in whether the texture folder or the .air file is tested first, which decides
// the one reported when both are missing. Keys that were not found still make names to look for:
// "model.", "texture." and ".air".
std::optional<fs::path> lf_firstMissingPart(SectionKind kind, const fs::path& folder, const SectionKeys& keys)
{
    const std::string modelName = "model." + keys.model;
    const std::string textureName = "texture." + keys.texture;
    const std::string airName = keys.sim + ".air";
    if (!isDirectory(folder, modelName))
        return folder / modelName;
    if (kind == SectionKind::fltsim) {
        if (!isDirectory(folder, textureName))
            return folder / textureName;
        if (!isRegularFile(folder, airName))
            return folder / airName;
    } else {
        if (!isRegularFile(folder, airName))
            return folder / airName;
        if (!isDirectory(folder, textureName))
            return folder / textureName;
    }
    return std::nullopt;
}

bool lf_readUsableSection(SectionKind kind, std::vector<std::string>& lines, const fs::path& folder, SectionKeys& keys)
{
    lf_dropTrailingLines(lines);
    // Nothing is left of a section made up of empty and comment lines; the front() below relies on
    // this test.
    if (lines.empty())
        return false;
    const std::string& header = lines.front();
    if (!lf_readSectionKeys(kind, lines, folder, keys))
        return false;
    // Comes before the title test, so a section that lacks both is reported for the missing part
    // alone.
    if (const auto missing = lf_firstMissingPart(kind, folder, keys)) {
        gf_addIncompleteSectionLine(fmt::format("{} {} does not exist", missing->string(), header));
        return false;
    }
    if (keys.title.empty()) {
        gf_addIncompleteSectionLine(fmt::format("{} {} misses title", folder.string(), header));
        return false;
    }
    // A don't-use title turns the section down without a report line.
    return !gf_isDontUseTitle(keys.title);
}

} // namespace apx
