#include "tests/e2e/stand_in_run.h"

#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace apx::test {

namespace {

using namespace std::chrono_literals;

const fs::path sampleFolder = fs::path(APX_SOURCE_DIR) / "sample";

// The simulator may be writing while this reads. A line that doesn't parse, such as a half-written
// last one, is skipped without an exception and can be found at a later call. A file that can't be
// opened gives no lines.
std::vector<nlohmann::json> journalLines(const fs::path& path, const std::string& kind)
{
    std::vector<nlohmann::json> lines;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_discarded() && entry.value("kind", std::string()) == kind)
            lines.push_back(std::move(entry));
    }
    return lines;
}

// Entries of this kind must carry a numeric "oid". An id that occurs twice counts once, so created
// and removed objects can be compared as sets.
std::set<uint32_t> objectIds(const fs::path& journal, const std::string& kind)
{
    std::set<uint32_t> ids;
    for (const nlohmann::json& line : journalLines(journal, kind))
        ids.insert(line["oid"].get<uint32_t>());
    return ids;
}

} // namespace

std::string freePort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    // The port stays 0, which makes bind choose a free one; getsockname then tells which. The
    // socket is closed before the return so that a child can bind the number.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!bound)
        throw std::runtime_error("no free port");
    return std::to_string(ntohs(address.sin_port));
}

StandInRun::StandInRun(const fs::path& root)
    : sample(root), linkPort(freePort(SOCK_STREAM)), root_(root), journal_(root / "simulator-journal.jsonl")
{
    // Written before start, so the program finds its link port when it comes up. A test can still
    // add files to the sample folders between construction and start.
    writeFile(sample.config / "Apronix_P3D" / "parameters.xml",
              "<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"PORT_NUMBER\" value=\"" + linkPort +
                  "\" />\n</parameters>\n");
}

void StandInRun::start(const std::string& display)
{
    std::map<std::string, std::string> environment = sample.environment();
    environment["DISPLAY"] = display;
    // For a sanitizer build: what system libraries keep to the end is no leak of ours.
    environment["LSAN_OPTIONS"] = "suppressions=" APX_SOURCE_DIR "/scripts/lsan.supp";
    // The feed and the program get the same map, so both see the same two UDP ports.
    environment["APX_TRAFFIC_PORT"] = freePort(SOCK_DGRAM);
    environment["APX_WEATHER_PORT"] = freePort(SOCK_DGRAM);
    // Port 0 in the address leaves the choice to the simulator, which is why its real address has
    // to be read back from the journal.
    simulator_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{(buildFolder() / "tools/simulator/apx_simulator").string(), "--tree",
                                 sample.simulator.string(), "--tree", (sampleFolder / "sim/Addons").string(),
                                 "--journal", journal_.string(), "--address", "127.0.0.1:0", "--script", "parked",
                                 "--start", "51.4704,-0.4868,270", "--elevation", "83"},
        environment, root_, root_ / "simulator.out");
    // Looks every 50 ms for up to 10 s. The simulator's own output goes into the exception, as the
    // journal has nothing to tell yet.
    if (!waitUntil([&] { return !journalLines(journal_, "started").empty(); }, 10s, 50ms))
        throw std::runtime_error("the simulator stand-in did not start: " + readFile(root_ / "simulator.out"));
    environment["APX_SIM_ADDRESS"] = journalLines(journal_, "started")[0]["address"].get<std::string>();
    feed_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{(buildFolder() / "tools/feed/apx_feed").string(), "--replay",
                                 (sampleFolder / "traffic/EGLL.rec").string(), "--weather", "{\"QNH\":1009}"},
        environment, root_, root_ / "feed.out");
    program_ = std::make_unique<ChildProcess>(std::vector<std::string>{(buildFolder() / "Apronix_P3D").string()},
                                              environment, sample.work, root_ / "program.out");
}

bool StandInRun::waitForCreated(std::chrono::seconds limit) const
{
    // One created object is enough; others may still follow after the return.
    return waitUntil([&] { return !journalLines(journal_, "created").empty(); }, limit, 50ms);
}

std::set<uint32_t> StandInRun::createdObjects() const
{
    return objectIds(journal_, "created");
}

std::set<uint32_t> StandInRun::removedObjects() const
{
    return objectIds(journal_, "removed");
}

std::string StandInRun::log() const
{
    return readFile(sample.work / "Log.txt");
}

std::string StandInRun::output() const
{
    return readFile(root_ / "program.out");
}

} // namespace apx::test
