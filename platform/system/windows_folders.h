// Where the Windows folders that the program and the simulator use lie on this system.
#pragma once
#include <filesystem>

namespace apx::sys {

// Roaming application data: $XDG_CONFIG_HOME, else $HOME/.config; empty when neither gives a folder.
std::filesystem::path roamingAppDataFolder();
// ProgramData: $APX_PROGRAMDATA, else $HOME/.local/share/ProgramData.
std::filesystem::path programDataFolder();
// Documents: $XDG_DOCUMENTS_DIR, else $HOME/Documents.
std::filesystem::path documentsFolder();
// The folder that holds the drive letters: $APX_DRIVES, else /mnt.
std::filesystem::path drivesFolder();

} // namespace apx::sys
