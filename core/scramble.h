// The scrambled form in which the reference database stores its codes: type
// codes, airline codes and registrations. Each unscrambler has its scrambler
// beside it; the pair must stay inverse, or the downloaded data reads as junk.
// No scrambled character is ever a comma, blank, plus sign or control
// character, so that list splitting and trimming never cut a scrambled code.
#pragma once
#include <string>

namespace apx {

// 3 or 4 characters keep their length; any other length gives 2 characters
// taken from the first two.
std::string gf_decryptType(const std::string& stored);
// 6 characters give 3; 3 characters are taken unscrambled with a warning; any
// other length raises std::runtime_error.
std::string gf_decryptAirline(const std::string& stored);
// Same length; "+" stays; a character other than "+" from position 24 on
// raises std::out_of_range.
std::string gf_decryptRegcode(const std::string& stored);

// The writer's side. Each raises std::invalid_argument for a code it cannot
// store: types of 2 to 4 capital letters or digits, airlines of 3, and
// registrations of at most 24 characters from the code alphabet or "+".
std::string gf_encryptType(const std::string& code);
std::string gf_encryptAirline(const std::string& code);
std::string gf_encryptRegcode(const std::string& registration);

} // namespace apx
