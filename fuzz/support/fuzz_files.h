// What the fuzz targets share: a working folder of the process's own (the program's relative
// paths, the registry store and the simulator folders all point into it), and the input
// written to a file for the readers that take a path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace apx::fuzz {

// Made once per process and entered; XDG_CONFIG_HOME, APX_PROGRAMDATA, APX_DRIVES,
// XDG_DOCUMENTS_DIR and the download server (APX_DOWNLOAD_BASE, empty) lie below it. Removed
// at exit. Since a target works there, the corpus folders and the artifact prefix given to it
// must be absolute paths (scripts/fuzz gives them so).
const std::filesystem::path& workFolder();

// The bytes as the whole file, folders made as needed (in the work folder when relative).
void writeInput(const std::filesystem::path& path, const uint8_t* data, size_t size);
void writeText(const std::filesystem::path& path, std::string_view text);
// A file of the project's sample/ folder copied to the path, folders made as needed.
void copySampleFile(const std::filesystem::path& sample, const std::filesystem::path& path);

inline std::string_view asText(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace apx::fuzz
