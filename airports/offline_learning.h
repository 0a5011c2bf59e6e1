// The last step of the add-on airport scan: the generated parking files of airports whose stock
// file on the server suits offline learning are copied into the folder TBLO, and the user is
// asked in the log to send that folder to the maker.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace apx {

extern const std::filesystem::path offlineLearningFolder; // "TBLO"
// Where the zip request asks the user to send the folder.
extern const char* const supportMailAddress;

// The stems of the four-character <stem>.xml files (any case of .xml) directly in the folder.
std::vector<std::string> gf_listIcaoXmlFiles(const std::filesystem::path& folder);
// The zip request line, without the warning prefix.
std::string gf_zipRequestText();
// File-system errors pass to the caller.
void lf_handOverForOfflineLearning();

} // namespace apx
