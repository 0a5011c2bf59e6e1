#include "tests/traffic/stand_fixture.h"
#include "traffic/live_stands.h"

#include <gtest/gtest.h>

namespace apx::test {
namespace {

class LiveStands : public StandFixture {};

TEST_F(LiveStands, AClaimOnAnOccupiedStandRemovesTheHolderOrIsRefused)
{
    struct Case {
        const char* holder;
        const char* claimant;
        bool holderStillReported;
        bool granted;
        bool holderRemoved;
    };
    for (const Case& c : {
             Case{"BAW1", "BAW1", true, true, true},     // the same flight again
             Case{"BAW1", "BAW1_", false, false, false}, // a ghost wants its base aircraft's stand
             Case{"BAW1_", "BAW1", true, true, true},    // the base aircraft replaces its ghost
             Case{"DLH2_", "BAW1", true, true, true},    // any ghost gives way to a real key
             Case{"BAW1", "DLH2_", false, false, false}, // a ghost never pushes a real key out
             Case{"BAW1", "DLH2", true, false, false},   // the feed still reports the holder there
             Case{"BAW1", "DLH2", false, true, true},    // the holder's data stopped
         }) {
        SCOPED_TRACE(std::string(c.holder) + " claimed by " + c.claimant);
        g_liveAircraft.clear();
        LiveAircraft& holder = addLive(c.holder, 1);
        holder.sampledAtStand = c.holderStillReported;
        StandClaim claim{true, 1, c.claimant};
        EXPECT_TRUE(lf_checkStandClaim(claim, holder));
        EXPECT_EQ(claim.granted, c.granted);
        EXPECT_EQ(removing(holder), c.holderRemoved);
    }
}

TEST_F(LiveStands, OnlyAnAircraftParkedInTheSimulatorAtTheClaimedStandCounts)
{
    addLive("BAW1", 2);
    LiveAircraft& taxiing = addLive("BAW2", 0);
    taxiing.standNumber = 1;
    LiveAircraft& notCreated = addLive("BAW3", 1);
    notCreated.objectState = ObjectState::CreateRequested;
    StandClaim claim{true, 1, "DLH2"};
    for (LiveAircraft& aircraft : g_liveAircraft)
        EXPECT_FALSE(lf_checkStandClaim(claim, aircraft)) << aircraft.callsignKey;
    EXPECT_TRUE(claim.granted);
    EXPECT_TRUE(g_removalQueue.empty());
}

TEST_F(LiveStands, ANeighbourRefusesTheClaimOnlyWhenTheWingspansExceedTheStandDistance)
{
    struct Case {
        const char* newType;
        const char* neighbourType;
        bool refused;
    };
    // FIT + FIT is exactly the distance between A1 and A2: that still fits.
    for (const Case& c : {Case{"WIDE", "WIDE", true}, Case{"FIT", "FIT", false}, Case{"WIDE", "TINY", false}}) {
        SCOPED_TRACE(std::string(c.newType) + " beside " + c.neighbourType);
        g_liveAircraft.clear();
        const LiveAircraft& neighbour = addLive("KLM7", 2, c.neighbourType);
        LiveAircraft& newcomer = addLive("BAW1", 0, c.newType);
        newcomer.objectState = ObjectState::None;
        StandClaim claim{true, 1, "BAW1"};
        EXPECT_EQ(lf_checkNeighbourAtCreation(2, newcomer, claim, neighbour), c.refused);
        EXPECT_EQ(claim.granted, !c.refused);
        EXPECT_FALSE(removing(neighbour));
    }
}

TEST_F(LiveStands, AParkingAircraftRemovesTheHolderOfItsStandAndCollidingNeighbours)
{
    LiveAircraft& holder = addLive("KLM1", 1);
    LiveAircraft& wideNeighbour = addLive("KLM2", 2, "WIDE");
    LiveAircraft& parking = addLive("BAW1", 0, "WIDE");
    EXPECT_FALSE(lf_removeLiveAtStand(2, holder));
    EXPECT_TRUE(lf_removeLiveAtStand(1, holder));
    EXPECT_TRUE(removing(holder));

    lf_removeNeighbourColliding(2, parking, stand(1), wideNeighbour);
    EXPECT_TRUE(removing(wideNeighbour));

    g_liveAircraft.clear();
    LiveAircraft& fitting = addLive("KLM3", 2, "FIT");
    LiveAircraft& fitParking = addLive("BAW2", 0, "FIT");
    lf_removeNeighbourColliding(2, fitParking, stand(1), fitting);
    EXPECT_FALSE(removing(fitting));
}

TEST_F(LiveStands, OneGhostIsRemovedPerCallAndRememberedForTheRun)
{
    addLive("BAW1", 0);
    LiveAircraft& leaving = addLive("BAW1_", 1);
    leaving.objectState = ObjectState::Removing;
    LiveAircraft& first = addLive("BAW1_", 0);
    LiveAircraft& second = addLive("BAW1_", 2);

    gf_removeGhostOf("BAW1");
    EXPECT_TRUE(removing(first));
    EXPECT_FALSE(removing(second));
    EXPECT_TRUE(gf_isRemovedGhost("BAW1_"));
    EXPECT_FALSE(gf_isRemovedGhost("BAW1"));

    gf_removeGhostOf("DLH2");
    EXPECT_EQ(g_removedGhosts.size(), 1u);
    gf_clearRemovedGhosts();
    EXPECT_FALSE(gf_isRemovedGhost("BAW1_"));
}

TEST_F(LiveStands, AGhostsBaseExistsWhileItIsNotBeingRemoved)
{
    LiveAircraft& base = addLive("BAW1", 0);
    EXPECT_TRUE(gf_ghostBaseExists("BAW1_"));
    EXPECT_FALSE(gf_ghostBaseExists("DLH2_"));
    base.objectState = ObjectState::Removing;
    EXPECT_FALSE(gf_ghostBaseExists("BAW1_"));
}

} // namespace
} // namespace apx::test
