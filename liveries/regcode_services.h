// The registration-code steps of the livery catalogue. Before a scan: the don't-use titles
// (dont_use_titles.h). While the livery index is built, one source after the other ties codes
// to installed titles in regcodeTitles: the in-line codes of the liveries (inline_regcodes.h),
// then the AIG data, then the user's files, a later source taking a code from an earlier one.
// Shared here: the fixed file names, the result lines and how one code is stored.
#pragma once
#include "liveries/dont_use_titles.h"
#include "liveries/inline_regcodes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

// Relative to the working folder.
std::filesystem::path gf_aigRegcodesFile();     // input/temp.xml: AIG-regcodes.zip unpacked
std::filesystem::path gf_myRegcodesFolder();    // input/my_regcodes: the user's code files
std::filesystem::path gf_offlineRegcodesFile(); // output/info/OfflineRegcodes.txt

// Codes of other lengths are never stored.
inline constexpr size_t maxRegcodeLength = 12;
bool gf_isRegcodeLength(std::string_view code);

// The result lines of one load of the AIG data and the user's files (OfflineRegcodes.txt).
extern std::vector<std::string> offlineRegcodeLines;

struct RegcodeCounts {
    int64_t added = 0;
    int64_t replaced = 0;
    int64_t special = 0;
};

// Ties the code to the title (a view into the livery index), taking it from another title
// that held it; a special title is noted once per code. Gives the title that lost the code,
// an empty view when none did.
std::string_view gf_storeRegcode(const std::string& code, std::string_view title, bool special,
                                 RegcodeCounts& counts);
// ", 1 regcode replaced, 2 regcodes defined as special": the pieces of the counts that are not 0.
std::string gf_regcodeCountsTail(const RegcodeCounts& counts);
// "s" unless the count is 1.
const char* gf_pluralS(int64_t count);

// The AIG data and then the user's files into regcodeTitles, their result lines into
// OfflineRegcodes.txt. Runs in the index build, after the in-line codes.
void gf_loadRegcodes();

} // namespace apx
