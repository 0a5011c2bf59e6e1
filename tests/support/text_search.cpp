/*
 * Counts matches by resuming the search one character after each hit: "aa" occurs twice in "aaa".
 */
#include "tests/support/text_search.h"

namespace apx::test {

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace apx::test
