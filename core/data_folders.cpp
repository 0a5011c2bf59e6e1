/*
 * Works out the data folder and the parameter file once before main and keeps both in a single
 * static object. Other code reads them through constant references, so locating again overwrites
 * the object in place and every reader sees the new paths.
 */
#include "core/data_folders.h"

#include "platform/system/windows_folders.h"

namespace fs = std::filesystem;

namespace apx {

namespace {

struct DataLocation {
    fs::path folder;
    fs::path parameters;
};

DataLocation locate()
{
    DataLocation location;
    location.folder = gf_appDataFolder() / "Apronix_P3D";
    location.parameters = location.folder / "parameters.xml";
    return location;
}

DataLocation location = locate();

} // namespace

fs::path gf_appDataFolder() { return sys::roamingAppDataFolder(); }

// Bound to members of location, which is defined above and therefore initialised first.
const fs::path& dataFolder = location.folder;
const fs::path& parametersFilePath = location.parameters;

void gf_locateDataFolder() { location = locate(); }

const fs::path input{"input"};
const fs::path outputFolder{"output"};
const fs::path infoFolder{"info"};
const fs::path errorsFolder{"errors"};
const fs::path docsFolder{"docs"};
const fs::path archiveFolder{"archive"};
const fs::path versionJsonFile{"version.json"};
const fs::path installerFile{"install_new_version.exe"};

} // namespace apx
