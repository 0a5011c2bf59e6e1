/*
 * Collects the titles to skip from the AIG data and from the user's files into one shared list.
 * Each reader appends to what is already there, so neither may be taken to start from an empty
 * list. Repeats are dropped with a warning within one AIG document or one user file, but kept
 * between them.
 */
#include "liveries/dont_use_titles.h"

#include "core/log.h"
#include "core/text_helpers.h"
#include "core/xml_helpers.h"
#include "liveries/aig_regcodes.h"
#include "liveries/regcode_services.h"
#include "liveries/user_regcodes.h"

#include <exception>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

TitleList dontUseTitles;

TitleList& TitleList::operator=(std::initializer_list<std::string> titles)
{
    clear();
    for (const std::string& title : titles)
        push_back(title);
    return *this;
}

// Both containers must change together: the vector gives order and size, the set answers contains.
// A repeated title lengthens the vector but not the set.
void TitleList::push_back(const std::string& title)
{
    titles_.push_back(title);
    lookup_.insert(title);
}

void TitleList::clear()
{
    titles_.clear();
    lookup_.clear();
}

bool gf_isDontUseTitle(const std::string& title) { return dontUseTitles.contains(title); }

namespace {

// A lone title this short is no title of a livery.
constexpr size_t maxIgnoredTitleLength = 8;

void lf_readAigDontUseTitlesOf(const pugi::xml_document& document)
{
    std::unordered_set<std::string> seen;
    for (const pugi::xml_node& livery : gf_aigLiveries(document)) {
        const std::string title = livery.attribute("title").value();
        // An absent attribute reads as empty text, not null, so its first character can be tested
        // directly. Liveries with a reg text are left to the reader of the codes.
        if (title.empty() || *livery.attribute("reg").value() != '\0')
            continue;
        if (seen.insert(title).second)
            dontUseTitles.push_back(title);
        else
            gf_logWarning(fmt::format("don't use title \"{}\" not unique in AIG-regcodes", title));
    }
}

void lf_readMyDontUseTitlesOf(const fs::path& file)
{
    // Holds lone titles and the first items of longer lines alike. If a line with several items
    // comes first, a later lone line with the same title is warned about and not added; in the
    // other order the title is already in the list and stays there.
    std::unordered_set<std::string> titles;
    for (const std::string& line : gf_readMyRegcodeLines(file)) {
        if (line.empty())
            continue;
        const std::vector<std::string> items = gf_semicolonListToVector(line);
        if (items.size() == 1) {
            // Eight characters are still ignored, nine are kept. Ignored titles never enter the
            // set, so repeating them gives no warning.
            if (items[0].size() <= maxIgnoredTitleLength)
                continue;
            if (titles.insert(items[0]).second)
                dontUseTitles.push_back(items[0]);
            else
                gf_logWarning(fmt::format("don't use title \"{}\" not unique in file {}", items[0], file.string()));
        } else if (!titles.insert(items[0]).second) {
            gf_logWarning(fmt::format("title \"{}\" not unique in file {}", items[0], file.string()));
        }
    }
}

} // namespace

void gf_readAigDontUseTitles(const fs::path& path)
{
    const size_t before = dontUseTitles.size();
    pugi::xml_document document;
    if (!gf_loadXmlFile(document, path)) {
        gf_logWarning(fmt::format("Failed to load AIG-regcodes file {}", path.string()));
    } else {
        try {
            lf_readAigDontUseTitlesOf(document);
        } catch (const std::exception& e) {
            gf_logWarning(fmt::format("Error in reading AIG-regcodes file, what: {}", e.what()));
        }
    }
    // Taken from the growth of the list, so it includes titles added before an exception.
    const size_t count = dontUseTitles.size() - before;
    gf_logText(fmt::format("{} don't use title{} read", count, gf_pluralS(static_cast<int64_t>(count))));
}

void gf_readMyDontUseTitles()
{
    const size_t before = dontUseTitles.size();
    for (const fs::path& file : gf_myRegcodeFiles()) {
        // The try block stands inside the loop so that a file that fails does not stop the ones
        // after it.
        try {
            lf_readMyDontUseTitlesOf(file);
        } catch (const std::exception& e) {
            gf_logWarning(fmt::format("Error in reading regcode file {}, what: {}", file.string(), e.what()));
        }
    }
    const size_t count = dontUseTitles.size() - before;
    gf_logText(fmt::format("{} don't use title{} read from files in {}", count,
                           gf_pluralS(static_cast<int64_t>(count)), gf_myRegcodesFolder().string()));
}

} // namespace apx
