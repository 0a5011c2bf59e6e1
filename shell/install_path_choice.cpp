/*
 * Settles where the simulator is installed and tells its major version from that path. With one
 * installed version, its registry folder goes into both path parameters; with none, start-up may
 * go on without a path only if an extra livery or airport folder is set. The version lookup reads
 * the path parameter afresh on each call, so it follows later changes to it.
 */
#include "shell/install_path_choice.h"

#include "core/errors.h"
#include "core/install_path.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "shell/main_window.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <utility>

namespace apx {

namespace {

const std::string noPathText = "No P3D install path detected, type full Install Path above, and press Enter";

bool lf_anyExtraFolderSet()
{
    const auto set = [](const StringParameter* folder) { return !folder->getValue().empty(); };
    return std::any_of(liveryFolderParameters.begin(), liveryFolderParameters.end(), set) ||
           std::any_of(airportFolderParameters.begin(), airportFolderParameters.end(), set);
}

[[noreturn]] void lf_raiseNoInstallPath()
{
    // Only the path the user sees is emptied; SIM_INSTALL_PATH keeps what it had.
    ALL_INSTALL_PATH.setValue("");
    ALL_INSTALL_PATH.showValue();
    throw UserErrorException(151, noPathText);
}

void lf_takeRegistryPath(int version)
{
    gf_logText(fmt::format("P3Dv{}detected", version));
    const std::string folder = gf_p3dSetupPath(version).string();
    if (folder.empty())
        lf_raiseNoInstallPath();
    // setValue and showValue serve the input box, while setAndSave on SIM_INSTALL_PATH stores the
    // folder.
    ALL_INSTALL_PATH.setValue(folder);
    ALL_INSTALL_PATH.showValue();
    SIM_INSTALL_PATH.setAndSave(folder);
}

} // namespace

void lf_chooseInstallPath()
{
    // The sum tells all four cases apart: 0 for none, 5 or 6 for one version, 11 for both. A
    // single version's sum is also the number handed to lf_takeRegistryPath.
    const int installed = (p3dV5Installed ? 5 : 0) + (p3dV6Installed ? 6 : 0);
    if (installed == 11)
        throw UserErrorException(
            153, "More than one P3D version detected, type full Install Path to wanted version above and press Enter");
    if (installed != 0) {
        lf_takeRegistryPath(installed);
        return;
    }
    mainWindow.showStatus("P3D not detected?", true);
    if (!lf_anyExtraFolderSet())
        lf_raiseNoInstallPath();
}

std::string gf_getP3DVersion()
{
    // The marks are tried in this order anywhere in the path, so a path holding both "v5" and "v6"
    // gives "5".
    static const std::array<std::pair<std::string_view, std::string_view>, 4> marks{
        {{"v5", "5"}, {"V5", "5"}, {"v6", "6"}, {"V6", "6"}}};
    const std::string path = SIM_INSTALL_PATH.getValue();
    if (path.size() >= 2)
        for (const auto& [mark, version] : marks)
            if (path.find(mark) != std::string::npos)
                return std::string(version);
    // Reached only when the path has no mark; a parameter of 4 or less counts as not set.
    if (P3D_VERSION.value > 4)
        return fmt::format("{}", P3D_VERSION.value.load());
    throw UserErrorException(77, fmt::format("P3D install path does not contain v5 or v6? Use hidden parameter {}, "
                                             "set it at 5 or 6",
                                             P3D_VERSION.name));
}

} // namespace apx
