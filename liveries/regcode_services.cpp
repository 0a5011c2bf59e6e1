/*
 * Fills liveryIndex.regcodeTitles from the AIG data and then the user's files, and writes the
 * result lines of both to one file. The order matters: a code stored later replaces the earlier
 * title, so the user's files win. gf_storeRegcode holds that rule and keeps the counts that
 * gf_regcodeCountsTail puts into words.
 */
#include "liveries/regcode_services.h"

#include "core/data_folders.h"
#include "core/download.h"
#include "core/log.h"
#include "core/text_files.h"
#include "core/text_helpers.h"
#include "liveries/aig_regcodes.h"
#include "liveries/livery_index.h"
#include "liveries/user_regcodes.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

fs::path gf_aigRegcodesFile() { return input / "temp.xml"; }
fs::path gf_myRegcodesFolder() { return input / "my_regcodes"; }
fs::path gf_offlineRegcodesFile() { return outputFolder / infoFolder / "OfflineRegcodes.txt"; }

std::vector<std::string> offlineRegcodeLines;

// Accepts 1 to 12 characters.
bool gf_isRegcodeLength(std::string_view code) { return !code.empty() && code.size() <= maxRegcodeLength; }

const char* gf_pluralS(int64_t count) { return count == 1 ? "" : "s"; }

std::string_view gf_storeRegcode(const std::string& code, std::string_view title, bool special,
                                 RegcodeCounts& counts)
{
    std::string_view previous;
    const auto [entry, inserted] = liveryIndex.regcodeTitles.try_emplace(code, title);
    // A code stored with title A and then with B returns A and counts as replaced; storing B once
    // more returns an empty view and counts as added.
    if (!inserted && entry->second != title) {
        previous = entry->second;
        entry->second = title;
        ++counts.replaced;
    } else {
        ++counts.added;
    }
    if (special) {
        liveryIndex.specialTitles.insert(title);
        // Counts codes, not titles: two codes of one special title raise it by 2.
        ++counts.special;
    }
    return previous;
}

std::string gf_regcodeCountsTail(const RegcodeCounts& counts)
{
    std::string tail;
    if (counts.replaced >= 1)
        tail += fmt::format(", {} regcode{} replaced", counts.replaced, counts.replaced >= 2 ? "s" : "");
    if (counts.special >= 1)
        tail += fmt::format(", {} regcode{} defined as special", counts.special, counts.special >= 2 ? "s" : "");
    return tail;
}

void gf_loadRegcodes()
{
    offlineRegcodeLines.clear();
    // A failed download costs only a warning, and the user's files are still read. After a
    // successful one the unpacked file is removed once read; the scan's don't-use step downloads
    // to the same path.
    if (gf_downloadAigRegcodes(gf_aigRegcodesFile())) {
        gf_readAigRegcodes(gf_aigRegcodesFile());
        if (fs::exists(gf_aigRegcodesFile()))
            fs::remove(gf_aigRegcodesFile());
    } else {
        gf_logWarning("reading AIG-regcodes failed?");
    }
    if (gf_countFilesInFolder(gf_myRegcodesFolder()) > 0)
        gf_readMyRegcodeFiles();
    // Removed before the check for lines, so that a load without any leaves no file from an
    // earlier run.
    if (fs::exists(gf_offlineRegcodesFile()))
        fs::remove(gf_offlineRegcodesFile());
    if (offlineRegcodeLines.empty())
        return;
    gf_writeStringVectorToFile(offlineRegcodeLines, gf_offlineRegcodesFile());
    gf_logText(fmt::format("Offline regcode files processed, results can be found in \"{}\"",
                           gf_offlineRegcodesFile().string()));
    if (!liveryIndex.specialTitles.empty())
        gf_logText(fmt::format("{} special liveries", liveryIndex.specialTitles.size()));
}

} // namespace apx
