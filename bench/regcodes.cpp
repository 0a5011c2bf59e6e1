// The registration step of the livery index build on a heavy installation: the in-line codes
// of 6,000, 12,000 or 24,000 liveries, then 50,000 AIG codes (downloaded from a file URL,
// unzipped, parsed, unscrambled) and a user file of 4,000 codes, each tied to an installed
// title. The time per step should grow with the number of liveries and codes, not with
// their product.
#include "core/parameter_catalogue.h"
#include "core/scramble.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
#include "liveries/scanned_liveries.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_maker.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <list>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace {

using namespace apx;
namespace fs = std::filesystem;

constexpr int aigCodeCount = 50000;
constexpr int codesPerAigLivery = 4;
constexpr int userLineCount = 2000;

std::string airlineCode(int n)
{
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {letters[n % 26], letters[n / 26 % 26], letters[n / 676 % 26]};
}

std::string liveryTitle(int n) { return fmt::format("Bench {} L{:03} livery {}", airlineCode(n % 400), n % 60, n); }

// A third of the liveries declare a registration of their own; every 50th repeats one (a clash).
std::list<LiveryData> catalogue(int count)
{
    std::vector<LiveryData> liveries;
    liveries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        LiveryData livery;
        livery.airline = airlineCode(i % 400);
        livery.type = fmt::format("L{:03}", i % 60);
        livery.title = liveryTitle(i);
        if (i % 3 == 0)
            livery.regcode = fmt::format("IL-{:06}", i % 50 == 0 ? 0 : i);
        liveries.push_back(std::move(livery));
    }
    std::stable_sort(liveries.begin(), liveries.end());
    return {liveries.begin(), liveries.end()};
}

// 50,000 codes over the installed titles, so that every code is stored whatever the count.
std::string aigData(int liveryCount)
{
    pugi::xml_document document;
    pugi::xml_node top = document.append_child("AIG-regcodes");
    for (int e = 0; e < aigCodeCount / codesPerAigLivery; ++e) {
        pugi::xml_node node = top.append_child("livery");
        node.append_attribute("title") = liveryTitle(e * 7 % liveryCount).c_str();
        std::string codes;
        for (int c = 0; c < codesPerAigLivery; ++c)
            codes += (c ? "," : "") + gf_encryptRegcode(fmt::format("AG-{:06}", e * codesPerAigLivery + c));
        node.append_attribute("reg") = codes.c_str();
        if (e % 100 == 0)
            node.append_attribute("special") = "true";
    }
    std::ostringstream text;
    document.save(text);
    return text.str();
}

std::string userFile(int liveryCount)
{
    std::string text;
    for (int l = 0; l < userLineCount; ++l)
        text += fmt::format("{};US-{:05},AG-{:06}\r\n", liveryTitle(l * 11 % liveryCount), l, l * 3);
    return text;
}

void buildIndex(const std::list<LiveryData>& liveries)
{
    // No category is switched off and saved: the bench has no settings file.
    for (CheckBoxParameter* option : {&LIGHT_AIRCRAFT, &HIGH_PERF_AIRCRAFT, &HELICOPTERS})
        option->value = false;
    liveryIndexBuilt = false;
    scannedLiveries = liveries;
    gf_buildLiveryIndex();
}

void BM_RegistrationStep(benchmark::State& state)
{
    const int liveryCount = static_cast<int>(state.range(0));
    test::TempDir dir;
    ::setenv("APX_DOWNLOAD_BASE", ("file://" + (dir / "server").string() + "/").c_str(), 1);
    for (const char* folder : {"input/my_regcodes", "output/info", "output/errors", "server"})
        fs::create_directories(folder);
    test::writeZip(dir / "server/AIG-regcodes.zip", {{"AIG-regcodes.xml", aigData(liveryCount)}});
    test::writeFile("input/my_regcodes/bench.txt", userFile(liveryCount));
    const std::list<LiveryData> liveries = catalogue(liveryCount);
    buildIndex(liveries);

    for (auto _ : state) {
        state.PauseTiming();
        liveryIndex.regcodeTitles.clear();
        liveryIndex.specialTitles.clear();
        scannedLiveries = liveries;
        state.ResumeTiming();
        gf_checkInlineRegcodes();
        gf_loadRegcodes();
    }
    scannedLiveries.clear();
    state.counters["liveries"] = liveryCount;
    state.counters["codes"] = static_cast<double>(liveryIndex.regcodeTitles.size());
    state.counters["us_per_livery"] =
        benchmark::Counter(static_cast<double>(liveryCount), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    ::unsetenv("APX_DOWNLOAD_BASE");
}
BENCHMARK(BM_RegistrationStep)->ArgName("liveries")->Arg(6000)->Arg(12000)->Arg(24000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
