// The registrations that the installed liveries declare themselves (atc_id): the first source
// of the registration-code table, whose clashes go to output/errors/InlineRegcodes.txt.
#pragma once
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

std::filesystem::path gf_inlineRegcodesFile(); // output/errors/InlineRegcodes.txt

// Each code of scannedLiveries to its livery's title in list order; a code that two titles
// declare stays with the first: gf_takeInlineRegcodes and gf_reportInlineRegcodes at once.
void gf_checkInlineRegcodes();

// The check in two steps, so that a build can take the codes while it makes other tables and
// report in its log order: what the taking found, in list order.
struct InlineRegcodeFindings {
    std::vector<std::string> warnings;
    std::list<std::string> clashes;
};
// titles[i] is the stored title of the i-th record of scannedLiveries, empty when the index
// has none. Logs nothing.
InlineRegcodeFindings gf_takeInlineRegcodes(const std::vector<std::string_view>& titles);
// The warnings, the clash file and its warning line.
void gf_reportInlineRegcodes(const InlineRegcodeFindings& findings);

} // namespace apx
