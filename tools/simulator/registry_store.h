// Writes the simulator's install path into the registry text store, as an installed
// simulator would: $XDG_CONFIG_HOME/winreg/HKEY_LOCAL_MACHINE.reg, section
// [SOFTWARE\Lockheed Martin\Prepar3D v<major>], value "SetupPath". Other sections and values
// of the store are kept.
#pragma once
#include <filesystem>

namespace apx::standin {

// Throws std::runtime_error when the store cannot be written or the path cannot be stored as
// a plain quoted text.
void gf_writeSetupPath(int majorVersion, const std::filesystem::path& installPath);

} // namespace apx::standin
