// What the machine offers the program's threads.
#pragma once
#include <cstdint>

namespace apx::sys {

// The number of hardware threads; at least 1, also when the system reports none.
int32_t hardwareConcurrency();

} // namespace apx::sys
