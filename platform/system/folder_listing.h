// A folder's entries read straight from the system: no path is built per entry, which
// counts when tens of thousands of folders are walked.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace apx::sys {

struct ListedEntry {
    std::string name;
    std::filesystem::file_type type; // directory, regular, or unknown when only a status would tell
};

// The entries without "." and "..", in the order the system gives them. Throws
// std::filesystem::filesystem_error as a directory iterator does when the folder cannot be
// opened (its code tells a denied access) or read to its end.
std::vector<ListedEntry> listFolder(const std::filesystem::path& folder);

} // namespace apx::sys
