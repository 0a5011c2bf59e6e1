// The simulator's install path chosen at start-up when the user gave none, and its major
// version as the scans and the simulator link need it.
#pragma once
#include <string>

namespace apx {

// Takes the install path of the one installed Prepar3D from the registry into ALL_INSTALL_PATH
// and SIM_INSTALL_PATH (saved). Raises UserErrorException 153 when both versions are installed,
// 151 when no path can be found (and no extra folder is set either).
void lf_chooseInstallPath();

// "5" or "6" from SIM_INSTALL_PATH, else P3D_VERSION; UserErrorException 77 when neither tells.
std::string gf_getP3DVersion();

} // namespace apx
