// The load of a full-size reference database (300,000 registrations, 6,000
// airlines, 10,000 types) beside pugixml's bare parse of the same file.
#include "core/dbase.h"
#include "core/scramble.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int typeCount = 10000;
constexpr int airlineCount = 6000;
constexpr int registrationCount = 300000;
constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view codeCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A letter, then three code characters.
std::string typeCode(int n)
{
    std::string code(1, letters[n % 26]);
    n /= 26;
    for (int i = 0; i < 3; ++i, n /= 36)
        code += codeCharacters[n % 36];
    return code;
}

std::string airlineCode(int n)
{
    return {letters[n % 26], letters[n / 26 % 26], letters[n / 676 % 26]};
}

// Country prefix, dash and four code characters: distinct for every n below 26^2 * 36^4.
std::string registration(int n)
{
    std::string text{letters[n % 26], letters[n / 26 % 26], '-'};
    n /= 676;
    for (int i = 0; i < 4; ++i, n /= 36)
        text += codeCharacters[n % 36];
    return text;
}

// Writes the items as comma-separated lists of perElement each, the last one shorter if they do
// not divide evenly: 10,000 types at 50 make 200 elements. perElement must not be 0, or the loop
// would not advance. The text goes out as it is, without XML escaping.
void writeList(std::ofstream& out, const char* section, const char* element, const char* attribute,
               const std::vector<std::string>& items, size_t perElement)
{
    out << '<' << section << ">\n";
    for (size_t i = 0; i < items.size(); i += perElement) {
        out << '\t' << '<' << element << ' ' << attribute << "=\"";
        for (size_t j = i; j < std::min(items.size(), i + perElement); ++j)
            out << (j == i ? "" : ",") << items[j];
        out << "\" />\n";
    }
    out << "</" << section << ">\n";
}

void writeFullSizeDatabase(const fs::path& path)
{
    // The codes are encrypted once and reused, so a type or airline has the same text in every
    // section that refers to it.
    std::vector<std::string> types, airlines;
    for (int i = 0; i < typeCount; ++i)
        types.push_back(apx::gf_encryptType(typeCode(i)));
    for (int i = 0; i < airlineCount; ++i)
        airlines.push_back(apx::gf_encryptAirline(airlineCode(i)));
    // There is no range check: from + count must stay within the list, so smaller type or airline
    // counts above need smaller slices below.
    const auto slice = [](const std::vector<std::string>& all, size_t from, size_t count) {
        return std::vector<std::string>(all.begin() + from, all.begin() + from + count);
    };

    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n";
    writeList(out, "aircrafts", "aircraft", "types", types, 50);
    // The slices for high performance, heavy, large, business jet and rotorcraft follow one
    // another without overlap, 0 to 6,999, so no type falls in two of these classes. Cargo and
    // similar types reuse parts of them.
    writeList(out, "high_performance", "hpf", "types", slice(types, 0, 200), 50);
    writeList(out, "heavy", "hvy", "types", slice(types, 200, 1500), 50);
    writeList(out, "large", "lar", "types", slice(types, 1700, 3000), 50);
    writeList(out, "buzjet", "bzj", "types", slice(types, 4700, 1500), 50);
    writeList(out, "rotorcraft", "rot", "types", slice(types, 6200, 800), 50);
    writeList(out, "cargo_types", "cargo_type", "types", slice(types, 200, 300), 50);
    // 3,000 types in groups of 6 make 500 groups.
    writeList(out, "similar_types", "similar", "types", slice(types, 0, 3000), 6);
    writeList(out, "ICAO_airlines", "ICAO", "codes", airlines, 50);
    writeList(out, "cargo_operators", "ICAO", "codes", slice(airlines, 0, 400), 50);
    out << "<publishers>\n";
    for (int i = 0; i < 300; ++i)
        out << fmt::format("\t<pub names=\"Publisher {0},P{0},Pub{0}\" />\n", i);
    out << "</publishers>\n<wingspans>\n";
    // Every second type gets a wingspan, 5,000 in all, between 10 and 79.8 meters: type 72 gets 10
    // + 2 and the decimal 2, so 12.2.
    for (int i = 0; i < typeCount; i += 2)
        out << fmt::format("\t<wingspan type=\"{}\" meters=\"{}.{}\" />\n", types[i], 10 + i % 70, i % 10);
    out << "</wingspans>\n<simaddonsP3D>\n\t<simaddonP3D arpts=\"";
    for (int i = 0; i < 400; ++i)
        out << (i ? "," : "") << "K" << airlineCode(i);
    out << "\" />\n</simaddonsP3D>\n<thirdpartiesP3D>\n";
    for (int i = 0; i < 200; ++i)
        out << fmt::format("\t<thirdpartieP3D pub=\"Publisher {0}\" arpts=\"E{1}{2},L{1}{3}\" />\n", i,
                           airlineCode(i), 20 + i % 150, 10 + i % 40);
    out << "</thirdpartiesP3D>\n<dbase>\n";
    for (int i = 0; i < registrationCount; ++i) {
        // Airlines and types repeat at different periods, which spreads the pairs. Every 7th entry
        // has the next airline as operator, with the modulo closing the circle: entry 5,999 has
        // airline 5,999 and operator 0. Every 13th is cargo.
        const int airline = i % airlineCount;
        out << fmt::format("\t<db reg=\"{}\" airl=\"{}\" type=\"{}\" opr=\"{}\" cargo=\"{}\" />\n",
                           apx::gf_encryptRegcode(registration(i)), airlines[airline], types[i % typeCount],
                           i % 7 == 0 ? airlines[(airline + 1) % airlineCount] : "", i % 13 == 0 ? 1 : 0);
    }
    out << "</dbase>\n";
}

