/*
 * Builds the surroundings of a scan test on disk and resets the program's global state. SetUp
 * first makes the folders, then points the environment variables at them and only then locates the
 * data folder. Tests place registration files through the path methods and aircraft through
 * writeAircraft, all below the test's own folder.
 */
#include "tests/liveries/scan_fixture.h"

#include "core/data_folders.h"
#include "core/parameter_catalogue.h"
#include "core/task_limiter.h"
#include "liveries/livery_index.h"
#include "liveries/scanned_liveries.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace apx::test {

// Section i becomes [fltsim.i] with texture=Ti and a folder texture.Ti: the second section has T1
// and texture.T1. Section numbers are therefore consecutive from 0.
void writeAircraft(const fs::path& folder, const std::string& model, const std::vector<SectionDraft>& sections,
                   const std::string& fileName)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto& section = sections[i];
        const std::string texture = "T" + std::to_string(i);
        lines.insert(lines.end(), {"[fltsim." + std::to_string(i) + "]", "title=" + section.title, "sim=AI", "model=",
                                   "texture=" + texture, "atc_parking_types=" + section.parkingTypes,
                                   "atc_parking_codes=" + section.codes});
        // Without a registration the atc_id line is left out, not written empty.
        if (!section.registration.empty())
            lines.push_back("atc_id=" + section.registration);
        lines.push_back("");
        fs::create_directories(folder / ("texture." + texture));
    }
    lines.insert(lines.end(), {"[General]", "atc_model=" + model});
    // Also creates the aircraft folder itself when there are no sections, before the files are
    // written into it.
    fs::create_directories(folder / "model");
    writeFile(folder / "AI.air", "");
    writeCfgFile(folder / fileName, lines);
}

void ScanTest::SetUp()
{
    LiveriesTest::SetUp();
    for (const char* folder : {"appdata", "programdata", "drives", "server", "input", "output/info"})
        fs::create_directories(dir / folder);
    setenv("XDG_CONFIG_HOME", (dir / "appdata").c_str(), 1);
    setenv("APX_PROGRAMDATA", (dir / "programdata").c_str(), 1);
    setenv("APX_DRIVES", (dir / "drives").c_str(), 1);
    setenv("APX_DOWNLOAD_BASE", ("file://" + (dir / "server").string()).c_str(), 1);
    gf_locateDataFolder();
    SIM_INSTALL_PATH.setValue("D:\\Prepar3D v5");
    // These globals outlive a test; an index or list left from the one before would change the
    // next scan.
    taskLimiter.limit = 4;
    taskLimiter.count = 0;
    liveryIndexBuilt = false;
    scannedLiveries.clear();
}

// The letter is used as given, so callers pass it in lower case.
fs::path ScanTest::drive(char letter) const { return dir / "drives" / std::string(1, letter); }
fs::path ScanTest::addOnsCfg() const { return dir / "appdata/Lockheed Martin/Prepar3D v5/add-ons.cfg"; }
fs::path ScanTest::simObjectsCfg() const { return dir / "programdata/Lockheed Martin/Prepar3D v5/simobjects.cfg"; }

} // namespace apx::test
