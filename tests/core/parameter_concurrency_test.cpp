/*
 * Puts the settings and their file under load from several threads and then checks that the last
 * value of each writer survived in memory and on disk. Four writers change separate settings while
 * three other threads reread the file, read and display values, and remove or save other entries.
 * The writers are joined first, then the shared flag stops the other threads, and the results are
 * compared once all threads have ended.
 */
#include "tests/core/parameter_fixture.h"

#include <atomic>
#include <fmt/format.h>
#include <thread>

namespace apx::test {
namespace {

// The expected end values follow from this number: with 40 rounds LOG ends true (40 is even),
// SCAN_LIVERIES false (40 % 3 is 1) and AIRPORT_RANGE 8 (8 + 40 % 20).
constexpr int rounds = 40;

// Each writer owns its settings and changes them again and again while other threads read
// the whole file back into the settings, read values and save unrelated changes.
TEST_F(ParameterFileTest, ConcurrentReadsAndSavesLoseNoValue)
{
    // The boxes must exist beforehand, or the display calls below would have nothing to write to.
    createControls();
    gf_readParameters();

    std::atomic<bool> writing{true};
    std::vector<std::thread> writers;
    writers.emplace_back([] {
        for (int i = 1; i <= rounds; ++i) {
            MAX_LIVE.setAndSave(i);
            LOG.setAndSave(i % 2 == 0);
        }
    });
    writers.emplace_back([] {
        for (int i = 1; i <= rounds; ++i) {
            // The values run from 8 to 27 and so stay within the range 8 to 30; clamping cannot
            // disturb the comparison at the end.
            AIRPORT_RANGE.setAndSave(8 + i % 20);
            SCAN_LIVERIES.setAndSave(i % 3 == 0);
        }
    });
    writers.emplace_back([] {
        for (int i = 1; i <= rounds; ++i) {
            DESTINATION.setAndSave(fmt::format("D{:03}", i));
            SIM_INSTALL_PATH.setAndSave(fmt::format("/sim/path/{}", i));
        }
    });
    writers.emplace_back([] {
        for (int i = 1; i <= rounds; ++i) {
            BLOCK_CALLSIGN.setAndSave(fmt::format("CALL{}", i));
            LAST_EPOCH_TIME.setAndSave(1'700'000'000 + i);
        }
    });

    std::vector<std::thread> others;
    // Rereading overwrites the settings with what the file holds. If it could slip between the
    // setting and the saving of a value, an older round would come back.
    others.emplace_back([&] {
        while (writing)
            gf_readParametersFile(ParameterRegistry());
    });
    others.emplace_back([&] {
        size_t seen = 0;
        while (writing) {
            seen += DESTINATION.getValue().size() + BLOCK_CALLSIGN.getValue().size();
            seen += static_cast<size_t>(MAX_LIVE.value.load() + LOG.value.load());
            MAX_LIVE.showValue();
            BLOCK_CALLSIGN.showValue();
            LOG.setCheckMark();
        }
        EXPECT_GT(seen, 0u);
    });
    others.emplace_back([&] {
        while (writing) {
            // This key is not among the default settings, so there is normally nothing to remove,
            // and PORT_NUMBER is saved unchanged. Neither call may disturb what the writers store.
            ParameterBase("AIG_VERSION").removeFromFile();
            PORT_NUMBER.save();
        }
    });

    // The order matters: the other threads loop until the flag falls, so joining them before
    // clearing it would hang, and clearing it before the writers finish would take away the load.
    for (auto& writer : writers)
        writer.join();
    writing = false;
    for (auto& other : others)
        other.join();

    const std::pair<std::string, std::string> expected[] = {
        {"MAX_LIVE", fmt::format("{}", rounds)},
        {"LOG", "true"},
        {"AIRPORT_RANGE", fmt::format("{}", 8 + rounds % 20)},
        {"SCAN_LIVERIES", rounds % 3 == 0 ? "true" : "false"},
        {"DESTINATION", fmt::format("D{:03}", rounds)},
        {"SIM_INSTALL_PATH", fmt::format("/sim/path/{}", rounds)},
        {"BLOCK_CALLSIGN", fmt::format("CALL{}", rounds)},
        {"LAST_EPOCH_TIME", fmt::format("{}", 1'700'000'000 + rounds)},
        {"PORT_NUMBER", "10747"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(storedValue(key), value) << key;
    EXPECT_EQ(MAX_LIVE.value.load(), rounds);
    EXPECT_EQ(AIRPORT_RANGE.value.load(), 8 + rounds % 20);
    EXPECT_EQ(DESTINATION.getValue(), fmt::format("D{:03}", rounds));
    EXPECT_EQ(BLOCK_CALLSIGN.getValue(), fmt::format("CALL{}", rounds));
    EXPECT_EQ(LAST_EPOCH_TIME.value.load(), 1'700'000'000 + rounds);
    // 24 booleans, 13 integers and 6 texts make 43; a lost or doubled element would change the
    // count.
    EXPECT_EQ(storedKeys().size(), 43u);

    // Nothing but the file itself is left in the data folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"parameters.xml"});
}

} // namespace
} // namespace apx::test
