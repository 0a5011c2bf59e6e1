/*
 * Turns the simulator's add-on registrations into folders, appended to the caller's list. Both cfg
 * readers load a file's lines and pass them to readBlocks, which cuts them into blocks and hands
 * the lines of each active block to a callback. For add-ons.cfg the callback gathers package
 * folders, whose add-on.xml files then name the folders to append; for simobjects.cfg it appends
 * folders directly. A file that cannot be read adds nothing, and duplicates are kept.
 */
#include "liveries/addon_packages.h"

#include "airports/active_line.h"
#include "core/data_folders.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/text_files.h"
#include "core/text_helpers.h"
#include "platform/system/foreign_path.h"
#include "shell/install_path_choice.h"

#include <array>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <string_view>

namespace fs = std::filesystem;

namespace apx {

namespace {

bool holds(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// The search is case-sensitive, so callers list each spelling they accept.
template <typename... Texts>
bool holdsAnyOf(std::string_view line, Texts... texts)
{
    return (holds(line, texts) || ...);
}

// The stock categories of the simulator, never scanned.
constexpr std::array<std::string_view, 10> stockCategories = {
    "Airplanes", "Avatars", "Rotorcraft", "GroundVehicles", "Boats", "Animals", "Misc", "Submersible", "Weapons",
    "Countermeasures"};

// A block of a registration file and how its lines are taken.
struct BlockRules {
    std::function<bool(std::string_view)> isHeader; // a "[...]" line that opens a wanted block
    // Lines matched here are dropped before the block is evaluated, so they reach neither the
    // active test nor useLine.
    std::function<bool(std::string_view)> isSkipped;
    std::function<void(const std::string&)> useLine;
};

// Goes through the block twice because the line that makes it active may stand below its path
// line. A block starts inactive, so an empty one does nothing.
void evaluateBlock(const std::vector<std::string>& block, const BlockRules& rules)
{
    bool active = false;
    for (const auto& line : block)
        gf_testActiveTrue(active, line);
    if (active)
        for (const auto& line : block)
            rules.useLine(line);
}

// Blocks start at their "[...]" header lines; a folder name inside a line never starts one,
// and other blocks ([DiscoveryPath.N]) are passed over whole.
void readBlocks(const std::vector<std::string>& lines, const BlockRules& rules)
{
    bool inBlock = false;
    std::vector<std::string> block;
    for (const auto& line : lines) {
        // A header closes the block before it, so that block is evaluated first. Trimming lets an
        // indented header count.
        if (gf_trim(line).starts_with('[')) {
            evaluateBlock(block, rules);
            block.clear();
            inBlock = rules.isHeader(line);
        } else if (inBlock && !rules.isSkipped(line)) {
            block.push_back(line);
        }
    }
    // No header follows the last block, so it is evaluated here.
    evaluateBlock(block, rules);
}

// With the version text 5 this gives "Prepar3D v5".
std::string p3dFolderName() { return "Prepar3D v" + gf_getP3DVersion(); }

fs::path addOnsCfgPath()
{
    return sys::findWithoutCase(gf_appDataFolder() / "Lockheed Martin" / p3dFolderName() / "add-ons.cfg");
}

fs::path simObjectsCfgPath()
{
    return sys::findWithoutCase(sys::foreignPath("C:\\ProgramData\\Lockheed Martin\\" + p3dFolderName() + "\\simobjects.cfg"));
}

// The lines of a registration file; false (and logged) when it cannot be read.
bool readRegistrationFile(const fs::path& path, std::vector<std::string>& lines)
{
    gf_logText(fmt::format("\nReading {} for AI add-on packages...", path.string()));
    if (fs::exists(path) && gf_readExtTextFileToStringVector(path, lines))
        return true;
    gf_logText(path.string() + " not found!");
    return false;
}

// A component path as the simulator takes it: relative to the package's folder.
std::string componentFolder(const std::string& packageFolder, const std::string& path)
{
    if (sys::foreignPath(path).is_absolute())
        return path;
    return (sys::foreignPath(packageFolder) / sys::foreignPath(path)).string();
}

} // namespace

// The value starts after the first equals sign, so later ones stay part of the path:
// "Path=D:\Pack=1" gives "D:\Pack=1".
void lf_pathValueOfLine(const std::string& line, std::vector<std::string>& paths)
{
    const size_t equals = line.find('=');
    if (!holdsAnyOf(line, "Path", "PATH", "path") || equals == std::string::npos)
        return;
    const std::string value = line.substr(equals + 1);
    gf_logText(fmt::format("path found:{}", value));
    paths.push_back(gf_trim(value));
}

// A value on a line without "SimObjects" is taken as it stands. Otherwise a stock category rules
// the line out, and what remains is joined to the install folder: "PATH=SimObjects\Airplanes" is
// dropped, while "PATH=SimObjects\MyPack" becomes that folder below the install path.
void lf_simObjectsPathOfLine(const std::string& line, std::vector<std::string>& folders)
{
    const size_t equals = line.find('=');
    if (!holdsAnyOf(line, "Path", "PATH", "path") || equals == std::string::npos)
        return;
    const std::string value = gf_trim(std::string_view(line).substr(equals + 1));
    if (!holds(line, "SimObjects")) {
        folders.push_back(value);
        return;
    }
    for (const auto category : stockCategories)
        if (holds(line, category))
            return;
    // An absolute value replaces the install folder.
    folders.push_back((sys::foreignPath(SIM_INSTALL_PATH.getValue()) / sys::foreignPath(value)).string());
}

// Scans the file line by line instead of parsing it as XML, so the result depends on how the tags
// are spread over lines. A package without the file is passed over without a log line.
void lf_readAddOnXml(const std::string& packageFolder, std::vector<std::string>& folders)
{
    const fs::path path = sys::findWithoutCase(sys::foreignPath(packageFolder), "add-on.xml");
    if (!fs::exists(path))
        return;
    gf_logText(fmt::format("   exploring {}", path.string()));
    std::vector<std::string> lines;
    if (!gf_readExtTextFileToStringVector(path, lines)) {
        gf_logText(path.string() + " not found!");
        return;
    }
    // Set by a SimObjects category line and cleared by the very next line, whatever that holds. A
    // path therefore counts only when it directly follows its category.
    bool pathLineNext = false;
    for (const auto& line : lines) {
        if (pathLineNext) {
            pathLineNext = false;
            const std::string text = gf_pathTagText(line);
            if (!text.empty() && !holdsAnyOf(text, "Lights Reborn", "Aerosoft Geneva Professional")) {
                gf_logText(fmt::format("      Simobjects found:{}", text));
                folders.push_back(componentFolder(packageFolder, text));
            }
        } else if (holds(line, "<Category>") && holdsAnyOf(line, "SimObjects", "SIMOBJECTS", "Simobjects", "simobjects")) {
            // Only a component's category line names it; a path through a SimObjects folder does not.
            pathLineNext = true;
        }
    }
}

void lf_readAddOnsCfg(std::vector<std::string>& folders)
{
    const fs::path path = addOnsCfgPath();
    // The list may already hold folders from another reader, so the count is a difference: 3 on
    // entry and 4 at the end logs 1 package.
    const size_t before = folders.size();
    std::vector<std::string> lines;
    if (readRegistrationFile(path, lines)) {
        // These are package folders, not yet folders to scan, so they are kept apart from the
        // caller's list.
        std::vector<std::string> packages;
        readBlocks(lines, {[](std::string_view line) { return holdsAnyOf(line, "Package", "PACKAGE"); },
                           [](std::string_view line) { return holdsAnyOf(line, "Required", "REQUIRED"); },
                           [&](const std::string& line) { lf_pathValueOfLine(line, packages); }});
        for (const auto& package : packages)
            lf_readAddOnXml(package, folders);
    }
    const size_t added = folders.size() - before;
    gf_logText(fmt::format("{} AI add-on package{} found", added, added == 1 ? "" : "s"));
}

void lf_readSimObjectsCfg(std::vector<std::string>& folders)
{
    const fs::path path = simObjectsCfgPath();
    const size_t before = folders.size();
    std::vector<std::string> lines;
    // Title lines are skipped because free text could pass for a path: "Title=My Path Pack"
    // contains both "Path" and an equals sign and would add the folder "My Path Pack".
    if (readRegistrationFile(path, lines))
        readBlocks(lines, {[](std::string_view line) { return holdsAnyOf(line, "Entry", "ENTRY"); },
                           [](std::string_view line) { return holdsAnyOf(line, "Title", "Required"); },
                           [&](const std::string& line) { lf_simObjectsPathOfLine(line, folders); }});
    gf_logText(fmt::format("{} AI add-on packages found", folders.size() - before));
}

} // namespace apx
