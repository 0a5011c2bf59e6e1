#include "liveries/inline_regcodes.h"

#include "core/data_folders.h"
#include "core/log.h"
#include "core/text_files.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
#include "liveries/scanned_liveries.h"
#include "traffic/aircraft.h"

#include <fmt/format.h>
#include <list>

namespace fs = std::filesystem;

namespace apx {

fs::path gf_inlineRegcodesFile() { return outputFolder / errorsFolder / "InlineRegcodes.txt"; }

void gf_checkInlineRegcodes()
{
    std::list<std::string> clashes;
    liveryIndex.regcodeTitles.reserve(scannedLiveries.size());
    for (const LiveryData& livery : scannedLiveries) {
        if (!gf_isRegcodeLength(livery.regcode))
            continue;
        const std::string_view title = gf_liveryIndexTitle(livery.title);
        if (title.empty()) {
            gf_logWarning(fmt::format("sys error: livery \"{}\" for a [{}] with regcode {} not available",
                                      livery.title, gf_airlineTypeText(livery), livery.regcode));
            continue;
        }
        const auto [entry, inserted] = liveryIndex.regcodeTitles.try_emplace(livery.regcode, title);
        if (!inserted && entry->second != title)
            clashes.push_back(fmt::format("[{}] {} \"{}\" => in use by \"{}\"", gf_airlineTypeText(livery),
                                          livery.regcode, livery.title, entry->second));
    }
    if (clashes.empty())
        return;
    fs::create_directories(gf_inlineRegcodesFile().parent_path());
    gf_writeStringListToFile(clashes, gf_inlineRegcodesFile());
    gf_logWarning(fmt::format("{} in-line regcode clashes, see \"{}\"", clashes.size(), gf_inlineRegcodesFile().string()));
}

} // namespace apx