// Owns the generated file for both benchmarks. The paths are relative, and members are built
// before the constructor body, so dir_ exists by the time anything is written.
class FullSizeDatabase {
public:
    FullSizeDatabase()
    {
        fs::create_directory("input");
        writeFullSizeDatabase(source);
    }
    const fs::path source = "dbase_full.xml";
    const fs::path target = fs::path("input") / "temp2.xml";

private:
    apx::test::TempDir dir_;
};

FullSizeDatabase& fullSize()
{
    // Built on the first call and shared afterwards. Both benchmarks call this before their timed
    // loop, so generating the file does not count.
    static FullSizeDatabase database;
    return database;
}

// Called paused: every iteration starts from memory given back to the system,
// as the one load at a program's start does, so that touching fresh pages
// counts in both figures alike.
void startCold(benchmark::State& state)
{
    malloc_trim(0);
    state.ResumeTiming();
}

void BM_PugixmlBareParse(benchmark::State& state)
{
    const fs::path& source = fullSize().source;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the document can be freed at a chosen point, while the clock is
        // stopped.
        auto document = std::make_unique<pugi::xml_document>();
        startCold(state);
        benchmark::DoNotOptimize(document->load_file(source.c_str()));
        state.PauseTiming();
        document.reset();
        // The clock must be running again at the end of the round, as the next one begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(source)) / 1e6;
}

void BM_DbaseLoad(benchmark::State& state)
{
    FullSizeDatabase& database = fullSize();
    for (auto _ : state) {
        state.PauseTiming();
        // The database of the last round is dropped while paused, so its release is not timed and
        // each load starts from an empty one.
        apx::dbase = apx::Dbase{};
        // The loader gets a fresh copy each round, whether or not the last one is still there; the
        // source stays untouched for both benchmarks.
        fs::copy_file(database.source, database.target, fs::copy_options::overwrite_existing);
        startCold(state);
        benchmark::DoNotOptimize(apx::gf_readDbaseFile(database.target));
    }
    // Taken from the last load, these sizes show whether the whole file was read, without which
    // the time would mean little.
    state.counters["registrations"] = static_cast<double>(apx::dbase.dbRegistrations.size());
    state.counters["types"] = static_cast<double>(apx::dbase.dbKnownTypes.size());
    state.counters["airlines"] = static_cast<double>(apx::dbase.dbIcaoAirlines.size());
}

} // namespace

// Wall time; the CPU column is that of every thread of the process.
BENCHMARK(BM_PugixmlBareParse)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_DbaseLoad)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_MAIN();
