// The user's registration-code files: every *.txt directly in input/my_regcodes (any case of
// the extension, any of the four text encodings), read in name order. A line is
// "title;codes", "title;codes;#" (special; so is a line of one code) or a lone title, which
// bars that livery when it is longer than 8 characters.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace apx {

// The files in the order they are read: by name without regard to case, then byte for byte.
std::vector<std::filesystem::path> gf_myRegcodeFiles();
// The lines of one file as UTF-8; none when it cannot be read.
std::vector<std::string> gf_readMyRegcodeLines(const std::filesystem::path& file);

// The codes of installed titles into regcodeTitles and specialTitles, after the AIG data; the
// result of every file goes to offlineRegcodeLines.
void gf_readMyRegcodeFiles();

} // namespace apx
