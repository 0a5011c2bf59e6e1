#include "liveries/dont_use_titles.h"

#include <algorithm>

namespace apx {

std::vector<std::string> dontUseTitles;

bool gf_isDontUseTitle(const std::string& title)
{
    return std::find(dontUseTitles.begin(), dontUseTitles.end(), title) != dontUseTitles.end();
}

} // namespace apx
