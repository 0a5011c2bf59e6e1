// What the exit's withdrawal waits for: every create answered or refused, every object of the
// program asked to go once and seen gone.
#include "traffic/own_objects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The functions under test keep their state outside the fixture. It is reset on both sides of each
// test, so that no open create or object reaches the next one.
class OwnObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { gf_resetOwnObjects(); }
    void TearDown() override { gf_resetOwnObjects(); }

    // One frame's removals, each sent.
    static std::vector<uint32_t> frameRemovals()
    {
        std::vector<uint32_t> removals;
        // The list is only added to. Noting each removal as sent afterwards completes the frame,
        // and the next frame must then not name the same object again.
        gf_addWithdrawals(removals);
        for (const uint32_t objectId : removals)
            gf_noteRemovalSent(objectId);
        return removals;
    }
};

TEST_F(OwnObjectsTest, TheWithdrawalEndsWhenEveryCreateIsAnsweredAndEveryObjectGone)
{
    gf_noteCreateSent(5);
    gf_noteCreateSent(6);
    gf_noteCreateSent(7);
    // An assignment names no packet, unlike a refusal, so it settles one of the three open
    // creates. The refusal of 7 settles the second, and the late object 1002 the last.
    gf_noteAssignedObject(1001, true);
    EXPECT_THAT(frameRemovals(), IsEmpty()) << "nothing goes before the exit asks";
    EXPECT_FALSE(gf_withdrawingObjects());

    gf_withdrawOwnObjects();
    EXPECT_TRUE(gf_withdrawingObjects());
    EXPECT_THAT(frameRemovals(), ElementsAre(1001u));
    EXPECT_THAT(frameRemovals(), IsEmpty()) << "each object is asked to go once";
    gf_noteCreateRefused(7);
    gf_noteObjectGone(1001);
    EXPECT_FALSE(gf_ownObjectsWithdrawn()) << "the create of packet 6 is still unanswered";
    gf_noteAssignedObject(1002, true); // the answer that was on its way
    // An object that arrives after the exit has asked is picked up by the next frame, so the
    // withdrawal cannot end while it is still there.
    EXPECT_THAT(frameRemovals(), ElementsAre(1002u));
    EXPECT_FALSE(gf_ownObjectsWithdrawn());
    gf_noteObjectGone(1002);
    EXPECT_TRUE(gf_ownObjectsWithdrawn());
}

TEST_F(OwnObjectsTest, ARemovalAlreadyQueuedIsNotAddedTwiceAndARefusalOfAnotherPacketChangesNothing)
{
    gf_noteCreateSent(5);
    gf_noteAssignedObject(1001, true);
    gf_withdrawOwnObjects();
    // The frame already holds this removal from elsewhere, and a second entry would ask the same
    // object to go twice.
    std::vector<uint32_t> removals{1001};
    gf_addWithdrawals(removals);
    EXPECT_THAT(removals, ElementsAre(1001u));
    gf_noteCreateSent(8);
    // No create was sent as packet 99. If its refusal counted for packet 8, the withdrawal would
    // seem finished while an answer is still due.
    gf_noteCreateRefused(99);
    gf_noteObjectGone(1001);
    EXPECT_FALSE(gf_ownObjectsWithdrawn());
    gf_noteCreateRefused(8);
    EXPECT_TRUE(gf_ownObjectsWithdrawn());
}

TEST_F(OwnObjectsTest, AnIdTheSimulatorKeepsAnswersItsCreateButIsNeverRemoved)
{
    gf_noteCreateSent(5);
    gf_withdrawOwnObjects();
    EXPECT_FALSE(gf_ownObjectsWithdrawn());
    // The false says that the object is not the program's own: the create counts as answered, but
    // the id is never listed for removal and nothing waits for it to go.
    gf_noteAssignedObject(2, false);
    EXPECT_THAT(frameRemovals(), IsEmpty());
    EXPECT_TRUE(gf_ownObjectsWithdrawn());
}

} // namespace
} // namespace apx::test
