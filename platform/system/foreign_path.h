// Paths that come from Windows: texts in the simulator's files and in the settings,
// and names that Windows would find whatever their case.
#pragma once
#include "platform/system/folder_listing.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apx::sys {

// A Windows path text as a path of this system: every backslash becomes a slash,
// "X:\dir" lies under drivesFolder()/x, and the user's and the machine's Windows
// folders (X:\ProgramData, X:\Users\<name>\AppData\Roaming, X:\Users\<name>\Documents)
// are the folders of windows_folders.h. A relative text stays relative.
std::filesystem::path foreignPath(std::string_view text);

// The existing file or folder that Windows would open for the path: each part is taken
// as written when it exists, else the first entry of its folder (in name order) that
// equals it without regard to ASCII case; trailing dots and blanks of a part are ignored,
// as Windows ignores them. Parts that are not found stay as written, so the result then
// does not exist. Only for what comes from outside: our own files keep their exact names.
std::filesystem::path findWithoutCase(const std::filesystem::path& path);
// The same for a relative path below a folder whose name is taken as it is.
std::filesystem::path findWithoutCase(const std::filesystem::path& folder, const std::filesystem::path& relative);

// One folder listed once, for many look-ups of single names (no slash) in it without a
// call to the file system each. An answer is nullopt where only the file system can give
// it: a link, an entry of another kind, a name of another form, a folder not listed.
class FolderEntries {
public:
    using Entry = ListedEntry;

    explicit FolderEntries(const std::filesystem::path& folder);
    // A listing of the folder already taken.
    FolderEntries(const std::filesystem::path& folder, std::vector<Entry> entries);

    const std::filesystem::path& folder() const { return folder_; }
    // What fs::status(folder / name).type() gives; not_found when there is no such entry.
    std::optional<std::filesystem::file_type> typeOf(std::string_view name) const;
    // What fs::status(findWithoutCase(folder, name)).type() gives.
    std::optional<std::filesystem::file_type> typeWithoutCase(std::string_view name) const;

private:
    void sortEntries();
    std::optional<std::filesystem::file_type> typeOfEntry(const Entry* entry) const;

    std::filesystem::path folder_;
    bool listed_ = false;
    std::vector<Entry> entries_; // in byte order of their names
};

} // namespace apx::sys
