// The program's version and the version texts of files and the download server.
#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace apx {

// 0.0.0 stands for a missing version. Versions order by major, then minor, then patch.
struct Version {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;

    // "a.b.c" (any single character between the numbers), else a JSON object with the
    // members "major", "minor" and "patch". A failure keeps the numbers read so far.
    static Version parse(std::string_view text);
    std::string toString() const;

    friend constexpr auto operator<=>(const Version&, const Version&) = default;
};

inline constexpr Version programVersion{10, 7, 1};

} // namespace apx
