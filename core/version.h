// The program's version.
#pragma once
#include <cstdint>

namespace apx {

struct Version {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
};

inline constexpr Version programVersion{10, 7, 1};

} // namespace apx
