// A zip archive read through libzip: opened read-only, its entries listed in archive
// order, one entry read whole as text or in blocks into a stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct zip;

namespace apx::zip {

struct ZipEntry {
    std::string name;
    uint64_t index = 0;
    uint64_t size = 0;

    // Folder entries are named with a trailing '/'.
    bool isDirectory() const { return !name.empty() && name.back() == '/'; }
};

// Results of readContent besides 0 (success) and libzip's own error codes.
inline constexpr int archiveNotOpen = -1;
inline constexpr int streamWriteFailed = -2;

class ZipArchive {
public:
    explicit ZipArchive(std::filesystem::path path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Read-only, without the consistency check; false when the file is no readable zip.
    bool open();
    bool isOpen() const { return archive_ != nullptr; }
    void close();
    const std::filesystem::path& path() const { return path_; }

    std::vector<ZipEntry> getEntries() const;
    // The whole entry, or nothing when it cannot be read (a CRC mismatch included).
    std::optional<std::string> readAsText(const ZipEntry& entry) const;
    // 0 when the whole entry was written and flushed, else an error code.
    int readContent(const ZipEntry& entry, std::ostream& out, size_t blockSize) const;

private:
    std::filesystem::path path_;
    ::zip* archive_ = nullptr;
};

} // namespace apx::zip
