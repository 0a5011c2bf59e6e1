/*
 * Turns one configuration file into a sorted list of livery records. The lines are read, the
 * [fltsim.N] numbers checked and the model code found or corrected; after that the lines are cut
 * into sections, and each section is parsed with that one model code. A file that fails an earlier
 * step gives an empty list, with numbering and model code faults going to the log or the shared
 * reports. An exception is logged and passed on to the caller.
 */
#include "liveries/aircraft_cfg_reader.h"

#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/task_limiter.h"
#include "core/text_files.h"
#include "liveries/cfg_line_matchers.h"
#include "liveries/code_fixes.h"
#include "liveries/fltsim_section.h"
#include "liveries/scan_reports.h"
#include "liveries/section_keys.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

namespace {

// Stands for the number of a header that has none. After sorting it cannot fit the run 0, 1, 2,
// ... of a file with fewer than 10000 other headers, so the numbering check refuses the file.
constexpr int32_t numberOfMalformedHeader = 10000;

// Where a section ends: at any other "[" line near the start of a line, or, in IVAO
// model sets, at any line holding "[".
bool endsSection(SectionKind kind, std::string_view line)
{
    const auto bracket = line.find('[');
    // Positions count from 0: a "[" after five blanks still ends a section, one after six does
    // not, except in IVAO sets.
    return bracket != std::string::npos && (kind == SectionKind::ivao || bracket <= 5);
}

void reportNumberingFault(const fs::path& path, int32_t number)
{
    const std::string fault = number == numberOfMalformedHeader
                                  ? std::string("a [fltsim.] section without a number")
                                  : fmt::format("non-consecutive [fltsim.x] numbers at .x={}", number);
    gf_addInvalidCfgFileLine(path.string() + " contains " + fault);
}

std::list<LiveryData> liveriesOfFile(int32_t folderNumber, const fs::path& path)
{
    const fs::path folder = lf_folderOfFile(path);
    TextLines text;
    if (gf_readTextFileLines(path, text) != TextFileRead::read)
        return {};
    const std::vector<std::string_view>& lines = text.lines();
    if (!lf_checkFltsimNumbers(lines, path))
        return {};
    const std::string modelCode = lf_modelCodeOfFile(path, lines);
    if (modelCode.empty())
        return {};
    const FolderListingScope listing(folder);
    std::list<LiveryData> liveries;
    lf_splitSections(SectionKind::fltsim, lines, [&](std::vector<std::string>& section) {
        auto found = lf_procesFltSimSection(folderNumber, section, modelCode, path, folder);
        // A code fix can put a section's records out of order; the merge needs them sorted.
        found.sort();
        // merge moves the nodes over without copying, and among equal records those of earlier
        // sections stay first.
        liveries.merge(found);
    });
    return liveries;
}

} // namespace

fs::path lf_folderOfFile(const fs::path& path) { return path.parent_path(); }

std::string lf_fltsimNumberText(std::string_view line)
{
    // Most lines hold no "[": one search passes them over.
    if (line.starts_with("//") || line.find('[') == std::string_view::npos)
        return {};
    if (const auto digits = lf_matchFltsimHeader(line); !digits.empty())
        return std::string(digits);
    // The opening may stand anywhere in the line here, so "[fltsim.3" and "[fltsim.2] text" both
    // give 10000 rather than passing for ordinary lines.
    if (line.find("[fltsim.") != std::string::npos || line.find("[FLTSIM.") != std::string::npos)
        return std::to_string(numberOfMalformedHeader);
    return {};
}

bool lf_checkFltsimNumbers(const std::vector<std::string_view>& lines, const fs::path& path)
{
    std::vector<int32_t> numbers;
    for (const auto& line : lines) {
        const std::string text = lf_fltsimNumberText(line);
        if (text.empty())
            continue;
        int32_t number = 0;
        // The text holds digits only, so a failure means a number too large for int32_t; the whole
        // file is then refused.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size()) {
            gf_logWarning(fmt::format("fltsim num {} incorrect", line));
            return false;
        }
        numbers.push_back(number);
    }
    if (numbers.empty()) {
        // A file without headers is noted but not refused: the caller goes on to the model code,
        // and lf_splitSections then finds no section to hand over.
        noFltsimSectionLines.add(path.string());
        return true;
    }
    // Sections may stand in any order in the file. Numbers 0, 2, 1 pass; 0, 2 is reported at 2; 0,
    // 1, 1 is reported at the second 1, where 2 was expected.
    std::sort(numbers.begin(), numbers.end());
    int32_t expected = 0;
    for (const int32_t number : numbers) {
        if (number != expected) {
            reportNumberingFault(path, number);
            return false;
        }
        ++expected;
    }
    return true;
}

// Takes the first atc_model= line that has a value, whichever section it stands in.
std::string lf_modelCodeOfFile(const fs::path& path, const std::vector<std::string_view>& lines)
{
    std::string code;
    const auto line =
        std::find_if(lines.begin(), lines.end(), [&](std::string_view text) { return lf_matchKey(keyAtcModel, text, code); });
    if (line == lines.end()) {
        gf_addInvalidCfgFileLine("Line atc_model= is missing in [General] section of " + path.string());
        return {};
    }
    return lf_acceptModelCode(code, path);
}

std::string lf_acceptModelCode(const std::string& code, const fs::path& path)
{
    // Known codes return before the fixes are consulted, so a fix whose wrong code is itself a
    // known type has no effect here.
    if (gf_isKnownType(code))
        return code;
    if (const auto fix = modelFixes.find(code); fix != modelFixes.end()) {
        gf_addCodeFixLine(fmt::format("Fix: {} found in {} changed into {}", code, path.string(), fix->second));
        return fix->second;
    }
    lf_addInvalidModelCode(code, path);
    return {};
}

void lf_addInvalidModelCode(const std::string& code, const fs::path& path)
{
    invalidModelCodeLines.add(fmt::format("{:16} in {}", code, path.string()));
}

// Holds one open section at a time. For [fltsim.0], title=A, [General], x=1, [fltsim.1], finish
// gets the first two lines, then the last one alone; x=1 is dropped because no section is open.
// The vector is cleared and reused after each call, so finish may change it but must not keep a
// reference to it.
void lf_splitSections(SectionKind kind, const std::vector<std::string_view>& lines,
                      const std::function<void(std::vector<std::string>&)>& finish)
{
    bool inSection = false;
    std::vector<std::string> section;
    section.reserve(48);
    const auto keep = [&](std::string_view line) { section.emplace_back(line); };
    const auto finishSection = [&] {
        finish(section);
        section.clear();
    };
    for (const std::string_view line : lines) {
        // This test has to come before endsSection, which would also accept most headers because
        // of their "[" and would then drop the header line.
        if (!lf_fltsimNumberText(line).empty()) {
            inSection = true;
            if (!section.empty())
                finishSection();
            keep(line);
        } else if (!line.empty() && endsSection(kind, line)) {
            if (inSection)
                finishSection();
            inSection = false;
        } else if (inSection) {
            keep(line);
        }
    }
    if (inSection)
        finishSection();
}

std::list<LiveryData> lf_searchLiveriesinFile(int32_t folderNumber, const fs::path& path)
{
    // Declared outside the try block, so it is destroyed only after a failure has been logged.
    const ActiveTaskEnd slot;
    try {
        return liveriesOfFile(folderNumber, path);
    } catch (const std::exception& e) {
        gf_logText(fmt::format("exception in lf_searchLiveriesinFile {}: {}", path.string(), e.what()));
        throw;
    }
}

} // namespace apx
