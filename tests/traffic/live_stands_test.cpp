/*
 * Decides who may have a stand when several aircraft want it or stand too close together. The
 * tests fill the global aircraft list through the fixture, offer its aircraft one by one to the
 * check functions, and read the outcome from the claim flag and from which aircraft are being
 * removed. A key ending in an underscore is a ghost of the aircraft without it and gives way to
 * real keys. Stands 1 and 2 are neighbours, while stand 3 lies apart. The last group tests the
 * whole choice, in which a stopped aircraft finds a stand nearby, clears it and drives in.
 */
#include "tests/traffic/stand_fixture.h"
#include "traffic/live_stands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
    // The rules apply in order: the same flight and a claim against a ghost are granted, a ghost's
    // claim against a real key is refused, and between two real keys it depends on whether the
    // feed still shows the holder at the stand.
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
        // Ends the life of the previous round's holder, so each round takes a new reference.
        g_liveAircraft.clear();
        LiveAircraft& holder = addLive(c.holder, 1);
        holder.sampledAtStand = c.holderStillReported;
        bool claim = true;
        // The result only says that this aircraft holds the stand; it is true for a refusal too.
        // The outcome is in claim.
        EXPECT_TRUE(lf_checkStandClaim(claim, 1, c.claimant, holder));
        EXPECT_EQ(claim, c.granted);
        EXPECT_EQ(removing(holder), c.holderRemoved);
    }
}

TEST_F(LiveStands, OnlyAnAircraftParkedInTheSimulatorAtTheClaimedStandCounts)
{
    // Three near misses: parked at another stand, bound for stand 1 but still taxiing, and at
    // stand 1 but not yet created in the simulator.
    addLive("BAW1", 2);
    LiveAircraft& taxiing = addLive("BAW2", 0);
    taxiing.standNumber = 1;
    LiveAircraft& notCreated = addLive("BAW3", 1);
    notCreated.objectState = ObjectState::CreateRequested;
    // One flag for the whole walk, so a single wrong refusal would show at the end.
    bool claim = true;
    for (LiveAircraft& aircraft : g_liveAircraft)
        EXPECT_FALSE(lf_checkStandClaim(claim, 1, "DLH2", aircraft)) << aircraft.callsignKey;
    EXPECT_TRUE(claim);
    EXPECT_TRUE(g_removalQueue.empty());
}

TEST_F(LiveStands, AClaimWalksOnlyTheAircraftParkedAtTheStandOrBesideItInListOrder)
{
    // These references are used after more aircraft have been added, so the list must not move its
    // elements when it grows.
    LiveAircraft& beside = addLive("KLM7", 2);
    LiveAircraft& far = addLive("FAR1", 3);
    LiveAircraft& taxiing = addLive("BAW2", 0);
    taxiing.standNumber = 1; // on its way to the stand
    LiveAircraft& notCreated = addLive("BAW3", 1);
    notCreated.objectState = ObjectState::CreateRequested;
    LiveAircraft& at = addLive("BAW4", 1);
    const std::vector<LiveAircraft*> walked = gf_liveAircraftAtOrBeside(stand(1));
    // BAW3 is included although it is not created yet: the walk goes by stand and leaves the
    // object state to the checks. KLM7 comes first because it was added first, not because of its
    // stand.
    EXPECT_EQ(walked, (std::vector<LiveAircraft*>{&beside, &notCreated, &at}));
    EXPECT_EQ(gf_liveAircraftAtOrBeside(stand(3)), (std::vector<LiveAircraft*>{&far}));

    // Both checks pass over the aircraft left out.
    LiveAircraft newcomer = addLive("DLH9", 0, "WIDE");
    // newcomer is a copy, so the list also holds its DLH9 entry. That entry is at no stand and
    // must be passed over like FAR1 and BAW2.
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (std::find(walked.begin(), walked.end(), &aircraft) != walked.end())
            continue;
        bool claim = true;
        EXPECT_FALSE(lf_checkStandClaim(claim, 1, "DLH9", aircraft)) << aircraft.callsignKey;
        EXPECT_FALSE(lf_checkNeighbourAtCreation(2, newcomer, stand(1), claim, aircraft)) << aircraft.callsignKey;
        EXPECT_TRUE(claim);
    }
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
        // Not in the simulator yet, as is the case when a creation is being considered.
        newcomer.objectState = ObjectState::None;
        bool claim = true;
        // Here true means refused, unlike the claim check, which returns true for any holder.
        EXPECT_EQ(lf_checkNeighbourAtCreation(2, newcomer, stand(1), claim, neighbour), c.refused);
        EXPECT_EQ(claim, !c.refused);
        // A newcomer never pushes a neighbour out; only a parking aircraft does, as the next test
        // shows.
        EXPECT_FALSE(removing(neighbour));
    }
}

