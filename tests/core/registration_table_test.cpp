/*
 * Plays the same operations into a RegistrationTable and a std::unordered_map and demands equal
 * answers at each step, then checks by hand how a ready-made block of records is taken over. The
 * random test compares return values as it goes and the full key range every 5000 steps and at the
 * end. The block test mixes adopted records with single inserts and erases. Both depend on the
 * rule that the first record of a key stays unless operator[] overwrites it.
 */
#include "core/registration_table.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <random>
#include <stdexcept>
#include <unordered_map>

using namespace apx;

namespace {

using Reference = std::unordered_map<std::string, DbaseRegistration>;

// The step number shows in the record, so an overwritten record can be told from a kept one: 1234
// gives airline A34, type T234 and cargo true.
DbaseRegistration registrationOf(int n)
{
    return {fmt::format("A{:02}", n % 100), fmt::format("T{:03}", n % 1000), "", n % 2 == 0};
}

void expectSame(const RegistrationTable& table, const Reference& reference, int keyCount)
{
    // A failed ASSERT leaves only this function, so the calling test still goes on with its next
    // step.
    ASSERT_EQ(table.size(), reference.size());
    EXPECT_EQ(table.empty(), reference.empty());
    // Walks all possible keys rather than the stored ones, so a record that survived its erase is
    // noticed too.
    for (int k = 0; k < keyCount; ++k) {
        const std::string key = fmt::format("D-{:04}", k);
        const auto expected = reference.find(key);
        const auto* found = table.find(key);
        ASSERT_EQ(found != table.end(), expected != reference.end()) << key;
        // Both sides lack the key here, and going on would dereference end().
        if (found == table.end())
            continue;
        EXPECT_EQ(found->first, key);
        EXPECT_EQ(found->second.airline, expected->second.airline) << key;
        EXPECT_EQ(found->second.type, expected->second.type) << key;
        EXPECT_EQ(found->second.cargo, expected->second.cargo) << key;
    }
}

} // namespace

// Inserts, overwrites and erases in a random mix, through growth of the index
// and the moves that keep the records dense, against the standard hash map.
TEST(RegistrationTable, BehavesAsAHashMap)
{
    constexpr int keyCount = 3000;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> keys(0, keyCount - 1), actions(0, 9);
    RegistrationTable table;
    Reference reference;
    for (int step = 0; step < 40000; ++step) {
        const int k = keys(random);
        const std::string key = fmt::format("D-{:04}", k);
        const int action = actions(random);
        // Of ten equally likely actions four insert, two overwrite, three erase and one looks up.
        // 40000 steps over 3000 keys make about 13 per key, so inserts often meet a present key
        // and erases an absent one.
        if (action < 4) {
            const auto [stored, added] = table.insert({key, registrationOf(step)});
            // try_emplace leaves a present record alone, so the type compared below is the older
            // one when nothing was added.
            const auto expected = reference.try_emplace(key, registrationOf(step));
            ASSERT_EQ(added, expected.second) << key;
            EXPECT_EQ(stored->first, key);
            EXPECT_EQ(stored->second.type, expected.first->second.type) << key;
        } else if (action < 6) {
            table[key] = registrationOf(step);
            reference[key] = registrationOf(step);
        } else if (action < 9) {
            ASSERT_EQ(table.erase(key), reference.erase(key)) << key;
        } else {
            ASSERT_EQ(table.contains(key), reference.contains(key)) << key;
        }
        if (step % 5000 == 0)
            expectSame(table, reference, keyCount);
    }
    expectSame(table, reference, keyCount);
    EXPECT_THROW(table.at("no such key"), std::out_of_range);

    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.contains("D-0001"));
    EXPECT_EQ(table.erase("D-0001"), 0u);
}

TEST(RegistrationTable, AdoptedBlocksKeepTheFirstRecordOfAKey)
{
    RegistrationTable table{{"D-AIAB", {"DLH", "A320", "", false}}, {"D-AIAB", {"BAW", "B744", "", false}}};
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at("D-AIAB").airline, "DLH");

    RegistrationTable::Block block{{"G-EUPA", {"BAW", "A319", "", false}},
                                   {"D-AIAB", {"EWG", "A319", "", false}},
                                   {"G-EUPB", {"BAW", "A320", "", false}},
                                   {"G-EUPA", {"SHT", "A321", "", false}},
                                   {"N601FE", {"FDX", "MD11", "", true}}};
    block.reserve(8);
    // One hash per record in block order, taken while the block still holds its records, before
    // the move below.
    std::vector<size_t> hashes;
    for (const auto& record : block)
        hashes.push_back(RegistrationTable::hashOf(record.first));
    // The result names the keys left out: D-AIAB was in the table already and G-EUPA comes twice
    // in the block. One record plus five less two makes four.
    EXPECT_EQ(table.adopt(std::move(block), hashes), (std::vector<std::string>{"D-AIAB", "G-EUPA"}));

    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table.at("D-AIAB").airline, "DLH");
    EXPECT_EQ(table.at("G-EUPA").type, "A319");
    EXPECT_EQ(table.at("G-EUPB").type, "A320");
    EXPECT_TRUE(table.at("N601FE").cargo);

    // Records added and erased afterwards share the adopted block.
    EXPECT_TRUE(table.insert({"PH-BXA", {"KLM", "B738", "", false}}).second);
    // Erasing may move other records, so the three survivors are looked up by key afterwards.
    EXPECT_EQ(table.erase("G-EUPA"), 1u);
    EXPECT_EQ(table.erase("D-AIAB"), 1u);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at("G-EUPB").type, "A320");
    EXPECT_EQ(table.at("N601FE").airline, "FDX");
    EXPECT_EQ(table.at("PH-BXA").airline, "KLM");
    EXPECT_FALSE(table.contains("G-EUPA"));

    EXPECT_TRUE(table.adopt({}, {}).empty());
    EXPECT_EQ(table.size(), 3u);
}
