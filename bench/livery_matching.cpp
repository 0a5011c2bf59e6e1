// Livery matching on an index of 20,000 liveries: matches per second over a fixed mix of
// aircraft (registration hits, airline and type, similar types, generic, Light fallbacks,
// misses), with RANDOM off and on and with 0 or 5,000 special titles; and the slowest single
// match, also on a type whose 3,000 candidates are nearly all special.
#include "core/dbase.h"
#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "liveries/livery_index.h"
#include "liveries/livery_matching.h"
#include "liveries/scanned_liveries.h"
#include "tests/support/temp_dir.h"
#include "traffic/aircraft.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <vector>

namespace {

using namespace apx;

constexpr int liveryCount = 20000;
constexpr int airlineCount = 400;
constexpr int largeTypeCount = 60; // in similar groups of three
constexpr int lightTypeCount = 12;
constexpr int genericTypeCount = 20;
constexpr int registrationCount = 15000;
constexpr int aircraftCount = 10000;
constexpr int worstCandidates = 3000;

std::string airlineCode(int n)
{
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {letters[n % 26], letters[n / 26 % 26], letters[n / 676 % 26]};
}

std::string largeType(int n) { return fmt::format("L{:03}", n); }
std::string lightType(int n) { return fmt::format("S{:03}", n); }
std::string registration(int n) { return fmt::format("D-{:04}", n); }

void fillDbase()
{
    dbase = Dbase{};
    for (int t = 0; t < largeTypeCount; ++t)
        dbase.dbLargeTypes.insert(largeType(t));
    for (int t = 0; t < largeTypeCount; t += 3)
        dbase.dbSimilarTypeGroups.push_back({largeType(t), largeType(t + 1), largeType(t + 2)});
    // The registrations of the registration-code table are known with their airline and operator.
    for (int r = 0; r < registrationCount; ++r) {
        const std::string airline = airlineCode(r % airlineCount);
        dbase.dbRegistrations[registration(r)] = {airline, largeType(r % largeTypeCount), airline, false};
    }
}

// Every airline has liveries of the first two members of its groups, never the third, so the
// third is found by similar type.
std::vector<LiveryData> catalogue()
{
    std::vector<LiveryData> liveries;
    liveries.reserve(liveryCount);
    for (int i = 0; static_cast<int>(liveries.size()) < liveryCount; ++i) {
        LiveryData livery;
        const int group = i % (largeTypeCount / 3);
        livery.airline = airlineCode(i % airlineCount);
        livery.type = largeType(group * 3 + (i / airlineCount) % 2);
        livery.cargo = i % 10 == 0;
        livery.title = fmt::format("{} {} livery {}", livery.airline, livery.type, i);
        liveries.push_back(std::move(livery));
        if (i % 20 == 0) {
            LiveryData other = liveries.back();
            const bool generic = i % 40 == 0;
            other.airline = generic ? "ZZZ" : airlineCode((i + 7) % airlineCount);
            other.type = generic ? largeType((i / 40) % genericTypeCount * 3) : lightType((i / 20) % lightTypeCount);
            other.title = fmt::format("{} {} extra {}", other.airline, other.type, i);
            other.cargo = false;
            liveries.push_back(std::move(other));
        }
    }
    return liveries;
}

void buildIndex(std::vector<LiveryData> liveries)
{
    liveryIndexBuilt = false;
    std::stable_sort(liveries.begin(), liveries.end());
    scannedLiveries.assign(liveries.begin(), liveries.end());
    gf_buildLiveryIndex();
    scannedLiveries.clear();
}

void registerCodes(int specialCount)
{
    std::vector<std::string_view> titles(liveryIndex.titles.begin(), liveryIndex.titles.end());
    std::sort(titles.begin(), titles.end());
    for (int r = 0; r < registrationCount; ++r)
        liveryIndex.regcodeTitles[registration(r)] = titles[static_cast<size_t>(r * 7) % titles.size()];
    for (int s = 0; s < specialCount; ++s)
        liveryIndex.specialTitles.insert(titles[static_cast<size_t>(s * 3) % titles.size()]);
}

Aircraft plane(std::string airline, std::string type, std::string reg = "", bool cargo = false)
{
    Aircraft a;
    a.airline = std::move(airline);
    a.type = std::move(type);
    a.registration = std::move(reg);
    a.cargo = cargo;
    a.callsignKey = "BENCH1";
    a.category = gf_categoryOfType(a.type);
    return a;
}

// 30 % registrations, 40 % airline and type, 10 % similar types, 10 % generic, 5 % Light
// fallbacks, 5 % misses.
std::vector<Aircraft> trafficMix()
{
    std::vector<Aircraft> mix;
    mix.reserve(aircraftCount);
    for (int i = 0; i < aircraftCount; ++i) {
        const int kind = i % 20;
        const int group = i % (largeTypeCount / 3);
        const std::string airline = airlineCode(i % airlineCount);
        if (kind < 6)
            mix.push_back(plane(airline, largeType(group * 3), registration(i % registrationCount), i % 10 == 0));
        else if (kind < 14)
            mix.push_back(plane(airline, largeType(group * 3 + i % 2), "", i % 10 == 0));
        else if (kind < 16)
            mix.push_back(plane(airline, largeType(group * 3 + 2)));
        else if (kind < 18)
            mix.push_back(plane("QQQ", largeType(i % genericTypeCount * 3)));
        else if (kind < 19)
            mix.push_back(plane("QQQ", fmt::format("X{:03}", i % 50)));
        else
            mix.push_back(plane("QQQ", largeType(i % genericTypeCount * 3 + 1)));
    }
    return mix;
}

// The index build also loads the registration codes: in a folder of its own, without AIG data.
struct Setup {
    test::TempDir dir;
    Setup()
    {
        std::filesystem::create_directories(dir / "no-server");
        ::setenv("APX_DOWNLOAD_BASE", ("file://" + (dir / "no-server").string() + "/").c_str(), 1);
        MATCHING_DEPTH.value = 4;
        fillDbase();
        gf_openLog();
    }
};

// LOG on, the program's default, writes a line per match into the open log.
void useLog(benchmark::State& state, int64_t on)
{
    LOG.value = state.range(on) != 0;
}

// Paused: the log starts again, so that it does not grow without end.
void restartLog(benchmark::State& state)
{
    if (!LOG.value)
        return;
    state.PauseTiming();
    gf_closeLog();
    gf_openLog();
    state.ResumeTiming();
}

double slowestMatchMicroseconds(const std::vector<Aircraft>& mix)
{
    double slowest = 0;
    for (const Aircraft& a : mix) {
        Aircraft copy = a;
        const auto start = std::chrono::steady_clock::now();
        gf_matchLiveLivery(copy);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(copy.liveryTitle);
        slowest = std::max(slowest, took.count());
    }
    return slowest;
}

void BM_Match(benchmark::State& state)
{
    static Setup setup;
    RANDOM.value = state.range(0) != 0;
    useLog(state, 2);
    buildIndex(catalogue());
    registerCodes(static_cast<int>(state.range(1)));
    const std::vector<Aircraft> mix = trafficMix();
    size_t matched = 0;
    for (auto _ : state) {
        for (const Aircraft& a : mix) {
            Aircraft copy = a;
            gf_matchLiveLivery(copy);
            matched += !copy.liveryTitle.empty();
        }
        restartLog(state);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * aircraftCount);
    state.counters["matched_share"] = static_cast<double>(matched) / (static_cast<double>(state.iterations()) * aircraftCount);
    state.counters["slowest_us"] = slowestMatchMicroseconds(mix);
}
BENCHMARK(BM_Match)->ArgNames({"random", "specials", "log"})->ArgsProduct({{0, 1}, {0, 5000}, {1, 0}})->MeasureProcessCPUTime();

// One airline and type with 3,000 candidates of which only the last is not special: every
// match ends in the filtering pass over all candidates.
void BM_MatchWorst(benchmark::State& state)
{
    static Setup setup;
    RANDOM.value = state.range(0) != 0;
    useLog(state, 1);
    std::vector<LiveryData> liveries = catalogue();
    for (int i = 0; i < worstCandidates; ++i) {
        LiveryData livery;
        livery.airline = "WST";
        livery.type = largeType(0);
        livery.title = fmt::format("Worst case livery {:04}", i);
        liveries.push_back(std::move(livery));
    }
    buildIndex(std::move(liveries));
    for (int i = 0; i + 1 < worstCandidates; ++i)
        liveryIndex.specialTitles.insert(gf_liveryIndexTitle(fmt::format("Worst case livery {:04}", i)));
    const std::vector<Aircraft> worst(100, plane("WST", largeType(0)));
    for (auto _ : state) {
        Aircraft copy = worst.front();
        gf_matchLiveLivery(copy);
        benchmark::DoNotOptimize(copy.liveryTitle);
        if (state.iterations() % 100000 == 0)
            restartLog(state);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["slowest_us"] = slowestMatchMicroseconds(worst);
}
BENCHMARK(BM_MatchWorst)->ArgNames({"random", "log"})->ArgsProduct({{0, 1}, {1, 0}})->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
