/*
 * Prepares the inputs of the registration-code tests and reads back what the index build made of
 * them. SetUp points the downloads at a folder of the test's own, and a test then writes the AIG
 * zip and the user's files there and below input/my_regcodes. These must be in place before
 * registerCodes runs, because the index build reads them. The results are then taken from the
 * global liveryIndex and from the report files.
 */
#include "tests/liveries/regcode_fixture.h"

#include "core/scramble.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
#include "liveries/scanned_liveries.h"
#include "tests/support/zip_maker.h"

#include <algorithm>
#include <cstdlib>
#include <pugixml.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace apx::test {

void RegcodeTest::SetUp()
{
    LiveryIndexTest::SetUp();
    // This folder becomes the download base below, as a file URL, so a test without a zip in it
    // sees a failed download.
    server = dir / "server";
    for (const fs::path& folder : {fs::path("input/my_regcodes"), fs::path("output/info"),
                                  fs::path("output/errors"), server})
        fs::create_directories(folder);
    ::setenv("APX_DOWNLOAD_BASE", ("file://" + server.string() + "/").c_str(), 1);
    // The lines are global and outlive a test, so they are emptied at both ends.
    offlineRegcodeLines.clear();
}

void RegcodeTest::TearDown()
{
    ::unsetenv("APX_DOWNLOAD_BASE");
    offlineRegcodeLines.clear();
    LiveryIndexTest::TearDown();
}

std::string RegcodeTest::aigXml(const std::vector<AigLivery>& liveries)
{
    pugi::xml_document document;
    pugi::xml_node top = document.append_child("AIG-regcodes");
    for (const AigLivery& livery : liveries) {
        pugi::xml_node node = top.append_child("livery");
        node.append_attribute("title") = livery.title.c_str();
        // Without codes no reg attribute is written at all, which is what makes a livery a
        // don't-use title. The codes are scrambled one by one, so the commas between them stay
        // readable.
        if (!livery.codes.empty()) {
            std::string stored;
            for (const std::string& code : livery.codes)
                stored += (stored.empty() ? "" : ",") + (code.empty() ? code : gf_encryptRegcode(code));
            node.append_attribute("reg") = stored.c_str();
        }
        if (!livery.special.empty())
            node.append_attribute("special") = livery.special.c_str();
    }
    // pugixml escapes markup characters when it saves, so titles and scrambled codes can be passed
    // as they are.
    std::ostringstream text;
    document.save(text);
    return text.str();
}

void RegcodeTest::serveAig(const std::vector<AigLivery>& liveries) { serveAigZipEntry(aigXml(liveries)); }

void RegcodeTest::serveAigZipEntry(const std::string& content)
{
    // The content goes in unchecked, so that a test can serve broken XML or another top element.
    writeZip(server / "AIG-regcodes.zip", {{"AIG-regcodes.xml", content}});
}

void RegcodeTest::writeUserFile(const std::string& name, const std::vector<std::string>& lines, CfgEncoding encoding)
{
    const fs::path path = fs::path("input/my_regcodes") / name;
    // The name may hold a subfolder, as in "sub/d.txt", and a test may have removed the whole
    // folder before.
    fs::create_directories(path.parent_path());
    writeCfgFile(path, lines, encoding);
}

void RegcodeTest::registerCodes(std::vector<LiveryData> liveries)
{
    // The build gets the liveries sorted; equal ones keep the order in which the test gave them.
    std::stable_sort(liveries.begin(), liveries.end());
    scannedLiveries.assign(liveries.begin(), liveries.end());
    gf_buildLiveryIndex();
    // The scanned list is just the input of the build. A test that needs it later has to fill it
    // again.
    scannedLiveries.clear();
}

std::string RegcodeTest::titleOf(const std::string& code)
{
    const auto found = liveryIndex.regcodeTitles.find(code);
    return found == liveryIndex.regcodeTitles.end() ? "-" : std::string(found->second);
}

std::vector<std::string> RegcodeTest::specialTitles()
{
    std::vector<std::string> titles(liveryIndex.specialTitles.begin(), liveryIndex.specialTitles.end());
    // Sorted, so that expectations do not depend on the order of the container.
    std::sort(titles.begin(), titles.end());
    return titles;
}

std::vector<std::string> RegcodeTest::fileLines(const fs::path& path)
{
    std::vector<std::string> lines;
    // A missing file reads like an empty one; tests that care about the difference ask fs::exists.
    if (!fs::exists(path))
        return lines;
    const std::string text = readFile(path);
    for (size_t start = 0; start < text.size();) {
        // Lines end in CR LF. For "a\r\nb\r\n" the ends are 1 and 4 and the next starts 3 and 6,
        // so the closing line end adds no empty line. A last line without one is kept, as substr
        // stops at the end of the text.
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

} // namespace apx::test