TEST_F(LiveStands, AParkingAircraftRemovesTheHolderOfItsStandAndCollidingNeighbours)
{
    LiveAircraft& holder = addLive("KLM1", 1);
    LiveAircraft& wideNeighbour = addLive("KLM2", 2, "WIDE");
    LiveAircraft& parking = addLive("BAW1", 0, "WIDE");
    // The same holder is left alone when another stand is asked for.
    EXPECT_FALSE(lf_removeLiveAtStand(2, holder));
    EXPECT_TRUE(lf_removeLiveAtStand(1, holder));
    EXPECT_TRUE(removing(holder));

    // In this conflict the neighbour goes and the parking aircraft stays.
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
    // Comes before the other ghosts in the list but is already leaving, so it must not use up the
    // one removal of the call.
    LiveAircraft& leaving = addLive("BAW1_", 1);
    leaving.objectState = ObjectState::Removing;
    LiveAircraft& first = addLive("BAW1_", 0);
    LiveAircraft& second = addLive("BAW1_", 2);

    gf_removeGhostOf("BAW1");
    EXPECT_TRUE(removing(first));
    EXPECT_FALSE(removing(second));
    // The ghost's own key is remembered, not that of its base aircraft.
    EXPECT_TRUE(gf_isRemovedGhost("BAW1_"));
    EXPECT_FALSE(gf_isRemovedGhost("BAW1"));

    gf_removeGhostOf("DLH2");
    // DLH2 has no ghost in the list, so nothing may be added to the memory.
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

namespace apx::test {
namespace {

class ParkingStandChoice : public StandFixture {
protected:
    // The user aircraft and the loaded mark are global, so each test starts from a known state
    // with the user off the ground.
    void SetUp() override
    {
        StandFixture::SetUp();
        parkAirport.standsLoaded = true;
        g_userOnGround = false;
        g_userAircraft = {};
    }

    // A taxiing aircraft whose last sample stands the metres north of the stand.
    static LiveAircraft& addStopped(const std::string& key, uint32_t nearStand, double metres,
                                    const std::string& type = "TINY")
    {
        LiveAircraft& aircraft = addLive(key, 0, type);
        aircraft.taxiSpeed = 4.0;
        PositionSample sample;
        // The aircraft comes in from 10 m further north and then stands still. The list keeps
        // copies, so one sample serves for both.
        sample.position = metresFrom(stand(nearStand).position, 0.0, metres + 10.0);
        aircraft.samples.push_back(sample);
        sample.position = metresFrom(stand(nearStand).position, 0.0, metres);
        sample.stationary = true;
        aircraft.samples.push_back(sample);
        return aircraft;
    }
};

TEST_F(ParkingStandChoice, AStoppedAircraftTakesTheNearStandAndClearsItOfOtherAircraft)
{
    LiveAircraft& holder = addLive("KLM1", 1);
    LiveAircraft& wideNeighbour = addLive("KLM2", 2, "WIDE");
    const AiAircraft& parked = addParked("DLH4", 1);
    // 15 m is within the 20 m that a taxiing aircraft searches. At this width it also collides
    // with the neighbour on stand 2.
    LiveAircraft& aircraft = addStopped("BAW1", 1, 15.0, "WIDE");

    ASSERT_TRUE(aircraft.chooseStandForParking(false));
    EXPECT_TRUE(removing(holder));
    EXPECT_TRUE(removing(wideNeighbour));
    EXPECT_TRUE(removing(parked));
    EXPECT_EQ(aircraft.movementState, MovementState::ToStand);
    EXPECT_EQ(aircraft.previousMovementState, MovementState::Taxiing);
    EXPECT_EQ(aircraft.standNumber, 1u);
    EXPECT_EQ(aircraft.standPosition.lat, stand(1).position.lat);
    ASSERT_GE(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.samples.back().position.lon, stand(1).position.lon) << "the path ends in the stand";
}

TEST_F(ParkingStandChoice, TheLandedMarkWidensTheSearchAndTheSameStopIsSearchedOnce)
{
    LiveAircraft& aircraft = addStopped("BAW1", 3, 40.0);
    EXPECT_FALSE(aircraft.chooseStandForParking(false)) << "40 m is beyond the 20 m of a taxiing aircraft";
    // 40 m would be within the 55 m of a landed aircraft, so the refusal comes from the stop
    // having been searched already.
    EXPECT_FALSE(aircraft.chooseStandForParking(true)) << "the same stop is not searched again";

    PositionSample moved = aircraft.samples.back();
    // One metre further is enough to count as a new stop.
    moved.position = metresFrom(stand(3).position, 0.0, 41.0);
    aircraft.samples.push_back(moved);
    EXPECT_TRUE(aircraft.chooseStandForParking(true)) << "a landed aircraft looks 55 m around";
    EXPECT_EQ(aircraft.standNumber, 3u);
    EXPECT_TRUE(aircraft.standCargo);
}

TEST_F(ParkingStandChoice, TheReservedStandAndTheUsersStandAreNeverTaken)
{
    parkAirport.reservedStand = "A1";
    EXPECT_FALSE(addStopped("BAW1", 1, 5.0).chooseStandForParking(false));

    // Reserving C1 instead makes A1 free again, so the next refusal at stand 2 can only come from
    // the user standing there.
    parkAirport.reservedStand = "C1";
    g_userOnGround = true;
    g_userAircraft.latitude = stand(2).position.lat;
    g_userAircraft.longitude = stand(2).position.lon;
    EXPECT_FALSE(addStopped("BAW2", 2, 5.0).chooseStandForParking(false));
    // New aircraft go to the end of the list, so this is BAW2, which must be left taxiing.
    EXPECT_EQ(g_liveAircraft.back().movementState, MovementState::Taxiing);

    // The two refused aircraft are still in the list near their stands but hold none, so they
    // don't block this one.
    LiveAircraft& free = addStopped("BAW3", 1, 5.0);
    EXPECT_TRUE(free.chooseStandForParking(false));
}

} // namespace
} // namespace apx::test
