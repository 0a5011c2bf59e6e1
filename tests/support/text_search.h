// Searching the texts that tests read back, such as a log.
#pragma once
#include <cstddef>
#include <string>

namespace apx::test {

// How often the part occurs in the text, overlaps counted.
std::size_t occurrences(const std::string& text, const std::string& part);

} // namespace apx::test
