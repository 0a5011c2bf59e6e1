/*
 * Writes small archives through libzip, and damages one by editing its bytes in place.
 */
#include "tests/support/zip_maker.h"

#include "tests/support/temp_dir.h"

#include <stdexcept>
#include <zip.h>

namespace apx::test {

void writeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip_open failed");
    for (const auto& [name, content] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The buffer is not copied: libzip reads the content in zip_close, so the entries must
        // live until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // A successful add hands the source to the archive; after a failed one it still has to be
        // freed here.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("zip_file_add failed");
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The file is written here. A failed close leaves the archive open, so it is discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("zip_close failed");
    }
}

void writeEmptyZip(const std::filesystem::path& path)
{
    // The end-of-central-directory record alone.
    writeFile(path, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

void damageStoredContent(const std::filesystem::path& path, const std::string& content)
{
    std::string bytes = readFile(path);
    const size_t at = bytes.find(content);
    // An empty content would be found at position 0 and the archive's header would be damaged
    // instead.
    if (content.empty() || at == std::string::npos)
        throw std::runtime_error("content not found in the archive");
    // XOR with a nonzero value always changes the byte and keeps the length, so the archive's
    // offsets still fit. The first match in the file is hit, so the content should not also occur
    // in an earlier entry or name.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    writeFile(path, bytes);
}

} // namespace apx::test
