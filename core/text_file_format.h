// The line end of every text file the program writes.
#pragma once

namespace apx {

inline constexpr const char* lineEnd = "\r\n";

} // namespace apx
