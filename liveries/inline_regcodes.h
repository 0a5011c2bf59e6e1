// The registrations that the installed liveries declare themselves (atc_id): the first source
// of the registration-code table, whose clashes go to output/errors/InlineRegcodes.txt.
#pragma once
#include <filesystem>

namespace apx {

std::filesystem::path gf_inlineRegcodesFile(); // output/errors/InlineRegcodes.txt

// Each code of scannedLiveries to its livery's title in list order; a code that two titles
// declare stays with the first. Runs in the index build, before gf_loadRegcodes.
void gf_checkInlineRegcodes();

} // namespace apx
