// Similar models from the reference database's groups, kept where a livery is installed.
#include "core/dbase.h"
#include "core/parameter_catalogue.h"
#include "liveries/similar_models.h"
#include "tests/liveries/index_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SimilarModelsTest : public LiveryIndexTest {};

TEST_F(SimilarModelsTest, GroupMembersWithLiveriesStandIn)
{
    // Four cases in one build: a group with two installed types, one with a single installed type,
    // one with none, and a group of one member.
    dbase.dbSimilarTypeGroups = {{"A319", "A320", "A321"}, {"B737", "B738", "B739"}, {"E170", "E190"}, {"SOLO"}};
    buildIndex({livery("DLH", "A320", "DLH A320"), livery("EZY", "A321", "EZY A321"), livery("KLM", "B737", "KLM 737")});

    EXPECT_THAT(similarTypes.at("A319"), ElementsAre("A320", "A321"));
    EXPECT_THAT(similarTypes.at("A320"), ElementsAre("A321"));
    EXPECT_THAT(similarTypes.at("A321"), ElementsAre("A320"));
    // Only the type with liveries: the others lead to it, it leads nowhere.
    EXPECT_THAT(similarTypes.at("B738"), ElementsAre("B737"));
    EXPECT_THAT(similarTypes.at("B739"), ElementsAre("B737"));
    // A type is not listed as similar to itself, so B737, the only installed member of its group,
    // has nothing left and gets no entry.
    EXPECT_FALSE(similarTypes.contains("B737"));
    EXPECT_FALSE(similarTypes.contains("E170"));
    EXPECT_FALSE(similarTypes.contains("SOLO"));
    const auto lines = newLogLines();
    // The five are A319, A320, A321, B738 and B739, one for each type that has an entry.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "5 similar model definitions"), lines.end());
}

TEST_F(SimilarModelsTest, TypeInTwoGroupsTakesTheTextThatSortsFirst)
{
    // T belongs to both groups and both offer an installed type. The lists are not joined: A sorts
    // before X, so the second group wins although it comes later.
    dbase.dbSimilarTypeGroups = {{"T", "X"}, {"T", "A"}};
    buildIndex({livery("DLH", "X", "x"), livery("DLH", "A", "a")});
    EXPECT_THAT(similarTypes.at("T"), ElementsAre("A"));
}

TEST_F(SimilarModelsTest, PerAirlineOnlyTypesTheAirlineLacks)
{
    dbase.dbSimilarTypeGroups = {{"B737", "B738", "B739"}};
    buildIndex({livery("KLM", "B738", "KLM 738"), livery("KLM", "B739", "KLM 739"), livery("TRA", "B737", "TRA 737")});

    // KLM lacks B737 and is offered both members it does have. For B738, which it has, the answer
    // is empty, and DLH gets nothing because it has no liveries at all.
    EXPECT_THAT(gf_similarModelsForAirline(aircraft("KLM", "B737")), ElementsAre("B738", "B739"));
    EXPECT_THAT(gf_similarModelsForAirline(aircraft("KLM", "B738")), IsEmpty());
    EXPECT_THAT(gf_similarModelsForAirline(aircraft("TRA", "B739")), ElementsAre("B737"));
    EXPECT_THAT(gf_similarModelsForAirline(aircraft("DLH", "B737")), IsEmpty());
    EXPECT_FALSE(airlineSimilarTypes.at("KLM").contains("B738"));
}

TEST_F(SimilarModelsTest, TypesWithoutEntryFallBackOnTheirCategory)
{
    // No groups are set here, so the answers cannot come from similarTypes.
    buildIndex({livery("PVT", "C172", "Cessna"), livery("PVT", "PA28", "Piper"), livery("BAW", "B744", "BAW 744")});
    ASSERT_THAT(liveryIndex.lightTypes, ElementsAre("C172", "PA28"));

    // C152 is in no type list and is treated as light, which gives one installed light type, the
    // first while RANDOM is off. B77W gets nothing although the heavy B744 is installed, so heavy
    // types have no such fallback.
    EXPECT_THAT(gf_similarModels("C152"), ElementsAre("C172"));
    EXPECT_THAT(gf_similarModels("C172"), ElementsAre("C172"));
    EXPECT_THAT(gf_similarModels("B77W"), IsEmpty());
    EXPECT_THAT(gf_similarModels("CL60"), IsEmpty());
    RANDOM.value = true;
    std::set<std::string> picked;
    // Each call picks one type. If both are equally likely, 200 calls make it practically certain
    // that each turns up.
    for (int i = 0; i < 200; ++i)
        picked.insert(gf_similarModels("C152").at(0));
    EXPECT_EQ(picked, (std::set<std::string>{"C172", "PA28"}));
}

TEST_F(SimilarModelsTest, OrderStaysInGroupOrderWithRandomOff)
{
    dbase.dbSimilarTypeGroups = {{"A318", "A319", "A320", "A321"}};
    buildIndex({livery("DLH", "A319", "1"), livery("DLH", "A320", "2"), livery("DLH", "A321", "3")});
    for (int i = 0; i < 10; ++i)
        EXPECT_THAT(gf_similarModels("A318"), ElementsAre("A319", "A320", "A321"));
    RANDOM.value = true;
    // A set keeps one copy of each order. Three types allow six orders, and more than one among
    // 200 calls shows that they are shuffled.
    std::set<std::vector<std::string>> orders;
    for (int i = 0; i < 200; ++i)
        orders.insert(gf_similarModels("A318"));
    EXPECT_GT(orders.size(), 1u);
    // Shuffling may change only the order: each answer still has to hold all three types once.
    for (const auto& order : orders)
        EXPECT_THAT(order, ::testing::UnorderedElementsAre("A319", "A320", "A321"));
}

} // namespace
} // namespace apx::test
