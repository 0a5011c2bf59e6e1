/*
 * Reads one configuration file of an IVAO model set into livery records. The folder name gives the
 * model code, which holds for the whole file, so a file without an accepted one is given up before
 * it is opened. The text is then split into sections, and each section takes its airline from its
 * title, is checked against the known airlines and claims that title. A section that fails any of
 * these steps gives an empty record, which the file's loop leaves out.
 */
#include "liveries/ivao_reader.h"

#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/task_limiter.h"
#include "core/text_files.h"
#include "liveries/aircraft_cfg_reader.h"
#include "liveries/cfg_line_matchers.h"
#include "liveries/fltsim_section.h"
#include "liveries/scan_reports.h"
#include "liveries/section_keys.h"

#include <fmt/format.h>
#include <string_view>

namespace fs = std::filesystem;

namespace apx {

namespace {

// The type code that an IVAO folder name stands for.
std::string typeOfFolderCode(std::string code)
{
    struct Suffix {
        std::string_view folderCode;
        size_t dropped;
    };
    // The number is how many characters are cut from the end: B744F less 1 is B744, T154B2 less 2
    // is T154, GLID_SH less 3 and GLID_A13 less 4 are both GLID.
    static constexpr Suffix suffixes[] = {{"B744F", 1},    {"T154M", 1},    {"T154B2", 2},   {"GLID_SH", 3},
                                          {"GLID_A13", 4}, {"GLID_A25", 4}, {"GLID_KA6", 4}, {"GLID_KA8", 4},
                                          {"GLID_L13", 4}};
    // Only a lower-case w counts, so B738w becomes B738; the result is returned without a look at
    // the table.
    if (code.ends_with('w')) {
        code.pop_back();
        return code;
    }
    for (const auto& suffix : suffixes)
        if (code == suffix.folderCode) {
            code.resize(code.size() - suffix.dropped);
            break;
        }
    return code;
}

std::list<LiveryData> liveriesOfIvaoFile(int32_t folderNumber, const fs::path& path)
{
    const std::string modelCode = lf_ivaoModelCode(path);
    if (modelCode.empty())
        return {};
    const fs::path folder = lf_folderOfFile(path);
    TextLines text;
    const TextFileRead read = gf_readTextFileLines(path, text);
    // Only a file that could not be opened is warned of here; other failed reads end below without
    // a line from this function.
    if (read == TextFileRead::unopened)
        gf_logWarning(fmt::format("no character set found for {}", path.string()));
    // The section numbers are checked only after a successful read, as the test stops at its first
    // true part.
    if (read != TextFileRead::read || !lf_checkFltsimNumbers(text.lines(), path))
        return {};
    // A named object, so that the listing stays in place until all sections have been read.
    const FolderListingScope listing(folder);
    std::list<LiveryData> liveries;
    lf_splitSections(SectionKind::ivao, text.lines(), [&](std::vector<std::string>& section) {
        LiveryData livery = lf_procesIvaoSection(folderNumber, section, modelCode, path, folder);
        if (!livery.airline.empty())
            liveries.push_back(std::move(livery));
    });
    return liveries;
}

} // namespace

std::string lf_ivaoModelCode(const fs::path& path)
{
    const std::string folderCode = lf_matchIvaoModelPath(path.string());
    if (folderCode.empty()) {
        lf_addInvalidModelCode("  ", path);
        return {};
    }
    return lf_acceptModelCode(typeOfFolderCode(folderCode), path);
}

LiveryData lf_procesIvaoSection(int32_t folderNumber, std::vector<std::string>& lines, const std::string& modelCode,
                                const fs::path& cfgPath, const fs::path& folder)
{
    SectionKeys keys;
    if (!lf_readUsableSection(SectionKind::ivao, lines, folder, keys))
        return {};
    // The header is taken after the section is read, since that call may change the lines.
    const std::string& header = lines.front();
    const std::string airline = lf_matchIvaoTitleAirline(modelCode, keys.title);
    if (airline.empty()) {
        gf_addIncompleteSectionLine(fmt::format("{} {} misses airlinecode in title", folder.string(), header));
        return {};
    }
    if (!gf_isKnownAirline(airline)) {
        lf_addInvalidAirlineCode(airline, cfgPath, header);
        return {};
    }
    if (airline == "ZZZ")
        keys.registration.clear();
    // Cargo liveries of model sets are cargo as in every other aircraft.cfg.
    const bool cargo = keys.parkingTypes.find("CARGO") != std::string::npos;
    // One record is offered, so the list comes back with that record or empty when the title is
    // refused.
    std::list<LiveryData> claimed =
        gf_claimTitle({LiveryData(folderNumber, airline, modelCode, cargo, keys.title, keys.registration, false)},
                      fmt::format("{} {} title already exists: {}", folder.string(), header, keys.title), 1);
    return claimed.empty() ? LiveryData() : std::move(claimed.front());
}

std::list<LiveryData> lf_searchIvaoLiveriesinFile(int32_t folderNumber, const fs::path& path)
{
    // Declared before the reading starts, so it is destroyed after it, also when an exception
    // leaves the function. The slot itself is counted by the caller.
    const ActiveTaskEnd slot;
    return liveriesOfIvaoFile(folderNumber, path);
}

} // namespace apx
