/*
 * Walks a directory tree and collects the title values of aircraft configuration files, in the
 * order the walk meets them and with duplicates kept. Matching files are read line by line with a
 * flag for the current section, and lines under an [fltsim.N] header go to the title parser.
 * Failures give fewer titles instead of an error report: an unreadable file is skipped, and an
 * error in stepping ends the walk with what was found so far.
 */
#include "tools/simulator/title_scan.h"

#include "core/text_files.h"
#include "core/text_helpers.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace apx::standin {

namespace {

std::string lf_lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool lf_isAircraftConfig(const fs::path& file)
{
    std::string name = lf_lower(file.filename().string());
    return name == "aircraft.cfg" || name == "sim.cfg";
}

bool lf_isFltsimSection(const std::string& line)
{
    std::string text = lf_lower(gf_trim(line));
    // The prefix test comes first, so back() is not reached with an empty text.
    return text.rfind("[fltsim.", 0) == 0 && text.back() == ']';
}

void lf_scanFile(const fs::path& file, std::vector<std::string>& titles)
{
    std::vector<std::string> lines;
    if (!gf_readExtTextFileToStringVector(file, lines))
        return;
    bool inFltsim = false;
    for (const auto& line : lines) {
        std::string text = gf_trim(line);
        if (!text.empty() && text.front() == '[') {
            // Each header sets the flag afresh, so a title under a later [general] header is
            // ignored.
            inFltsim = lf_isFltsimSection(text);
            continue;
        }
        if (!inFltsim)
            continue;
        std::string title = gf_titleOfLine(text);
        if (!title.empty())
            titles.push_back(title);
    }
}

} // namespace

std::string gf_titleOfLine(const std::string& line)
{
    auto eq = line.find('=');
    if (eq == std::string::npos || lf_lower(gf_trim(line.substr(0, eq))) != "title")
        return {};
    std::string value = line.substr(eq + 1);
    // The trailing comment goes before the quotes are examined: "A320" // old ends in a quote only
    // once it is cut, and gives A320.
    if (auto comment = value.find("//"); comment != std::string::npos)
        value.erase(comment);
    value = gf_trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = gf_trim(value.substr(1, value.size() - 2));
    return value;
}

std::vector<std::string> gf_scanTitles(const fs::path& tree)
{
    std::vector<std::string> titles;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(tree, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // A failed type check skips just this entry, because increment() sets ec anew before the
        // loop tests it.
        if (it->is_regular_file(ec) && lf_isAircraftConfig(it->path()))
            lf_scanFile(it->path(), titles);
    }
    return titles;
}

} // namespace apx::standin
