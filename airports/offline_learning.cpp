/*
 * Collects generated parking files for offline learning by listing two source folders, filtering
 * the airport codes and copying the suitable files into one freshly emptied folder. The ORBX
 * folder is handled before the third-party one, and both share the target, so the second pass must
 * know whether the first left copies there. The results go to the log, to offlineLearningCount and
 * to the ORBX flag of the main window.
 */
#include "airports/offline_learning.h"

#include "airports/parking_file_keys.h"
#include "airports/parking_file_location.h"
#include "airports/parking_services.h"
#include "core/log.h"
#include "platform/system/foreign_path.h"
#include "shell/main_window.h"

#include <fmt/format.h>

#include <cctype>

namespace fs = std::filesystem;

namespace apx {

const fs::path offlineLearningFolder = offlineLearningWord;
const char* const supportMailAddress = "support@apronix.example";

namespace {

bool lf_isXmlExtension(const fs::path& file)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values other than EOF.
    std::string extension = file.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".xml";
}

void lf_setOrbxAllDone(bool done)
{
    mainWindow.orbxAllDone = done;
    mainWindow.invalidate(indicatorBand);
}

// Copies folder/<stem>.xml of every suitable stem into TBLO; counts the copies and the
// unsuitable stems. The source goes when a redirect file stands beside it.
struct HandOverCount {
    int32_t copied = 0;
    int32_t skipped = 0;
};

HandOverCount lf_copySuitable(const fs::path& folder, const std::vector<std::string>& stems, bool orbx)
{
    HandOverCount count;
    // Created even when no stem turns out suitable; the caller removes the folder again if nothing
    // was copied.
    fs::create_directories(offlineLearningFolder);
    for (const std::string& stem : stems) {
        // The listing takes .xml in any case; Windows would open EDDM.XML as EDDM.xml.
        const fs::path source = sys::findWithoutCase(folder, stem + ".xml");
        if (!gf_suitableForOfflineLearning(stem)) {
            ++count.skipped;
            continue;
        }
        const fs::path target = offlineLearningFolder / (stem + ".xml");
        if (fs::copy_file(source, target, fs::copy_options::overwrite_existing)) {
            gf_logLine(fmt::format("{} copied to {}", stem, target.string()));
            ++count.copied;
            if (fs::exists(folder / (stem + ".txt")))
                fs::remove(source);
        } else if (orbx) {
            gf_logWarning(fmt::format("failed to copy {}", source.string()));
        } else {
            gf_logWarning(fmt::format("\"{}\" failed to copy \"{}\"", source.string(), target.string()));
        }
    }
    return count;
}

void lf_logZipRequest()
{
    gf_logLine("");
    gf_logLine("");
    gf_logWarning(gf_zipRequestText());
}

} // namespace

std::vector<std::string> gf_listIcaoXmlFiles(const fs::path& folder)
{
    std::vector<std::string> stems;
    stems.reserve(512);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || !lf_isXmlExtension(entry.path()))
            continue;
        // The stem ends at the last dot, so "EDDM.xml" passes with four characters and
        // "EDDM.v2.xml" is left out with seven.
        if (std::string stem = entry.path().stem().string(); stem.size() == 4)
            stems.push_back(std::move(stem));
    }
    return stems;
}

std::string gf_zipRequestText()
{
    return fmt::format("zip folder \"{}\", mail to \"{}\" please!\\n", offlineLearningFolder.string(),
                       supportMailAddress);
}

void lf_handOverForOfflineLearning()
{
    // Both listings come before any change: a folder that cannot be opened raises here, while the
    // previous TBLO is still in place.
    const std::vector<std::string> thirdParty = gf_listIcaoXmlFiles(myThirdpartyFolder);
    const std::vector<std::string> orbx = gf_listIcaoXmlFiles(myOrbxFolder);
    lf_setOrbxAllDone(orbx.empty());
    fs::remove_all(offlineLearningFolder);
    int32_t orbxCopied = 0;
    if (!orbx.empty()) {
        const HandOverCount count = lf_copySuitable(myOrbxFolder, orbx, true);
        orbxCopied = count.copied;
        // True when each listed airport was either copied or found unsuitable: of 5 files, 3
        // copied and 2 skipped give 5, but one copy reported as failed leaves 4 and the flag
        // false.
        lf_setOrbxAllDone(count.skipped + count.copied == static_cast<int32_t>(orbx.size()));
        if (count.copied == 0) {
            gf_logLine("All your ORBX airports are done, no off line learning needed.");
            fs::remove_all(offlineLearningFolder);
        } else {
            offlineLearningCount = count.copied;
            lf_logZipRequest();
        }
    }
    if (!thirdParty.empty()) {
        const HandOverCount count = lf_copySuitable(myThirdpartyFolder, thirdParty, false);
        if (count.copied == 0) {
            gf_logLine("All your third party airports are done, no off line learning needed.");
            // The ORBX copies lie in the same folder, so it may go only when that pass copied
            // nothing either.
            if (orbxCopied == 0)
                fs::remove_all(offlineLearningFolder);
        } else {
            // Added to the ORBX figure: 3 ORBX copies and 2 third-party copies give 5.
            offlineLearningCount += count.copied;
            lf_logZipRequest();
        }
    }
}

} // namespace apx
