/*
 * Cuts, joins and formats short texts. The list functions share one splitter, which trims each
 * item, and joining the items again with bare commas is how blanks around commas get removed.
 * Upper-casing changes ASCII letters only and ignores the locale, so the bytes of UTF-8 letters
 * pass through unchanged. The functions keep no state between calls.
 */
#include "core/text_helpers.h"

#include <cmath>
#include <utility>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

std::string gf_trim(std::string_view text)
{
    const auto first = text.find_first_not_of(blankSet);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blankSet);
    return std::string(text.substr(first, last - first + 1));
}

namespace {
// Items as a line reader takes lines: a separator at the very end adds no empty item.
template <typename Container>
Container splitList(const std::string& text, char separator, Container items = {})
{
    size_t start = 0;
    // For "a, b,," the items are "a", "b" and "": the last comma ends the empty third item, start
    // becomes 6, the text's size, and the loop stops. An empty text gives no items.
    while (start < text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        items.push_back(gf_trim(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return items;
}
} // namespace

std::vector<std::string> gf_commaListToVector(const std::string& text)
{
    std::vector<std::string> items;
    items.reserve(24);
    return splitList(text, ',', std::move(items));
}

std::vector<std::string> gf_semicolonListToVector(const std::string& text)
{
    std::vector<std::string> items;
    items.reserve(16);
    return splitList(text, ';', std::move(items));
}

std::list<std::string> gf_commaListToList(const std::string& text) { return splitList<std::list<std::string>>(text, ','); }

// With "a:b:c" the result is "a" and after keeps what the caller had in it. The text must not be a
// view into after, which is changed before the result is copied.
std::string gf_splitAtColon(std::string_view text, std::string& after)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        after.clear();
        return std::string(text);
    }
    if (text.find(':', colon + 1) == std::string_view::npos)
        after = std::string(text.substr(colon + 1));
    return std::string(text.substr(0, colon));
}

void gf_removeBlanksAroundCommas(std::string& text)
{
    if (text.find_first_of(blankSet) == std::string::npos)
        return;
    const auto items = gf_commaListToVector(text);
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += items[i];
    }
    text = std::move(joined);
}

std::string gf_upperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool gf_equalsUpperCase(const std::string& word, std::string text)
{
    return gf_upperAscii(std::move(text)) == word;
}

std::string gf_pathTagText(std::string_view line)
{
    constexpr std::string_view open = "<Path>", close = "</Path>";
    std::string result;
    result.reserve(256);
    const auto start = line.find(open);
    const auto end = line.find(close);
    if (start == std::string_view::npos || end == std::string_view::npos)
        return result;
    const auto from = start + open.size();
    // A closing tag ahead of the opening one would make end - from wrap round, so in that case the
    // rest of the line is taken.
    result = end >= from ? line.substr(from, end - from) : line.substr(from);
    return result;
}

std::string gf_floatToText(float value)
{
    // 5.0 gives "5" and 2.5 gives "2.5". Infinity equals its own truncation, so without the finite
    // test it would come out as "inf" here instead of "INF" below.
    if (std::isfinite(value) && value == std::trunc(value))
        return fmt::format("{:.0f}", value);
    return fmt::format("{:.1F}", value);
}

std::string gf_latLonToText(LatLon position) { return fmt::format("{:.6f},{:.6f}", position.lat, position.lon); }

uint32_t gf_countFilesInFolder(const fs::path& folder)
{
    if (!fs::exists(folder))
        return 0;
    uint32_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            ++count;
    return count;
}

} // namespace apx
