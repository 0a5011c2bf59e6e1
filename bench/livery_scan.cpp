// The livery scan of a heavy installation (2,000 folders with 8,000 aircraft.cfg files and
// 24,000 [fltsim.N] sections, each livery with its texture folder; about 180,000 entries),
// warm cache, beside the time of only walking the same tree and reading the same files with
// the same number of threads. The tree is generated once in the temporary folder.
#include "core/dbase.h"
#include "core/log.h"
#include "core/task_limiter.h"
#include "liveries/livery_index.h"
#include "liveries/livery_scan.h"
#include "liveries/scan_reports.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace apx;

namespace {

// The tree builder and the airline and type lists are fed by the same number-to-code function, so
// texture folders, aircraft.cfg texts and known codes agree with each other. Both benchmarks first
// obtain the finished tree, outside the timed loop. One then runs the real scan under the task
// limit, the other only lists, reads and counts bytes. The difference between their times at equal
// thread counts is what the scan adds to plain file access.
constexpr int folderCount = 2000;
constexpr int aircraftPerFolder = 4;
constexpr int sectionsPerFile = 3;
constexpr int texturesFilesPerLivery = 5;
// Also handed to the scan as its known types by useHeavyCodes, so a type added here needs no
// second entry.
const char* const types[] = {"A319", "A320", "A321", "B738", "B739", "B744", "B77W", "A388", "E190", "CRJ9", "DH8D", "AT76"};

// Letters run with the fastest one first: 0 gives AAA, 1 gives BAA, 27 gives BBA. Codes repeat
// after 26 * 26 * 26 = 17,576, so the last of the 24,000 sections reuse early ones. The three
// sections of one aircraft have consecutive numbers and therefore different codes.
std::string airlineCode(int n)
{
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {letters[n % 26], letters[n / 26 % 26], letters[n / 676 % 26]};
}

void writeText(const fs::path& path, const std::string& text)
{
    // Binary mode keeps the CR LF ends exactly as the caller wrote them.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// One aircraft.cfg of about 300 lines with CR LF ends, as AI packages write them.
std::string aircraftCfg(int folder, int aircraft, const std::string& type)
{
    std::string text = "// generated AI aircraft\r\n\r\n";
    for (int s = 0; s < sectionsPerFile; ++s) {
        // The same formula as in heavyTree, which names the texture folder after this code; change
        // both together or texture= points to no folder. Folder 2, aircraft 1, section 2 gives (2
        // * 4 + 1) * 3 + 2 = 29, or DBA.
        const std::string airline = airlineCode((folder * aircraftPerFolder + aircraft) * sectionsPerFile + s);
        // Folder, aircraft and section numbers keep the title unique even where airline codes
        // repeat.
        text += fmt::format("[fltsim.{}]\r\ntitle=Heavy {} {} {}-{}-{}\r\nsim=AI\r\nmodel=\r\ntexture={}\r\n"
                            "atc_airline={}\r\natc_id=N{}{}{}\r\natc_parking_types=GATE\r\natc_parking_codes={}\r\n"
                            "ui_manufacturer=Generated\r\nui_type={}\r\nui_variation={}\r\ndescription=A generated livery\r\n\r\n",
                            s, type, airline, folder, aircraft, s, airline, airline, folder, aircraft, s, airline, type, airline);
    }
    text += "[General]\r\natc_type=AIRLINER\r\natc_model=" + type + "\r\ncategory=airplane\r\n";
    for (int i = 0; i < 200; ++i)
        text += fmt::format("// performance note {} of a generated aircraft\r\n", i);
    return text;
}

// Benchmark functions may be entered several times, so the static root builds or checks the tree
// once per process. A finished tree is also reused by later runs exactly as it stands: after
// changing the constants or the generated texts, delete the folder to get a new one.
fs::path heavyTree()
{
    static const fs::path root = [] {
        const fs::path path = fs::temp_directory_path() / "apx-bench-liveryscan-tree";
        if (fs::exists(path / "complete"))
            return path;
        // Without the marker an earlier build was cut short; its remains go first, so that no half
        // tree is measured.
        fs::remove_all(path);
        for (int folder = 0; folder < folderCount; ++folder)
            for (int aircraft = 0; aircraft < aircraftPerFolder; ++aircraft) {
                // Neighbouring aircraft take successive types, wrapping at twelve: folder 11
                // starts with AT76 and goes on with A319.
                const std::string type = types[(folder + aircraft) % std::size(types)];
                const fs::path dir = path / fmt::format("Pack{:04}", folder) / fmt::format("AI_{}_{}", type, aircraft);
                fs::create_directories(dir / "model");
                writeText(dir / "model/model.cfg", "[models]\r\nnormal=AI\r\n");
                writeText(dir / "model/AI.mdl", std::string(64, 'm'));
                writeText(dir / "AI.air", std::string(64, 'a'));
                for (int s = 0; s < sectionsPerFile; ++s) {
                    const std::string airline = airlineCode((folder * aircraftPerFolder + aircraft) * sectionsPerFile + s);
                    const fs::path texture = dir / ("texture." + airline);
                    fs::create_directories(texture);
                    for (int t = 0; t < texturesFilesPerLivery; ++t)
                        writeText(texture / fmt::format("AI_T{}.dds", t), std::string(32, 't'));
                }
                writeText(dir / "aircraft.cfg", aircraftCfg(folder, aircraft, type));
            }
        // Must stay the last write, since its presence vouches for everything before it.
        writeText(path / "complete", "");
        return path;
    }();
    return root;
}

void useHeavyCodes()
{
    dbase.dbKnownTypes = {std::begin(types), std::end(types)};
    dbase.dbIcaoAirlines.clear();
    // Goes through every section number of the tree, so no generated airline is unknown to the
    // scan.
    for (int n = 0; n < folderCount * aircraftPerFolder * sectionsPerFile; ++n)
        dbase.dbIcaoAirlines.insert(airlineCode(n));
}

// A working folder with the program's data folders and a download server without files.
struct ScanPlace {
    test::TempDir dir;
    ScanPlace()
    {
        // Relative paths, so they depend on the current folder as it is once the dir member has
        // been constructed.
        fs::create_directories("input");
        fs::create_directories("output/info");
        fs::create_directories("server");
        setenv("APX_DOWNLOAD_BASE", ("file://" + (dir.path() / "server").string()).c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    }
};

void BM_ScanHeavyTree(benchmark::State& state)
{
    const fs::path tree = heavyTree();
    ScanPlace place;
    useHeavyCodes();
    taskLimiter.limit = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // Cleared before each pass, so that every iteration starts with the index marked as not
        // built.
        liveryIndexBuilt = false;
        std::vector<std::string> folders{tree.string()};
        gf_scanLiveries(true, false, false, folders);
    }
    state.counters["files"] = folderCount * aircraftPerFolder;
    // The count is multiplied by the iterations and divided by the wall time: 10 passes in 4 s
    // show 20,000 files/s.
    state.counters["files/s"] = benchmark::Counter(folderCount * aircraftPerFolder, benchmark::Counter::kIsIterationInvariantRate);
}

size_t readConfigurationFiles(const fs::path& folder)
{
    size_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() == "aircraft.cfg" && entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()).size();
        }
    return bytes;
}

