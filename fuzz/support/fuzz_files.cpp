/*
 * Gives the process one temporary folder to work in and fills it with files. The first call of
 * workFolder creates it, points the environment variables below it and makes it the current
 * folder. The writing functions call workFolder before they touch a path, so that relative paths
 * resolve there.
 */
#include "fuzz/support/fuzz_files.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace apx::fuzz {

namespace {

struct WorkFolder {
    fs::path path;

    WorkFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "apx-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds
        // the real name.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        path = pattern;
        for (const char* sub : {"config", "programdata", "drives", "documents", "server/P3D/archive/stock"})
            fs::create_directories(path / sub);
        // Downloads come from this empty server, never from the network.
        setenv("APX_DOWNLOAD_BASE", ("file://" + (path / "server").string() + "/").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
        setenv("APX_PROGRAMDATA", (path / "programdata").c_str(), 1);
        setenv("APX_DRIVES", (path / "drives").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (path / "documents").c_str(), 1);
        fs::current_path(path);
    }

    ~WorkFolder()
    {
        // The error_code overloads report a failure without throwing, which would end the process
        // in a destructor. Stepping out first leaves the process in a folder that still exists.
        std::error_code error;
        fs::current_path(fs::temp_directory_path(), error);
        fs::remove_all(path, error);
    }
};

} // namespace

const fs::path& workFolder()
{
    static WorkFolder folder;
    return folder.path;
}

void writeInput(const fs::path& path, const uint8_t* data, size_t size)
{
    writeText(path, asText(data, size));
}

void writeText(const fs::path& path, std::string_view text)
{
    workFolder();
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    // Truncating drops the previous input, so a shorter one leaves no old tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void copySampleFile(const fs::path& sample, const fs::path& path)
{
    workFolder();
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    fs::copy_file(fs::path(APX_SOURCE_DIR) / "sample" / sample, path, fs::copy_options::overwrite_existing);
}

} // namespace apx::fuzz
