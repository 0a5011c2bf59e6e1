/*
 * Writes a small marker file below the roaming application-data folder and returns its path. An
 * existing file is overwritten.
 */
#include "tools/feed/marker.h"

#include "platform/system/windows_folders.h"

#include <fstream>
#include <stdexcept>

namespace apx::feed {

std::filesystem::path writeRealTrafficMarker()
{
    const std::filesystem::path appData = sys::roamingAppDataFolder();
    if (appData.empty())
        throw std::runtime_error("no application-data folder (neither XDG_CONFIG_HOME nor HOME is set)");
    const std::filesystem::path folder = appData / "InsideSystems";
    // With an error code the call does not throw. If the folder could not be made, opening the
    // file fails, and the check after the write reports it.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path marker = folder / "RealTraffic.jar";
    std::ofstream file(marker, std::ios::binary | std::ios::trunc);
    file << "traffic-client stand-in\n";
    if (!file)
        throw std::runtime_error("cannot write " + marker.string());
    return marker;
}

} // namespace apx::feed
