/*
 * Reads a folder in one pass of readdir and takes each entry's type from the directory record,
 * without a status call per entry. Failures of opening and reading both become a filesystem_error
 * that carries errno.
 */
#include "platform/system/folder_listing.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace apx::sys {

namespace {

fs::file_type typeOfDirent(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return fs::file_type::directory;
    case DT_REG:
        return fs::file_type::regular;
    // Links, and file systems that report no type, end here too; the caller must ask for the
    // status.
    default:
        return fs::file_type::unknown;
    }
}

[[noreturn]] void throwListingError(const char* what, const fs::path& folder, int error)
{
    throw fs::filesystem_error(what, folder, std::error_code(error, std::generic_category()));
}

} // namespace

std::vector<ListedEntry> listFolder(const fs::path& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.empty() ? "." : folder.c_str()), closedir);
    if (!listing)
        throwListingError("directory iterator cannot open directory", folder, errno);
    std::vector<ListedEntry> entries;
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back({std::string(name), typeOfDirent(entry->d_type)});
    }
    if (errno != 0)
        throwListingError("directory iterator cannot advance", folder, errno);
    return entries;
}

} // namespace apx::sys
