#include "liveries/livery_index.h"

#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "liveries/regcode_services.h"
#include "liveries/scanned_liveries.h"
#include "liveries/similar_models.h"
#include "shell/main_window.h"

#include <algorithm>
#include <deque>
#include <fmt/format.h>

namespace apx {

LiveryIndex liveryIndex;
std::atomic<bool> liveryIndexBuilt{false};

namespace {

// Every title a build has met, once. Never emptied: views into it live for the process.
std::deque<std::string> titleStore;
std::unordered_set<std::string_view> storedTitles;

std::string_view lf_storedTitle(const std::string& title)
{
    if (const auto found = storedTitles.find(title); found != storedTitles.end())
        return *found;
    return *storedTitles.insert(titleStore.emplace_back(title)).first;
}

size_t lf_countScannedAirlines()
{
    size_t count = 0;
    const std::string* airline = nullptr;
    for (const LiveryData& livery : scannedLiveries)
        if (!airline || livery.airline != *airline) {
            airline = &livery.airline;
            ++count;
        }
    return count;
}

// Groups the sorted scanned liveries by airline, then type.
void lf_buildAirlineTypeLiveries()
{
    // Sized once: rehashing while tens of thousands of titles and airlines go in costs more.
    liveryIndex.titles.reserve(scannedLiveries.size());
    storedTitles.reserve(storedTitles.size() + scannedLiveries.size());
    liveryIndex.airlineTypeLiveries.reserve(lf_countScannedAirlines());
    std::string airline;
    std::string type;
    std::vector<LiveryEntry> pending;
    pending.reserve(128);
    CodeMap<std::vector<LiveryEntry>> typeMap;
    const auto flushList = [&] {
        if (pending.empty())
            return;
        typeMap.try_emplace(type, pending.begin(), pending.end());
        pending.clear();
    };
    const auto flushAirline = [&] {
        if (typeMap.empty())
            return;
        liveryIndex.airlineTypeLiveries.try_emplace(airline, std::move(typeMap));
        typeMap.clear();
    };
    for (const LiveryData& livery : scannedLiveries) {
        if (livery.type != type) {
            flushList();
            type = livery.type;
        }
        if (livery.airline != airline) {
            flushList();
            flushAirline();
            airline = livery.airline;
        }
        const std::string_view title = lf_storedTitle(livery.title);
        liveryIndex.titles.insert(title);
        pending.push_back({title, livery.cargo});
    }
    flushList();
    flushAirline();
}

void lf_buildAirlineTitleMaps()
{
    for (auto& kind : liveryIndex.airlineTypeTitles)
        kind.reserve(liveryIndex.airlineTypeLiveries.size());
    for (const auto& [airline, types] : liveryIndex.airlineTypeLiveries) {
        std::array<CodeMap<TitleViews>, 2> kinds;
        for (const auto& [type, entries] : types) {
            std::array<TitleViews, 2> views;
            for (const LiveryEntry& entry : entries)
                views[entry.cargo].push_back(entry.title);
            for (size_t k = 0; k < 2; ++k)
                if (!views[k].empty())
                    kinds[k].try_emplace(type, std::move(views[k]));
        }
        for (size_t k = 0; k < 2; ++k)
            if (!kinds[k].empty())
                liveryIndex.airlineTypeTitles[k].try_emplace(airline, std::move(kinds[k]));
    }
}

void lf_buildTypeTitleMaps()
{
    for (const auto& [airline, types] : liveryIndex.airlineTypeLiveries)
        for (const auto& [type, entries] : types)
            for (const LiveryEntry& entry : entries)
                liveryIndex.typeTitles[entry.cargo][type].push_back(entry.title);
}

// The names 20 to a line, each line two blanks first and the names joined by ",".
void lf_logNameList(const std::vector<std::string>& names, std::vector<std::string>* target)
{
    std::string line = "  ";
    size_t count = 0;
    for (const std::string& name : names) {
        if (target)
            target->push_back(name);
        line += name;
        line += ',';
        if (++count % 20 == 0) {
            line.pop_back();
            gf_logText(line);
            line = "  ";
        }
    }
    if (line.size() > 2) {
        line.pop_back();
        gf_logText(line);
    }
}

void lf_logGenericLiveries()
{
    const auto generic = liveryIndex.airlineTypeLiveries.find("ZZZ");
    if (generic == liveryIndex.airlineTypeLiveries.end()) {
        gf_logText("No generic liveries");
        return;
    }
    std::vector<std::string> types;
    for (const auto& entry : generic->second)
        types.push_back(entry.first);
    std::sort(types.begin(), types.end());
    gf_logText(fmt::format("{} model{} have a generic livery", types.size(), types.size() == 1 ? "" : "s"));
    lf_logNameList(types, nullptr);
}

struct CategorySwitch {
    CheckBoxParameter& option;
    const char* text;
};

// The traffic option of a category that can be switched off for want of liveries.
const CategorySwitch* lf_categorySwitch(int32_t category)
{
    static const CategorySwitch light{LIGHT_AIRCRAFT,
                                      "{} temporary switched off because you do not have light aircraft installed"};
    static const CategorySwitch highPerf{
        HIGH_PERF_AIRCRAFT, "{} temporary switched off because you do not have High Perf aircraft installed"};
    static const CategorySwitch rotorcraft{HELICOPTERS,
                                           "{} temporary switched off because you do not have Helicopters installed"};
    switch (category) {
    case Light:
        return &light;
    case HighPerf:
        return &highPerf;
    case Rotorcraft:
        return &rotorcraft;
    default:
        return nullptr;
    }
}

void lf_switchOffCategory(int32_t category)
{
    const CategorySwitch* entry = lf_categorySwitch(category);
    if (!entry)
        return;
    if (entry->option.value) {
        entry->option.setAndSave(false);
        entry->option.setCheckMark();
        gf_logText(fmt::format(fmt::runtime(entry->text), entry->option.name));
    }
    entry->option.enable(false);
}

void lf_logCategoryStatistics(int32_t category)
{
    std::array<size_t, 2> counts{};
    std::vector<std::string> types;
    for (size_t k = 0; k < 2; ++k) {
        for (const auto& [type, titles] : liveryIndex.typeTitles[k]) {
            if (gf_categoryOfType(type) != category)
                continue;
            counts[k] += titles.size();
            types.push_back(type);
        }
    }
    const std::string_view name = gf_categoryName(category);
    if (types.empty()) {
        gf_logText(fmt::format("Category {}: No livery found", name));
        lf_switchOffCategory(category);
        return;
    }
    std::string line = fmt::format("Category {}: {} pax liverie{}", name, counts[0], counts[0] == 1 ? "" : "s");
    if (counts[1] != 0)
        line += fmt::format(" and {} cargo liverie{}", counts[1], counts[1] > 1 ? "s" : "");
    gf_logText(line);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    lf_logNameList(types, gf_categoryTypeList(category));
}

} // namespace

void gf_buildLiveryIndex()
{
    if (liveryIndexBuilt) {
        gf_logText("Processing scanned liveries skipped; already done in previous start-up");
        return;
    }
    gf_logText("");
    gf_logText("Processing scanned liveries");
    // A rescan in the same process starts from empty tables; the stored titles stay.
    liveryIndex = LiveryIndex{};
    mainWindow.liveryCount = static_cast<int64_t>(scannedLiveries.size());
    mainWindow.invalidate(indicatorBand);

    lf_buildAirlineTypeLiveries();
    lf_buildAirlineTitleMaps();
    gf_checkInlineRegcodes();
    gf_loadRegcodes();
    gf_logText(fmt::format("{} registration codes", liveryIndex.regcodeTitles.size()));
    lf_buildTypeTitleMaps();
    gf_logText(fmt::format("{} airlines, {} pax aircraft models and {} cargo aircraft models",
                           liveryIndex.airlineTypeLiveries.size(), liveryIndex.typeTitles[0].size(),
                           liveryIndex.typeTitles[1].size()));
    gf_buildSimilarModelMaps();
    lf_logGenericLiveries();
    for (auto* list : {&liveryIndex.lightTypes, &liveryIndex.buzjetTypes, &liveryIndex.rotorcraftTypes})
        list->reserve(32);
    for (int32_t category = Light; category <= Rotorcraft; ++category)
        lf_logCategoryStatistics(category);
    liveryIndexBuilt = true;
}

std::string_view gf_liveryIndexTitle(std::string_view text)
{
    const auto found = liveryIndex.titles.find(text);
    return found == liveryIndex.titles.end() ? std::string_view() : *found;
}

bool gf_liveryIndexHasAirlineType(const std::string& airline, const std::string& type)
{
    const auto types = liveryIndex.airlineTypeLiveries.find(airline);
    return types != liveryIndex.airlineTypeLiveries.end() && types->second.contains(type);
}

bool gf_liveryIndexHasType(const std::string& type)
{
    return liveryIndex.typeTitles[0].contains(type) || liveryIndex.typeTitles[1].contains(type);
}

std::vector<std::string>* gf_categoryTypeList(int32_t category)
{
    switch (category) {
    case Light:
        return &liveryIndex.lightTypes;
    case Buzjets:
        return &liveryIndex.buzjetTypes;
    case Rotorcraft:
        return &liveryIndex.rotorcraftTypes;
    default:
        return nullptr;
    }
}

std::vector<std::string> gf_liveryIndexAirlineCodes()
{
    std::vector<std::string> codes;
    codes.reserve(liveryIndex.airlineTypeLiveries.size());
    for (const auto& entry : liveryIndex.airlineTypeLiveries)
        codes.push_back(entry.first.substr(0, 3));
    return codes;
}

} // namespace apx
