// Zip archives made by tests: entries stored uncompressed, so that a test can damage one.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace apx::test {

// Entries in this order; a name ending in '/' is a folder entry (its content is ignored).
void writeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries);
// An archive without any entry.
void writeEmptyZip(const std::filesystem::path& path);
// Changes the first byte of the stored content, so that its checksum no longer fits.
void damageStoredContent(const std::filesystem::path& path, const std::string& content);

} // namespace apx::test
