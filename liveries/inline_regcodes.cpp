/*
 * Fills the index's table of registration codes from the scanned liveries and reports the codes
 * that different titles declare. The titles are looked up first, then the taking step fills the
 * table and collects its findings, and the report step logs them and writes the clash file. Titles
 * and scanned liveries are matched by position, so the scanned list must not change between lookup
 * and taking.
 */
#include "liveries/inline_regcodes.h"

#include "core/data_folders.h"
#include "core/log.h"
#include "core/text_files.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
#include "liveries/scanned_liveries.h"
#include "traffic/aircraft.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

fs::path gf_inlineRegcodesFile() { return outputFolder / errorsFolder / "InlineRegcodes.txt"; }

void gf_checkInlineRegcodes()
{
    std::vector<std::string_view> titles;
    titles.reserve(scannedLiveries.size());
    // A livery whose code has another length still adds an empty entry, which keeps the positions
    // in step.
    for (const LiveryData& livery : scannedLiveries)
        titles.push_back(gf_isRegcodeLength(livery.regcode) ? gf_liveryIndexTitle(livery.title) : std::string_view());
    gf_reportInlineRegcodes(gf_takeInlineRegcodes(titles));
}

InlineRegcodeFindings gf_takeInlineRegcodes(const std::vector<std::string_view>& titles)
{
    InlineRegcodeFindings findings;
    liveryIndex.regcodeTitles.reserve(scannedLiveries.size());
    auto title = titles.begin();
    for (const LiveryData& livery : scannedLiveries) {
        // Advancing before either skip keeps the title with its livery; a titles list shorter than
        // the scanned one would be read past its end.
        const std::string_view stored = *title++;
        if (!gf_isRegcodeLength(livery.regcode))
            continue;
        if (stored.empty()) {
            findings.warnings.push_back(fmt::format("sys error: livery \"{}\" for a [{}] with regcode {} not available",
                                                    livery.title, gf_airlineTypeText(livery), livery.regcode));
            continue;
        }
        // An existing entry is left alone: if titles A and B declare one code in that order, A
        // stays and B is a clash, while A declaring it twice is none.
        const auto [entry, inserted] = liveryIndex.regcodeTitles.try_emplace(livery.regcode, stored);
        if (!inserted && entry->second != stored)
            findings.clashes.push_back(fmt::format("[{}] {} \"{}\" => in use by \"{}\"", gf_airlineTypeText(livery),
                                                   livery.regcode, livery.title, entry->second));
    }
    return findings;
}

void gf_reportInlineRegcodes(const InlineRegcodeFindings& findings)
{
    for (const std::string& warning : findings.warnings)
        gf_logWarning(warning);
    if (findings.clashes.empty())
        return;
    fs::create_directories(gf_inlineRegcodesFile().parent_path());
    gf_writeStringListToFile(findings.clashes, gf_inlineRegcodesFile());
    gf_logWarning(fmt::format("{} in-line regcode clashes, see \"{}\"", findings.clashes.size(),
                              gf_inlineRegcodesFile().string()));
}

} // namespace apx