// The same tree walked and every aircraft.cfg read whole, nothing parsed, by as many threads
// as the scan may use, each walking and reading the next package folder not yet taken.
void BM_ReadHeavyTree(benchmark::State& state)
{
    const fs::path tree = heavyTree();
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<fs::path> packages;
        // Only folders count as packages; this leaves out the marker file beside them.
        for (const auto& entry : fs::directory_iterator(tree))
            if (entry.is_directory())
                packages.push_back(entry.path());
        std::atomic<size_t> next{0};
        std::atomic<size_t> bytes{0};
        std::vector<std::thread> readers;
        for (int i = 0; i < threads; ++i)
            readers.emplace_back([&] {
                // The atomic increment gives each index to one thread only. A thread stops at its
                // first index past the end, so slow packages hold up no other reader.
                for (size_t n = next++; n < packages.size(); n = next++)
                    bytes += readConfigurationFiles(packages[n]);
            });
        for (auto& reader : readers)
            reader.join();
        benchmark::DoNotOptimize(bytes.load());
    }
}

} // namespace

// The CPU column is that of every thread of the process.
BENCHMARK(BM_ScanHeavyTree)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinWarmUpTime(0.5);
// Same arguments and settings as the scan, so rows compare pairwise. Wall time sets the iteration
// count, because the work happens in other threads, and the half second of warm-up fills the file
// cache.
BENCHMARK(BM_ReadHeavyTree)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinWarmUpTime(0.5);

BENCHMARK_MAIN();
