// The simulator stand-in: plays the running simulator for the program's simulator link on
// this machine. See server.h for the control commands and world.h for what it simulates.
//
//   apx_simulator --tree DIR [--tree DIR ...] [--journal FILE] [--address HOST:PORT]
//                 [--rate FPS] [--p3d-version 5|6] [--name TEXT] [--version A.B.C.D]
//                 [--user-id N] [--user-title TEXT] [--user-model TEXT] [--user-tail TEXT]
//                 [--script parked|taxi|fly] [--start LAT,LON[,HDG]] [--elevation FEET]
//                 [--max-objects N (0: no limit; 1000 when not given)]
//
// The first --tree is the install path written to the registry store. With port 0 a free port
// is taken; the first line on standard output is "listening HOST:PORT".
#include "core/text_helpers.h"
#include "tools/simulator/registry_store.h"
#include "tools/simulator/server.h"
#include "tools/simulator/title_scan.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::standin;

namespace {

// The settings from the command line. Empty name and version mean "not given" and are filled in by
// lf_parse from the major version.
struct Options {
    std::vector<fs::path> trees;
    fs::path journal;
    std::string address;
    double rate = 30.0;
    int major = 5;
    std::string name;
    std::string version;
    WorldSettings world;
};

// Reads the whole text as one number of type T and throws with the option's name otherwise.
// Trailing characters, values too large for T and, for unsigned types, a minus sign are all
// refused.
template <typename T>
T lf_number(const std::string& option, std::string_view text)
{
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::runtime_error(fmt::format("{}: not a number: {}", option, text));
    // from_chars accepts "inf" and "nan" for floating-point types, so these are sorted out
    // separately.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            throw std::runtime_error(fmt::format("{}: not a finite number: {}", option, text));
    return value;
}

void lf_parseVersion(const std::string& text, uint32_t (&version)[4])
{
    std::vector<std::string> fields;
    size_t at = 0;
    while (true) {
        size_t dot = text.find('.', at);
        fields.push_back(text.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
        // The last field has no dot after it, so the loop ends only once that field is stored.
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    if (fields.size() != 4)
        throw std::runtime_error("--version: four numbers A.B.C.D: " + text);
    for (size_t i = 0; i < 4; ++i)
        version[i] = lf_number<uint32_t>("--version", fields[i]);
}

// Builds the options in three steps: defaults, then the arguments in order, then checks and values
// that depend on several options. Errors are thrown for main to print.
Options lf_parse(int argc, char** argv)
{
    Options o;
    const char* env = std::getenv("APX_SIM_ADDRESS");
    // The environment variable replaces the built-in address, and --address below overrides both.
    // A variable that is set but empty counts as not set.
    o.address = env && *env ? env : "127.0.0.1:49500";
    o.world.userTitle = "Stand-in Boeing 737-800";
    o.world.userModel = "B738";
    o.world.userAtcId = "N738SI";
    std::string start;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Each option takes a value, so this test can come before the name is looked at. An
        // unknown option at the very end is therefore reported as missing its value.
        if (i + 1 >= argc)
            throw std::runtime_error(option + ": value missing");
        std::string value = argv[++i];
        // --tree adds to a list and keeps the order given; the other options overwrite, so the
        // last one counts.
        if (option == "--tree")
            o.trees.emplace_back(value);
        else if (option == "--journal")
            o.journal = value;
        else if (option == "--address")
            o.address = value;
        else if (option == "--rate")
            o.rate = lf_number<double>(option, value);
        else if (option == "--p3d-version")
            o.major = lf_number<int>(option, value);
        else if (option == "--name")
            o.name = value;
        else if (option == "--version")
            o.version = value;
        else if (option == "--user-id")
            o.world.userObjectId = lf_number<uint32_t>(option, value);
        else if (option == "--user-title")
            o.world.userTitle = value;
        else if (option == "--user-model")
            o.world.userModel = value;
        else if (option == "--user-tail")
            o.world.userAtcId = value;
        else if (option == "--script") {
            if (!gf_parseScriptKind(value, o.world.script.kind))
                throw std::runtime_error("--script: parked, taxi or fly: " + value);
        } else if (option == "--start")
            start = value;
        else if (option == "--elevation")
            o.world.groundElevation = lf_number<double>(option, value);
        else if (option == "--max-objects")
            o.world.maxObjects = lf_number<size_t>(option, value);
        else
            throw std::runtime_error("unknown option " + option);
    }
    if (o.trees.empty())
        throw std::runtime_error("--tree: the simulator tree is missing");
    // Written as a negated range so that a NaN would fail it as well.
    if (!(o.rate >= 1.0 && o.rate <= 1000.0))
        throw std::runtime_error("--rate: 1 to 1000 frames per second");
    if (o.major != 5 && o.major != 6)
        throw std::runtime_error("--p3d-version: 5 or 6");
    // Split only after the loop. Without --start the script keeps the position from the defaults
    // of WorldSettings.
    if (!start.empty()) {
        auto fields = gf_commaListToVector(start);
        // The heading is optional: "47.5,8.5" sets only the position, "47.5,8.5,90" the heading
        // too.
        if (fields.size() < 2 || fields.size() > 3)
            throw std::runtime_error("--start: LAT,LON[,HDG]: " + start);
        o.world.script.latitude = lf_number<double>("--start", gf_trim(fields[0]));
        o.world.script.longitude = lf_number<double>("--start", gf_trim(fields[1]));
        if (fields.size() == 3)
            o.world.script.headingDegrees = lf_number<double>("--start", gf_trim(fields[2]));
    }
    // The major version is final only after the loop, so --p3d-version may stand anywhere on the
    // command line. With 6 and nothing else given, the name is "Prepar3D v6" and the version
    // 6.4.14.0.
    o.world.simulatorName = o.name.empty() ? fmt::format("Prepar3D v{}", o.major) : o.name;
    lf_parseVersion(o.version.empty() ? fmt::format("{}.4.14.0", o.major) : o.version, o.world.version);
    o.world.frameRate = static_cast<float>(o.rate);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        Options options = lf_parse(argc, argv);
        // Titles are collected in the order of the trees. A path that is not a folder stops the
        // program here, before the registry store is written.
        for (const auto& tree : options.trees) {
            if (!fs::is_directory(tree))
                throw std::runtime_error("--tree: not a folder: " + tree.string());
            auto titles = gf_scanTitles(tree);
            options.world.titles.insert(options.world.titles.end(), titles.begin(), titles.end());
        }
        // The path is made absolute because a reader of the store may have another working
        // directory. lexically_normal removes "." and ".." parts by text alone, without following
        // links.
        gf_writeSetupPath(options.major, fs::absolute(options.trees.front()).lexically_normal());

        // The world and the server are given the journal, so it is created first and, as locals
        // are destroyed in reverse, goes last.
        Journal journal(options.journal);
        World world(options.world, journal);
        Server server(world, journal, options.rate);
        std::string bound = server.listen(options.address);
        // Uses the address returned by listen, which may differ from the requested one when the
        // port was 0.
        journal.write("started", {{"address", bound}, {"titles", options.world.titles.size()}});
        // Flushed at once so that the entry is in the file before the address is announced.
        journal.flush();
        // std::endl also flushes, so a process reading this output through a pipe gets the line
        // right away. It is printed after listen has succeeded, which lets a reader take it as the
        // sign to connect.
        std::cout << "listening " << bound << std::endl;
        server.run();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "apx_simulator: " << e.what() << std::endl;
        return 1;
    }
}
