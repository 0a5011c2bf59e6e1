/*
 * Gives the livery tests a known starting point and readable results. Before each test the program
 * state is reset, a small set of reference codes is put in place and the log is opened; afterwards
 * the log is closed and the scan state emptied, as it is shared by the whole process. The helpers
 * write configuration files in several encodings, and turn records and log text into plain strings
 * that a test can compare.
 */
#include "tests/liveries/liveries_fixture.h"

#include "core/dbase.h"
#include "core/log.h"
#include "liveries/code_fixes.h"
#include "liveries/dont_use_titles.h"
#include "liveries/scan_reports.h"
#include "platform/win32/utf_conversion.h"
#include "tests/support/program_state.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx::test {

namespace {

// Starts with the byte order mark and then writes each 16-bit unit as two bytes: "A" (0x0041)
// becomes 00 41 in big endian and 41 00 in little endian. A character outside the basic plane is
// two units, each swapped by itself.
std::string utf16Bytes(const std::string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : win32::Utf8ToUtf16(text)) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

} // namespace

void writeCfgFile(const fs::path& path, const std::vector<std::string>& lines, CfgEncoding encoding,
                  std::string_view lineEnd)
{
    std::string text;
    // The line ends are joined in before the encoding step, so in a UTF-16 file they are two-byte
    // units like the rest of the text.
    for (const auto& line : lines)
        text += line + std::string(lineEnd);
    switch (encoding) {
    case CfgEncoding::plain:
        break;
    case CfgEncoding::utf8Bom:
        text = "\xEF\xBB\xBF" + text;
        break;
    case CfgEncoding::utf16Le:
    case CfgEncoding::utf16Be:
        text = utf16Bytes(text, encoding == CfgEncoding::utf16Be);
        break;
    }
    writeFile(path, text);
}

void makeEntries(const fs::path& folder, std::initializer_list<std::string> names)
{
    for (const auto& name : names) {
        if (name.ends_with('/'))
            fs::create_directories(folder / name);
        else
            writeFile(folder / name, "");
    }
}

void resetLiveryState()
{
    gf_resetScanLists();
    modelFixes.clear();
    pvtFixCodes.clear();
    govFixCodes.clear();
}

void useKnownCodes(const std::vector<std::string>& types, const std::vector<std::string>& airlines)
{
    // Replaces both lists and does not add to them: codes from an earlier call are no longer
    // known.
    dbase.dbKnownTypes = {types.begin(), types.end()};
    dbase.dbIcaoAirlines = {airlines.begin(), airlines.end()};
}

void LiveriesTest::SetUp()
{
    // The reset has to come before the codes are set, or it could wipe them again.
    resetProgramState();
    useKnownCodes({"A319", "A320", "A321", "B738", "B744", "B77W", "C172", "GLID", "T154", "E190"},
                  {"AAL", "AFR", "BAW", "DLH", "EZY", "KLM", "RYR", "UAL", "PVT", "ZZZ"});
    gf_openLog();
}

void LiveriesTest::TearDown()
{
    // The log is closed while the temporary folder still exists; the folder is a member and goes
    // only with the fixture object, and Windows does not normally delete a file that is open.
    gf_closeLog();
    resetLiveryState();
}

std::vector<std::string> LiveriesTest::logLines()
{
    gf_flushLog();
    const std::string text = readFile("Log.txt");
    std::vector<std::string> lines;
    // Skips the header by starting after the first line end; a log without any line end gives no
    // lines.
    size_t start = text.find("\r\n");
    start = start == std::string::npos ? text.size() : start + 2;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        // On a last line without a line end, end is npos and the length is huge, which substr cuts
        // to the rest of the text. "H\r\nA\r\n\r\nB" gives "A", "" and "B"; a line end at the very
        // end adds no empty entry.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

std::string describe(const LiveryData& livery)
{
    return fmt::format("{}|{}|{}|{}|{}|{}", livery.airline, livery.type, livery.title, livery.regcode,
                       livery.folderNumber, livery.cargo ? "cargo" : "pax");
}

std::vector<std::string> describe(const std::list<LiveryData>& liveries)
{
    std::vector<std::string> texts;
    for (const auto& livery : liveries)
        texts.push_back(describe(livery));
    return texts;
}

} // namespace apx::test
