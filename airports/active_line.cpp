/*
 * Plain substring tests look for the two words in three fixed spellings; the flag is only raised,
 * so one flag can collect several lines.
 */
#include "airports/active_line.h"

namespace apx {

namespace {

bool holdsAny(std::string_view line, std::string_view a, std::string_view b, std::string_view c)
{
    return line.find(a) != std::string_view::npos || line.find(b) != std::string_view::npos ||
           line.find(c) != std::string_view::npos;
}

} // namespace

void gf_testActiveTrue(bool& flag, std::string_view line)
{
    if (holdsAny(line, "Active", "ACTIVE", "active") && holdsAny(line, "True", "TRUE", "true"))
        flag = true;
}

} // namespace apx
