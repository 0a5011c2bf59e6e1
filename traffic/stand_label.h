// How log lines name the stand an aircraft uses.
#pragma once
#include <cstdint>
#include <string>

namespace apx {

// The id of the park airport's stand with this number; "sid==0?" for 0 and "unknown" when no
// stand has the number.
std::string gf_standLabel(uint32_t standNumber);

} // namespace apx
