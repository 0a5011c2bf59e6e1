/*
 * Turns the lines of one section into livery records, one for each airline code that passes the
 * checks. A code goes through the private fix, then the suffix cut, then the lookup of known
 * airlines; an unknown one is reported and skipped. The finished records claim their shared title
 * together at the end. The public entry wraps this with logging of exceptions, and the report of
 * an invalid code also serves the IVAO reader.
 */
#include "liveries/fltsim_section.h"

#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "liveries/code_fixes.h"
#include "liveries/scan_reports.h"
#include "liveries/section_keys.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

namespace {

// A code listed as private or government stands for "PVT"; the change is reported.
void applyPrivateFix(std::string& code, const fs::path& cfgPath)
{
    if (pvtFixCodes.count(code) == 0 && govFixCodes.count(code) == 0)
        return;
    // The line is built before the assignment below because it quotes the code as it was written.
    gf_addCodeFixLine(fmt::format("Fix: {} found in {} changed into {}", code, cfgPath.string(), "PVT"));
    code = "PVT";
}

// A four-letter code ending in X or C is the airline's three-letter code.
void dropCodeSuffix(std::string& code)
{
    // BAWX and BAWC both become BAW, while a code of another length, such as a PVT just set, stays
    // as it is.
    if (code.size() == 4 && (code.back() == 'X' || code.back() == 'C'))
        code.pop_back();
}

std::list<LiveryData> liveriesOfSection(int32_t folderNumber, std::vector<std::string>& lines, const std::string& modelCode,
                                        const fs::path& cfgPath, const fs::path& folder)
{
    SectionKeys keys;
    if (!lf_readUsableSection(SectionKind::fltsim, lines, folder, keys))
        return {};
    const std::string& header = lines.front();
    if (keys.airlineCodes.empty()) {
        gf_addIncompleteSectionLine(fmt::format("{} {} empty {}", folder.string(), header, "atc_parking_codes="));
        return {};
    }
    auto codes = gf_commaListToList(keys.airlineCodes);
    // unique drops only equal neighbours, so the sort has to come first.
    codes.sort();
    codes.unique();
    const bool cargo = keys.parkingTypes.find("CARGO") != std::string::npos;
    std::list<LiveryData> liveries;
    for (auto& code : codes) {
        applyPrivateFix(code, cfgPath);
        dropCodeSuffix(code);
        if (!gf_isKnownAirline(code)) {
            lf_addInvalidAirlineCode(code, cfgPath, header);
            continue;
        }
        if (code == "ZZZ")
            keys.registration.clear();
        // The title test is off here: with it, the section's second code would be refused by the
        // title its first had just claimed.
        liveries.emplace_back(folderNumber, code, modelCode, cargo, keys.title, keys.registration, false);
    }
    // A title another section holds refuses every record of this one, each with its line.
    const size_t refusals = liveries.size();
    // The count is taken before this call because the list is moved from in it.
    return gf_claimTitle(std::move(liveries),
                         fmt::format("{} {} title \"{}\" already exists", folder.string(), header, keys.title),
                         refusals);
}

} // namespace

void lf_addInvalidAirlineCode(const std::string& code, const fs::path& cfgPath, const std::string& header)
{
    invalidAirlineCodeLines.add(fmt::format("{:12} in {} ", code, cfgPath.string()) + header);
}

std::list<LiveryData> lf_procesFltSimSection(int32_t folderNumber, std::vector<std::string>& lines,
                                             const std::string& modelCode, const fs::path& cfgPath, const fs::path& folder)
{
    try {
        return liveriesOfSection(folderNumber, lines, modelCode, cfgPath, folder);
    } catch (const std::exception& e) {
        gf_logText(fmt::format("exception in lf_procesFltSimSection: {}, file: {}", e.what(), cfgPath.string()));
        throw;
    }
}

} // namespace apx
