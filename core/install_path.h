// Which Prepar3D versions are installed, and where: the simulator's own registry entries.
#pragma once
#include <filesystem>

namespace apx {

// Whether the v5 and v6 keys exist: noted once before the program's entry point runs.
extern bool p3dV5Installed;
extern bool p3dV6Installed;
// Sets both flags from the registry (also used by tests that prepare their own registry).
void gf_noteInstalledSimulators();

// version: 5 or 6.
bool gf_isP3dInstalled(int version);
// The "SetupPath" text of the version's key as a path; empty when it cannot be read.
std::filesystem::path gf_p3dSetupPath(int version);

} // namespace apx
