// Shared set-up of the livery tests: a fresh working folder with an open log, known
// reference codes, an empty scan state, and writers of configuration files.
#pragma once
#include "liveries/livery_data.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace apx::test {

enum class CfgEncoding { plain, utf8Bom, utf16Le, utf16Be };

// The lines in the encoding, each followed by the line end.
void writeCfgFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                  CfgEncoding encoding = CfgEncoding::plain, std::string_view lineEnd = "\r\n");
// Folders (names ending in "/") and empty files below the folder.
void makeEntries(const std::filesystem::path& folder, std::initializer_list<std::string> names);

// The catalogue's process-wide scan state emptied: report lists, titles, fixes, don't-use titles.
void resetLiveryState();
// The reference codes the livery tests know.
void useKnownCodes(const std::vector<std::string>& types, const std::vector<std::string>& airlines);

class LiveriesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Log.txt so far, one entry per line, without the header line.
    std::vector<std::string> logLines();

    TempDir dir;
};

template <typename Lines>
std::vector<std::string> asVector(const Lines& lines)
{
    return {lines.begin(), lines.end()};
}

// A record as one text: airline|type|title|regcode|folder|cargo.
std::string describe(const LiveryData& livery);
std::vector<std::string> describe(const std::list<LiveryData>& liveries);

} // namespace apx::test
