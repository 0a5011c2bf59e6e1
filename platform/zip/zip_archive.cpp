/*
 * Wraps one libzip handle: open acquires it, the listing and both read methods use it, and close
 * or the destructor gives it up. Entries are read by the index that getEntries recorded, not by
 * name, so an entry belongs with the archive it was listed from. Both read methods share one block
 * loop and differ in where the blocks go.
 */
#include "platform/zip/zip_archive.h"

#include <memory>
#include <zip.h>

namespace apx::zip {

namespace {

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using OpenEntry = std::unique_ptr<zip_file_t, EntryCloser>;

int entryErrorCode(zip_file_t* file) { return zip_error_code_zip(zip_file_get_error(file)); }

// Reads the entry block by block; the consumer returns false to stop with a write failure.
template <typename Consumer>
int readBlocks(::zip* archive, const ZipEntry& entry, size_t blockSize, Consumer&& consume)
{
    if (!archive)
        return archiveNotOpen;
    const OpenEntry file(zip_fopen_index(archive, entry.index, 0));
    // A failed open leaves no entry to ask, so the error comes from the archive; read errors below
    // come from the entry itself.
    if (!file)
        return zip_error_code_zip(zip_get_error(archive));
    // A block of size 0 would make the first read return 0, which looks like the end of the entry
    // and would pass as success.
    std::vector<char> block(blockSize == 0 ? 1 : blockSize);
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), block.data(), block.size());
        if (n < 0)
            return entryErrorCode(file.get());
        if (n == 0)
            return 0;
        if (!consume(block.data(), static_cast<size_t>(n)))
            return streamWriteFailed;
    }
}

} // namespace

ZipArchive::ZipArchive(std::filesystem::path path)
    : path_(std::move(path))
{
}

ZipArchive::~ZipArchive() { close(); }

bool ZipArchive::open()
{
    close();
    int error = 0;
    archive_ = zip_open(path_.c_str(), ZIP_RDONLY, &error);
    return archive_ != nullptr;
}

void ZipArchive::close()
{
    if (archive_)
        zip_discard(archive_);
    archive_ = nullptr;
}

std::vector<ZipEntry> ZipArchive::getEntries() const
{
    std::vector<ZipEntry> entries;
    if (!archive_)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Entries without a readable name are skipped, so a position in the result can differ from
        // the archive index kept in the entry.
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        entries.push_back({stat.name, static_cast<uint64_t>(i), (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0});
    }
    return entries;
}

std::optional<std::string> ZipArchive::readAsText(const ZipEntry& entry) const
{
    std::string text;
    const int result = readBlocks(archive_, entry, 65536, [&](const char* data, size_t n) {
        text.append(data, n);
        return true;
    });
    // Text gathered before an error is dropped, so a caller never gets part of an entry.
    if (result != 0)
        return std::nullopt;
    return text;
}

int ZipArchive::readContent(const ZipEntry& entry, std::ostream& out, size_t blockSize) const
{
    const int result = readBlocks(archive_, entry, blockSize, [&](const char* data, size_t n) {
        out.write(data, static_cast<std::streamsize>(n));
        return out.good();
    });
    // Buffered output may fail only when flushed, so success is reported after that.
    if (result == 0 && !out.flush())
        return streamWriteFailed;
    return result;
}

} // namespace apx::zip
