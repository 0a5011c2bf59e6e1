// The one way the program rewrites a file of its own: the new bytes go to a temporary file
// beside it, which replaces the old one only when every write, the sync and the close worked.
#pragma once
#include <filesystem>
#include <string_view>

namespace apx {

// False, with the old file as it was and no temporary file left, when any step fails. The new
// file keeps the permissions of the file it replaces.
bool gf_replaceFile(std::string_view bytes, const std::filesystem::path& path);

} // namespace apx
