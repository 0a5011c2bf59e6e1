/*
 * Looks up each folder in an environment variable first and then falls back to a default, reading
 * the environment anew on every call. An empty path means no folder is known, except for the
 * drives folder, which has a fixed default.
 */
#include "platform/system/windows_folders.h"

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace apx::sys {

namespace {
fs::path fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

fs::path underHome(const char* relative)
{
    const fs::path home = fromEnvironment("HOME");
    // Joining onto an empty home would give a path relative to the working directory.
    return home.empty() ? fs::path() : home / relative;
}

fs::path environmentOrHome(const char* name, const char* relative)
{
    const fs::path value = fromEnvironment(name);
    return value.empty() ? underHome(relative) : value;
}
} // namespace

fs::path roamingAppDataFolder() { return environmentOrHome("XDG_CONFIG_HOME", ".config"); }
fs::path programDataFolder() { return environmentOrHome("APX_PROGRAMDATA", ".local/share/ProgramData"); }
fs::path documentsFolder() { return environmentOrHome("XDG_DOCUMENTS_DIR", "Documents"); }

fs::path drivesFolder()
{
    const fs::path value = fromEnvironment("APX_DRIVES");
    return value.empty() ? fs::path("/mnt") : value;
}

} // namespace apx::sys
