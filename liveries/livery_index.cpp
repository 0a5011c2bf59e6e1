#include "liveries/livery_index.h"

#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/work_parts.h"
#include "liveries/inline_regcodes.h"
#include "liveries/regcode_services.h"
#include "liveries/scanned_liveries.h"
#include "liveries/similar_models.h"
#include "shell/main_window.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>
#include <fmt/format.h>

namespace apx {

LiveryIndex liveryIndex;
std::atomic<bool> liveryIndexBuilt{false};

namespace {

// Every title a build has met, once, in shards by the title's hash so that several threads can
// store titles at once. Never emptied: views into them live for the process.
struct TitleShard {
    std::deque<std::string> texts;
    std::unordered_set<std::string_view> views;
};
constexpr size_t titleShardCount = 8;
std::array<TitleShard, titleShardCount> titleShards;

std::string_view lf_storedTitle(TitleShard& shard, const std::string& title)
{
    if (const auto found = shard.views.find(title); found != shard.views.end())
        return *found;
    return *shard.views.insert(shard.texts.emplace_back(title)).first;
}

// What the tables are made from: the sorted scanned liveries in list order, the stored title of
// each, and where each airline's run of records begins (with the record count last).
struct TableSource {
    LiveryRecords records;
    std::vector<std::string_view> titles;
    std::vector<size_t> airlineStarts;
};

TableSource lf_tableSource(LiveryRecords records)
{
    TableSource source;
    source.records = std::move(records);
    for (size_t i = 0; i < source.records.size(); ++i)
        if (i == 0 || source.records[i]->airline != source.records[i - 1]->airline)
            source.airlineStarts.push_back(i);
    source.airlineStarts.push_back(source.records.size());
    source.titles.resize(source.records.size());
    return source;
}

// Parts of about this many records keep the threads busy without costing much to hand out.
constexpr size_t recordsPerPart = 512;

void lf_storeTitles(TableSource& source, int32_t threads)
{
    const size_t count = source.records.size();
    std::vector<uint8_t> shardOf(count);
    gf_runParts(gf_partCount(count, recordsPerPart), threads, [&](size_t part) {
        for (size_t i = part * recordsPerPart; i < std::min(count, (part + 1) * recordsPerPart); ++i)
            shardOf[i] = static_cast<uint8_t>(std::hash<std::string_view>{}(source.records[i]->title) % titleShardCount);
    });
    gf_runParts(titleShardCount, threads, [&](size_t part) {
        TitleShard& shard = titleShards[part];
        // Sized once: rehashing while tens of thousands of titles go in costs more.
        shard.views.reserve(shard.views.size() + static_cast<size_t>(std::count(shardOf.begin(), shardOf.end(), part)));
        for (size_t i = 0; i < count; ++i)
            if (shardOf[i] == part)
                source.titles[i] = lf_storedTitle(shard, source.records[i]->title);
    });
}

void lf_fillTitleSet(const TableSource& source)
{
    liveryIndex.titles.reserve(source.titles.size());
    for (const std::string_view title : source.titles)
        liveryIndex.titles.insert(title);
}

using AirlineTypeLiveries = decltype(LiveryIndex::airlineTypeLiveries);
using AirlineTypeTitles = decltype(LiveryIndex::airlineTypeTitles)::value_type;

// One airline's entries of airlineTypeLiveries and of both airlineTypeTitles tables, made apart
// from the other airlines as nodes that the index takes without allocating again.
struct AirlineTables {
    AirlineTypeLiveries::node_type types;
    std::array<AirlineTypeTitles::node_type, 2> kinds;
};

// Groups the airline's records by type, each type's entries in list order; pending is room
// for one type's entries.
void lf_groupAirlineTypes(const TableSource& source, size_t begin, size_t end,
                          CodeMap<std::vector<LiveryEntry>>& types, std::vector<LiveryEntry>& pending)
{
    const std::string* type = nullptr;
    const auto flushList = [&] {
        if (!pending.empty())
            types.try_emplace(*type, pending.begin(), pending.end());
        pending.clear();
    };
    for (size_t i = begin; i < end; ++i) {
        const LiveryData& livery = *source.records[i];
        if (!type || livery.type != *type) {
            flushList();
            type = &livery.type;
        }
        pending.push_back({source.titles[i], livery.cargo});
    }
    flushList();
}

// Per type, the pax (0) and cargo (1) title views of a run of airlines, in list order.
using KindTypeTitles = std::array<CodeMap<TitleViews>, 2>;

// The airline's types split into pax and cargo title views, which are also appended to the
// type lists of its run of airlines.
void lf_splitAirlineKinds(const CodeMap<std::vector<LiveryEntry>>& types, std::array<CodeMap<TitleViews>*, 2> kinds,
                          KindTypeTitles& typeTitles)
{
    for (const auto& [type, entries] : types) {
        std::array<TitleViews, 2> views;
        for (const LiveryEntry& entry : entries)
            views[entry.cargo].push_back(entry.title);
        for (size_t k = 0; k < 2; ++k) {
            if (views[k].empty())
                continue;
            TitleViews& all = typeTitles[k][type];
            all.insert(all.end(), views[k].begin(), views[k].end());
            kinds[k]->try_emplace(type, std::move(views[k]));
        }
    }
}

// A node of the map's type with the key and an empty value, made in the given map.
template <typename Map>
typename Map::node_type lf_newNode(Map& maker, const std::string& key)
{
    return maker.extract(maker.try_emplace(key).first);
}

// Makes the airlines' nodes on one thread; a kind node that stays empty is kept for the next airline.
class AirlineNodeMaker {
public:
    AirlineTables make(const TableSource& source, size_t airline, KindTypeTitles& typeTitles)
    {
        const size_t begin = source.airlineStarts[airline];
        const std::string& code = source.records[begin]->airline;
        AirlineTables tables;
        tables.types = lf_newNode(typeMaps_, code);
        lf_groupAirlineTypes(source, begin, source.airlineStarts[airline + 1], tables.types.mapped(), pending_);
        for (auto& spare : spareKinds_) {
            if (spare.empty())
                spare = lf_newNode(kindMaps_, code);
            else
                spare.key() = code;
        }
        lf_splitAirlineKinds(tables.types.mapped(), {&spareKinds_[0].mapped(), &spareKinds_[1].mapped()}, typeTitles);
        for (size_t k = 0; k < 2; ++k)
            if (!spareKinds_[k].mapped().empty())
                tables.kinds[k] = std::move(spareKinds_[k]);
        return tables;
    }

private:
    std::vector<LiveryEntry> pending_;
    AirlineTypeLiveries typeMaps_;
    AirlineTypeTitles kindMaps_;
    std::array<AirlineTypeTitles::node_type, 2> spareKinds_;
};

// The airlines' entries into the index in list order; a repeated airline keeps its first.
void lf_insertAirlineTypeLiveries(std::vector<AirlineTables>& airlines)
{
    liveryIndex.airlineTypeLiveries.reserve(airlines.size());
    for (AirlineTables& tables : airlines)
        liveryIndex.airlineTypeLiveries.insert(std::move(tables.types));
}

void lf_insertAirlineTypeTitles(std::vector<AirlineTables>& airlines, size_t kind)
{
    liveryIndex.airlineTypeTitles[kind].reserve(airlines.size());
    for (AirlineTables& tables : airlines)
        if (!tables.kinds[kind].empty())
            liveryIndex.airlineTypeTitles[kind].insert(std::move(tables.kinds[kind]));
}

// Each type's titles of all airlines in list order: the runs' lists one after another.
void lf_buildTypeTitleMaps(const std::vector<KindTypeTitles>& runs)
{
    for (const KindTypeTitles& run : runs)
        for (size_t k = 0; k < 2; ++k)
            for (const auto& [type, titles] : run[k]) {
                TitleViews& all = liveryIndex.typeTitles[k][type];
                all.insert(all.end(), titles.begin(), titles.end());
            }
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

// Destroyed on a thread of its own, which the future awaits; at once without one.
template <typename Object>
std::future<void> lf_destroy(Object&& object, bool apart)
{
    auto held = std::make_unique<std::remove_reference_t<Object>>(std::move(object));
    if (!apart)
        return {};
    return std::async(std::launch::async, [held = std::move(held)]() mutable { held.reset(); });
}

} // namespace

struct LiveryIndexStart::Work {
    TableSource source;
    std::vector<AirlineTables> airlines;
    // The type lists of each part's airlines.
    std::vector<KindTypeTitles> typeTitleRuns;
    InlineRegcodeFindings inlineFindings;
    bool threaded = false;
    // Last, so that their threads have ended before the data above goes.
    std::future<void> previousIndex;
    std::future<void> tables;
    std::future<void> emptiedList;
};

namespace {

void lf_makeAirlineParts(LiveryIndexStart::Work& work, int32_t threads, const std::function<void()>& inlineCodes)
{
    const size_t airlineCount = work.source.airlineStarts.size() - 1;
    work.airlines.resize(airlineCount);
    const size_t perPart = std::max<size_t>(1, airlineCount / (static_cast<size_t>(threads) * 8));
    // Part 0 fills the title set, part 1 takes the in-line codes unless a thread of their own
    // does, the others make the airlines' nodes.
    const size_t singleParts = inlineCodes ? 2 : 1;
    const size_t airlineParts = gf_partCount(airlineCount, perPart);
    work.typeTitleRuns.resize(airlineParts);
    gf_runParts(singleParts + airlineParts, threads, [&](size_t part) {
        if (part == 0) {
            lf_fillTitleSet(work.source);
            return;
        }
        if (part < singleParts) {
            inlineCodes();
            return;
        }
        AirlineNodeMaker maker;
        KindTypeTitles& typeTitles = work.typeTitleRuns[part - singleParts];
        const size_t first = (part - singleParts) * perPart;
        for (size_t airline = first; airline < std::min(airlineCount, first + perPart); ++airline)
            work.airlines[airline] = maker.make(work.source, airline, typeTitles);
    });
}

void lf_insertAirlineParts(LiveryIndexStart::Work& work, int32_t threads)
{
    gf_runParts(4, threads, [&](size_t part) {
        if (part == 0)
            lf_insertAirlineTypeLiveries(work.airlines);
        else if (part == 1)
            lf_buildTypeTitleMaps(work.typeTitleRuns);
        else
            lf_insertAirlineTypeTitles(work.airlines, part - 2);
    });
}

// Every table that comes straight from scannedLiveries, and the in-line codes, on the given
// threads; the in-line codes on one more of their own when inlineApart is set.
void lf_makeTables(LiveryIndexStart::Work& work, LiveryRecords records, int32_t threads, bool inlineApart)
{
    work.source = lf_tableSource(std::move(records));
    lf_storeTitles(work.source, threads);
    const std::function<void()> takeInlineCodes = [&work] {
        work.inlineFindings = gf_takeInlineRegcodes(work.source.titles);
    };
    std::future<void> inlineCodes;
    if (inlineApart)
        inlineCodes = std::async(std::launch::async, takeInlineCodes);
    lf_makeAirlineParts(work, threads, inlineApart ? nullptr : takeInlineCodes);
    lf_insertAirlineParts(work, threads);
    if (inlineCodes.valid())
        inlineCodes.get();
}

} // namespace

namespace {

// A rescan in the same process starts from empty tables; the stored titles stay. The old
// tables are out of every reader's reach once moved out, so they can go on another thread.
LiveryIndex lf_takePreviousTables()
{
    return liveryIndexBuilt ? LiveryIndex{} : std::exchange(liveryIndex, LiveryIndex{});
}

// Small enough that a step ends long before the walk has its next results.
constexpr size_t entriesPerDropStep = 64;

template <typename Table>
bool lf_eraseSome(Table& table)
{
    if (table.empty())
        return false;
    for (size_t i = 0; i < entriesPerDropStep && !table.empty(); ++i)
        table.erase(table.begin());
    return true;
}

} // namespace

PreviousIndexDrop::PreviousIndexDrop() : tables_(lf_takePreviousTables()) {}

bool PreviousIndexDrop::step()
{
    // The titles last: while any entry is left, its title is too.
    LiveryIndex& t = tables_;
    return lf_eraseSome(t.airlineTypeLiveries) || lf_eraseSome(t.airlineTypeTitles[0]) ||
           lf_eraseSome(t.airlineTypeTitles[1]) || lf_eraseSome(t.typeTitles[0]) || lf_eraseSome(t.typeTitles[1]) ||
           lf_eraseSome(t.regcodeTitles) || lf_eraseSome(t.specialTitles) || lf_eraseSome(t.titles);
}

LiveryIndex PreviousIndexDrop::rest() { return std::exchange(tables_, LiveryIndex{}); }

LiveryIndexStart::LiveryIndexStart(int32_t threads)
    : LiveryIndexStart(threads, gf_scannedLiveryRecords(), lf_takePreviousTables())
{
}

LiveryIndexStart::LiveryIndexStart(int32_t threads, LiveryRecords records, LiveryIndex previous)
{
    if (liveryIndexBuilt)
        return;
    work_ = std::make_unique<Work>();
    work_->threaded = threads > 0;
    if (threads <= 0) {
        lf_destroy(std::move(previous), false);
        lf_makeTables(*work_, std::move(records), 1, false);
        return;
    }
    int32_t lanes = threads;
    // Every entry's title is in titles, which a drop empties last.
    const bool previousApart = lanes >= 2 && !previous.titles.empty();
    if (previousApart)
        --lanes;
    work_->previousIndex = lf_destroy(std::move(previous), previousApart);
    // Few threads are better spent on the tables, with the in-line codes as one of their parts.
    const bool inlineApart = lanes >= 4;
    if (inlineApart)
        --lanes;
    work_->tables =
        std::async(std::launch::async, [work = work_.get(), records = std::move(records), lanes, inlineApart]() mutable {
            lf_makeTables(*work, std::move(records), lanes, inlineApart);
        });
}

LiveryIndexStart::~LiveryIndexStart() = default;

void gf_buildLiveryIndex(LiveryIndexStart& started)
{
    if (!started.work_) {
        gf_logText("Processing scanned liveries skipped; already done in previous start-up");
        scannedLiveries.clear();
        return;
    }
    gf_logText("");
    gf_logText("Processing scanned liveries");
    mainWindow.liveryCount = static_cast<int64_t>(scannedLiveries.size());
    mainWindow.invalidate(indicatorBand);

    LiveryIndexStart::Work& work = *started.work_;
    if (work.tables.valid())
        work.tables.get();
    // Nothing reads the liveries any more: they go while the rest is built.
    work.emptiedList = lf_destroy(std::exchange(scannedLiveries, {}), work.threaded);
    gf_reportInlineRegcodes(work.inlineFindings);
    gf_loadRegcodes();
    gf_logText(fmt::format("{} registration codes", liveryIndex.regcodeTitles.size()));
    gf_logText(fmt::format("{} airlines, {} pax aircraft models and {} cargo aircraft models",
                           liveryIndex.airlineTypeLiveries.size(), liveryIndex.typeTitles[0].size(),
                           liveryIndex.typeTitles[1].size()));
    gf_buildSimilarModelMaps();
    lf_logGenericLiveries();
    for (auto* list : {&liveryIndex.lightTypes, &liveryIndex.buzjetTypes, &liveryIndex.rotorcraftTypes})
        list->reserve(32);
    for (int32_t category = Light; category <= Rotorcraft; ++category)
        lf_logCategoryStatistics(category);
    for (auto* apart : {&work.previousIndex, &work.emptiedList})
        if (apart->valid())
            apart->get();
    liveryIndexBuilt = true;
}

void gf_buildLiveryIndex()
{
    LiveryIndexStart started(gf_workThreads() - 1);
    gf_buildLiveryIndex(started);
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
