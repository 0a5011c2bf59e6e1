/*
 * Looks up the simulator's version keys in the registry. A key that can be opened counts as an
 * installed version; the two flags are a snapshot taken during static initialisation and do not
 * follow later registry changes by themselves. Registry exceptions turn into false or an empty
 * path.
 */
#include "core/install_path.h"

#include "platform/winreg/winreg.h"

#include <fmt/format.h>

namespace apx {

namespace {

constexpr winreg::Access readAccess = winreg::KEY_READ | winreg::KEY_WOW64_64KEY;

std::string simulatorKey(int version) { return fmt::format("SOFTWARE\\Lockheed Martin\\Prepar3D v{}", version); }

// Before main, so before any thread reads them.
const bool flagsNoted = (gf_noteInstalledSimulators(), true);

} // namespace

// Constant initialisation comes before the dynamic set-up of flagsNoted, so these lines do not
// overwrite what it found, although they stand below it.
bool p3dV5Installed = false;
bool p3dV6Installed = false;

void gf_noteInstalledSimulators()
{
    p3dV5Installed = gf_isP3dInstalled(5);
    p3dV6Installed = gf_isP3dInstalled(6);
}

bool gf_isP3dInstalled(int version)
{
    try {
        winreg::RegKey key(winreg::RootKey::HKEY_LOCAL_MACHINE, simulatorKey(version), readAccess);
        key.Close();
        return true;
    } catch (const winreg::RegException&) {
        return false;
    }
}

std::filesystem::path gf_p3dSetupPath(int version)
{
    try {
        const winreg::RegKey key(winreg::RootKey::HKEY_LOCAL_MACHINE, simulatorKey(version), readAccess);
        return std::filesystem::path(key.GetStringValue("SetupPath"));
    } catch (const winreg::RegException&) {
        return {};
    }
}

} // namespace apx
