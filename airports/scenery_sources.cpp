/*
 * Collects add-on scenery folders from two simulator configuration files and appends them to a
 * list the caller owns. Both readers build their file's path with gf_simulatorConfigFile, log what
 * they take and how many entries they added, and add nothing when the file cannot be read. The
 * scenery.cfg reader gathers lines area by area and hands the blocks to lf_processAreaBlock, which
 * drops inactive and stock areas; the XML reader applies neither test. The stock tests are plain
 * text searches made after backslashes are turned into slashes.
 */
#include "airports/scenery_sources.h"

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/text_files.h"
#include "core/text_helpers.h"
#include "platform/system/foreign_path.h"
#include "shell/install_path_choice.h"
#include "shell/startup.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace fs = std::filesystem;

namespace apx {

namespace {

// The stock folders, written with "/": texts of both systems are compared with "\" as "/".
constexpr std::array<std::string_view, 45> stockMarkers = {
    "/Cities", "/CITIES", "/cities", "/World", "/BASE", "/0006", "/0007", "/0103", "/0106", "/0107", "/0206", "/0207",
    "/0307",   "/0407",   "/0505",   "/0506", "/0507", "/0606", "/0607", "/0706", "/0707", "/0805", "/0806", "/0807",
    "/0900",   "/0906",   "/0907",   "/1000", "/1006", "/1007", "/1100", "/1102", "/1107", "/AFRI", "/ASIA", "/AUST",
    "/EURE",   "/EURW",   "/NAMC",   "/NAME", "/NAMW", "/OCEN", "/SAME", "/Global", "/Bathymetry"};

std::string lf_withSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The search is case-sensitive and finds a form anywhere in the text, which is why callers pass
// several spellings of one word.
bool lf_containsAny(const std::string& text, std::initializer_list<std::string_view> forms)
{
    return std::any_of(forms.begin(), forms.end(),
                       [&](std::string_view form) { return text.find(form) != std::string::npos; });
}

// The lines of a configuration file; false, with the log line, when it cannot be read.
bool lf_readConfigLines(const fs::path& file, std::vector<std::string>& lines)
{
    // The file test comes first, so a missing file or a folder of that name is not opened; a
    // failed read ends in the same log line.
    if (fs::is_regular_file(file) && gf_readExtTextFileToStringVector(file, lines))
        return true;
    gf_logLine(file.string() + " not found!");
    return false;
}

void lf_processAreaBlock(const std::vector<std::string>& block, std::vector<std::string>& folders)
{
    // The active state needs a pass of its own: its line may stand after the Local line, so no
    // folder is taken before the whole block has been seen.
    bool active = false;
    for (const std::string& line : block)
        gf_testActiveTrue(active, line);
    if (!active)
        return;
    for (const std::string& line : block) {
        if (!lf_containsAny(line, {"Local", "LOCAL", "local"}) || lf_isStockSceneryLine(line))
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value = gf_trim(std::string_view(line).substr(equals + 1));
        if (value.find(":\\") == std::string::npos)
            value = (sys::foreignPath(SIM_INSTALL_PATH.getValue()) / sys::foreignPath(value)).string();
        // The marker test above sees only the line as written. This one works on the completed
        // path, so a relative value is judged with the install folder in front of it. The
        // looked-up path serves the test only; value itself is stored.
        if (lf_isInStockSceneryFolder(sys::findWithoutCase(sys::foreignPath(value)).string()))
            continue;
        gf_logLine(fmt::format("      found:{}", value));
        folders.push_back(std::move(value));
    }
}

} // namespace

fs::path gf_simulatorConfigFile(const std::string& name)
{
    const std::string text = "C:\\ProgramData\\Lockheed Martin\\Prepar3D v" + gf_getP3DVersion() + "\\" + name;
    return sys::findWithoutCase(sys::foreignPath(text));
}

bool lf_isStockSceneryLine(const std::string& text)
{
    // With Local=Scenery\0106 the text becomes Local=Scenery/0106, which contains the marker
    // /0106.
    const std::string slashed = lf_withSlashes(text);
    return std::any_of(stockMarkers.begin(), stockMarkers.end(),
                       [&](std::string_view marker) { return slashed.find(marker) != std::string::npos; });
}

bool lf_isInStockSceneryFolder(const std::string& path)
{
    const std::string needle = lf_withSlashes(g_stockAirportsPath.string());
    // An empty needle is found in any text, so without the first test an unset stock folder would
    // make every path count as stock.
    return !needle.empty() && lf_withSlashes(path).find(needle) != std::string::npos;
}

void lf_readSceneryCfg(std::vector<std::string>& folders)
{
    const fs::path file = gf_simulatorConfigFile("scenery.cfg");
    gf_logLine(fmt::format("\nReading: {} for airport add-ons ...", file.string()));
    // The list may already hold folders from another source, so the logged number is the growth
    // since this point.
    const size_t before = folders.size();
    std::vector<std::string> lines;
    if (lf_readConfigLines(file, lines)) {
        std::vector<std::string> block;
        // Stays false until the first area header, so lines ahead of it enter no block.
        bool open = false;
        for (const std::string& line : lines) {
            if (lf_containsAny(line, {"Area", "AREA", "area"})) {
                // A header closes the block before it. At the first header the block is still
                // empty and therefore not active, so nothing is added.
                lf_processAreaBlock(block, folders);
                block.clear();
                open = true;
            } else if (open && !lf_containsAny(line, {"Required", "REQUIRED", "Title", "TITLE", "Layer", "LAYER"})) {
                // Required, Title and Layer lines are kept out, so a title with the word Local in
                // it is not taken for a folder.
                block.push_back(gf_trim(line));
            }
        }
        // The last area has no header after it to close it, so it is processed here.
        lf_processAreaBlock(block, folders);
    }
    gf_logLine(fmt::format("{} scenery add-on paths found\n", folders.size() - before));
}

void lf_readSceneryAddonsXml(std::vector<std::string>& folders)
{
    const fs::path file = gf_simulatorConfigFile("scenery_add-ons.xml");
    gf_logLine(fmt::format("\nReading {} for add-on airport ...", file.string()));
    const size_t before = folders.size();
    std::vector<std::string> lines;
    if (lf_readConfigLines(file, lines)) {
        for (const std::string& line : lines)
            if (std::string path = gf_pathTagText(line); !path.empty()) {
                gf_logLine(fmt::format("found path:{}", path));
                folders.push_back(std::move(path));
            }
    }
    gf_logLine(fmt::format("{} scenery add-on paths found\n", folders.size() - before));
}

} // namespace apx
