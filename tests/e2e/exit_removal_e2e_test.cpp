// The program with both stand-ins on the sample data, closed soon after its first AI aircraft
// were created: the simulator's journal shows every object it created removed again.
#include "tests/e2e/process.h"
#include "tests/support/sample_run.h"
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace apx::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A UDP port free at this moment on the loopback address.
std::string freeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free UDP port");
    close(fd);
    return std::to_string(ntohs(address.sin_port));
}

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

template <typename Test>
bool waitUntil(Test test, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!test()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::set<uint32_t> objectIds(const std::vector<nlohmann::json>& lines)
{
    std::set<uint32_t> ids;
    for (const nlohmann::json& line : lines)
        ids.insert(line["oid"].get<uint32_t>());
    return ids;
}

TEST(ExitRemovalEndToEnd, ClosedSoonAfterTheFirstAircraftWereCreatedEveryCreatedObjectIsRemoved)
{
    const TempDir dir(false);
    const SampleRun run(dir.path());
    std::map<std::string, std::string> environment = run.environment();
    environment["DISPLAY"] = "";
    environment["LSAN_OPTIONS"] = "suppressions=" APX_SOURCE_DIR "/scripts/lsan.supp";
    environment["APX_TRAFFIC_PORT"] = freeUdpPort();
    environment["APX_WEATHER_PORT"] = freeUdpPort();
    const fs::path journal = dir / "simulator-journal.jsonl";
    const fs::path sample = fs::path(APX_SOURCE_DIR) / "sample";

    ChildProcess simulator({(buildFolder() / "tools/simulator/apx_simulator").string(), "--tree",
                            (sample / "sim/Prepar3D v5").string(), "--tree", (sample / "sim/Addons").string(),
                            "--journal", journal.string(), "--address", "127.0.0.1:0", "--script", "parked",
                            "--start", "51.4704,-0.4868,270", "--elevation", "83"},
                           environment, dir.path(), dir / "simulator.out");
    ASSERT_TRUE(waitUntil([&] { return !journalLines(journal, "started").empty(); }, 10s));
    environment["APX_SIM_ADDRESS"] = journalLines(journal, "started")[0]["address"].get<std::string>();
    ChildProcess feed({(buildFolder() / "tools/feed/apx_feed").string(), "--replay",
                       (sample / "traffic/EGLL.rec").string(), "--weather", "{\"QNH\":1009}"},
                      environment, dir.path(), dir / "feed.out");
    ChildProcess program({(buildFolder() / "Apronix_P3D").string()}, environment, run.work, dir / "program.out");

    // Closed while the newest aircraft still wait for their answers or their set-up.
    ASSERT_TRUE(waitUntil([&] { return !journalLines(journal, "created").empty(); }, 90s))
        << readFile(run.work / "Log.txt");
    std::this_thread::sleep_for(300ms);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitFor(60s), 0) << readFile(dir / "program.out");

    const std::set<uint32_t> created = objectIds(journalLines(journal, "created"));
    const std::set<uint32_t> removed = objectIds(journalLines(journal, "removed"));
    EXPECT_FALSE(created.empty());
    EXPECT_EQ(removed, created) << readFile(run.work / "Log.txt");
    EXPECT_THAT(readFile(run.work / "Log.txt"), testing::Not(testing::HasSubstr("objectId in liveAIAdded")));
}

} // namespace
} // namespace apx::test
