/*
 * Turns the user's text files into registration codes for known liveries. gf_readMyRegcodeFiles
 * takes the sorted file list, reads each file into lines and passes them one by one to
 * gf_storeRegcode, with one set of counts per file. Rejected lines, replaced codes and a summary
 * go to offlineRegcodeLines in reading order.
 */
#include "liveries/user_regcodes.h"

#include "core/log.h"
#include "core/text_files.h"
#include "core/text_helpers.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

namespace {

// As a Windows folder lists its files: by name without regard to case; the exact bytes settle ties.
bool lf_beforeInListing(const fs::path& a, const fs::path& b)
{
    const std::string nameA = a.filename().string();
    const std::string nameB = b.filename().string();
    const std::string upperA = gf_upperAscii(nameA);
    const std::string upperB = gf_upperAscii(nameB);
    // "b.txt" sorts after "A.txt" because B follows A; "a.txt" and "A.txt" tie in upper case, and
    // the byte order then puts "A.txt" first.
    return upperA != upperB ? upperA < upperB : nameA < nameB;
}

void lf_readRegcodeLine(const fs::path& file, const std::string& line, RegcodeCounts& counts)
{
    const std::vector<std::string> items = gf_semicolonListToVector(line);
    if (items.size() >= 4) {
        offlineRegcodeLines.push_back(fmt::format("===> {} wrong format: {}", file.string(), line));
        gf_logWarning(fmt::format("{} wrong format: {}", file.string(), line));
        return;
    }
    // A lone title, or a third item other than "#", is passed over without a report.
    if (items.size() < 2 || (items.size() == 3 && items[2] != "#"))
        return;
    const std::string_view title = gf_liveryIndexTitle(items[0]);
    if (title.empty())
        return;
    const std::vector<std::string> codes = gf_commaListToVector(items[1]);
    // The codes are counted before their lengths are checked: "T;AAAA,BBBB" is not special even
    // when one of the two is then rejected, while "T;AAAA" is.
    const bool special = items.size() == 3 || codes.size() == 1;
    for (const std::string& code : codes) {
        if (!gf_isRegcodeLength(code)) {
            offlineRegcodeLines.push_back(fmt::format("===> wrong regcode length \"{}\" in {}", code, file.string()));
            // Only this code is dropped; the rest of the line still counts.
            continue;
        }
        const std::string_view previous = gf_storeRegcode(code, title, special, counts);
        if (!previous.empty())
            offlineRegcodeLines.push_back(
                fmt::format("   regcode {} for \"{}\", instead of the same for \"{}\"", code, title, previous));
    }
}

void lf_readRegcodeFile(const fs::path& file)
{
    const std::vector<std::string> lines = gf_readMyRegcodeLines(file);
    if (lines.empty())
        return;
    // Fresh for each file, so the summary below gives this file's numbers alone.
    RegcodeCounts counts;
    for (const std::string& line : lines)
        if (!line.empty())
            lf_readRegcodeLine(file, line, counts);
    offlineRegcodeLines.push_back(fmt::format("{}: {} new regcode{} added", file.string(), counts.added,
                                              gf_pluralS(counts.added)) +
                                  gf_regcodeCountsTail(counts));
}

} // namespace

std::vector<fs::path> gf_myRegcodeFiles()
{
    std::vector<fs::path> files;
    // A missing folder means no files; the directory iterator would throw on it.
    if (!fs::exists(gf_myRegcodesFolder()))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(gf_myRegcodesFolder()))
        if (entry.is_regular_file() && gf_equalsUpperCase(".TXT", entry.path().extension().string()))
            files.push_back(entry.path());
    // The iterator's order is unspecified; sorting makes the reading order the same on each run.
    std::sort(files.begin(), files.end(), lf_beforeInListing);
    return files;
}

std::vector<std::string> gf_readMyRegcodeLines(const fs::path& file)
{
    std::vector<std::string> lines;
    // Whatever a failed read left behind is dropped, so the caller sees an empty file.
    if (!gf_readExtTextFileToStringVector(file, lines))
        lines.clear();
    return lines;
}

void gf_readMyRegcodeFiles()
{
    offlineRegcodeLines.push_back("Processing files in " + gf_myRegcodesFolder().string());
    for (const fs::path& file : gf_myRegcodeFiles()) {
        // The try lies inside the loop, so a file that throws is reported and the next one is
        // still read.
        try {
            lf_readRegcodeFile(file);
        } catch (const std::exception& e) {
            offlineRegcodeLines.push_back(
                fmt::format("===>  Error in reading regcode file {}, what: {}", file.string(), e.what()));
        }
    }
}

} // namespace apx
