// The notices of the simulator link applied to the aircraft records: removals, ground data,
// static CG and failed creates.
#include "tests/traffic/notice_fixture.h"
#include "liveries/matching_outcomes.h"
#include "traffic/aircraft_lookup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace apx::test {
namespace {

namespace fs = std::filesystem;

using NoticeApplyTest = NoticeTest;

// The order of the list is not kept: erasing index 0 of the records 1, 2, 3 leaves 3, 2. An index
// held across a pass may therefore point to another aircraft.
TEST_F(NoticeApplyTest, ARemovedLiveAircraftIsErasedWithItsFlightPlanAndTheLastRecordTakesItsPlace)
{
    addLive(0x4CA001, "BAW1", true).objectId = 50;
    addLive(0x4CA002, "BAW2", true).objectId = 51;
    addLive(0x4CA003, "BAW3", true).objectId = 52;
    // The plan file is named after the object id. Deleting 50.pln must leave 51.pln alone, as its
    // aircraft stays.
    g_liveAircraft[0].flightPlanSet = true;
    writeFile(flightPlanFolder / "50.pln", "plan");
    writeFile(flightPlanFolder / "51.pln", "plan");

    passes(1, {notice(noticeObjectRemoved, 50, 0)});
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_EQ(g_liveAircraft[0].hexId, 0x4CA003u);
    EXPECT_EQ(g_liveAircraft[1].hexId, 0x4CA002u);
    EXPECT_FALSE(fs::exists(flightPlanFolder / "50.pln"));
    EXPECT_TRUE(fs::exists(flightPlanFolder / "51.pln"));
    EXPECT_TRUE(g_simNotices.empty());
}

TEST_F(NoticeApplyTest, ARemovedAircraftWithoutAPlanFileAndAnUnknownObjectAreHandledQuietly)
{
    addLive(0x4CA001, "BAW1", true).objectId = 50;
    // The flag claims a plan, but no file was written. The failed delete must not keep the record
    // from being erased.
    g_liveAircraft[0].flightPlanSet = true;
    addParked(17, "EZY12*").objectId = 70;
    // No record has object 99. Its notice comes first, which also shows that an unknown id does
    // not hold up the notices behind it.
    passes(1, {notice(noticeObjectRemoved, 99, 0), notice(noticeObjectRemoved, 50, 0)});
    EXPECT_TRUE(g_liveAircraft.empty());
    EXPECT_EQ(g_parkedAircraft.size(), 1u);
    passes(1, {notice(noticeObjectRemoved, 70, 0)});
    EXPECT_TRUE(g_parkedAircraft.empty());
}

// The state decides what a removal notice means: with LiveryChange the record is reset and kept,
// while the aircraft in the tests above are erased by the same notice.
TEST_F(NoticeApplyTest, AnObjectRemovedForALiveryChangeLeavesTheRecordToBeCreatedAgain)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", true);
    aircraft.objectId = 50;
    aircraft.objectState = ObjectState::LiveryChange;
    // Both indexes start away from the values expected later, so that their reset to 5 and 4 can
    // be seen.
    aircraft.throttleIndex = 2;
    aircraft.flapsIndex = 1;
    passes(1, {notice(noticeObjectRemoved, 50, 0)});
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(aircraft.objectState, ObjectState::None);
    EXPECT_TRUE(aircraft.recreate);
    // Zero means bound to no object, so later notices for object 50 no longer find this record.
    EXPECT_EQ(aircraft.objectId, 0u);
    EXPECT_EQ(aircraft.throttleIndex, 5);
    EXPECT_EQ(aircraft.flapsIndex, 4);
}

// The removal erases the record between the two creates, so the second create finds no aircraft
// and adds no wait entry. The entry for object 50 outlives its record and is left for the wait
// list to end.
TEST_F(NoticeApplyTest, NoticesOfOnePassApplyInArrivalOrder)
{
    addLive(0x4CA001, "BAW1", false);
    passes(1, {notice(noticeLiveCreated, 50, 0x4CA001), notice(noticeObjectRemoved, 50, 0),
               notice(noticeLiveCreated, 51, 0x4CA001)});
    EXPECT_TRUE(g_liveAircraft.empty());
    ASSERT_EQ(g_waitList.size(), 1u);
    EXPECT_EQ(g_waitList[0].objectId, 50u);
}

TEST_F(NoticeApplyTest, GroundDataSetsTheAltitudeOfAnAircraftOnTheGround)
{
    LiveAircraft& onGround = addLive(0x4CA001, "BAW1", false);
    onGround.objectId = 50;
    onGround.onGround = true;
    onGround.staticCgHeight = 8.0;
    LiveAircraft& rotating = addLive(0x4CA002, "BAW2", false);
    rotating.objectId = 51;
    // A running countdown marks the aircraft as lifting off, so the ground flag of 1 in its notice
    // must not put it back on the ground.
    rotating.rotationCountdown = 40;
    rotating.altitude = 90.0;
    LiveAircraft& flying = addLive(0x4CA003, "BAW3", true);
    flying.objectId = 52;
    flying.altitude = 2000.0;

    passes(1, {notice(noticeGroundData, 50, 1, 75.0, 8.2), notice(noticeGroundData, 51, 1, 75.0, 30.0),
               notice(noticeGroundData, 52, 0, 75.0, 1925.0)});
    // The ground altitude of 75.0 plus the static CG height of 8.0. The measured 8.2 goes only
    // into heightAboveGround.
    EXPECT_EQ(onGround.altitude, 83.0);
    EXPECT_EQ(onGround.heightAboveGround, 8.2);
    // The altitude of 90.0 is replaced by that of the ground; the 30.0 reported as height is not
    // added.
    EXPECT_EQ(rotating.altitude, 75.0);
    EXPECT_FALSE(rotating.onGround);
    // In the air the notice updates the height only, and the altitude of 2000.0 stays with the
    // record.
    EXPECT_EQ(flying.altitude, 2000.0);
    EXPECT_EQ(flying.heightAboveGround, 1925.0);
    EXPECT_FALSE(flying.onGround);
}

TEST_F(NoticeApplyTest, TouchdownOnApproachRunsTheLandedReaction)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", true, MovementState::Airborne);
    aircraft.objectId = 50;
    // The approach flag together with a ground flag of 1 makes this notice a landing. The reaction
    // clears the flag, and the altitude is set in the same pass, 75.0 plus 8.0.
    aircraft.approach = true;
    aircraft.staticCgHeight = 8.0;
    passes(1, {notice(noticeGroundData, 50, 1, 75.0, 8.0)});
    EXPECT_TRUE(aircraft.onGround);
    EXPECT_TRUE(aircraft.landingRoll);
    EXPECT_FALSE(aircraft.approach);
    EXPECT_EQ(aircraft.altitude, 83.0);
}

TEST_F(NoticeApplyTest, TouchdownOfAnAircraftBeingRemovedHasNoLandingEffects)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", true, MovementState::Airborne);
    aircraft.objectId = 50;
    aircraft.approach = true;
    // This state blocks the landing reaction: an object about to go starts no landing roll and
    // gets no client events.
    aircraft.objectState = ObjectState::Removing;
    passes(1, {notice(noticeGroundData, 50, 1, 75.0, 8.0)});
    EXPECT_FALSE(aircraft.onGround);
    EXPECT_FALSE(aircraft.landingRoll);
    EXPECT_TRUE(queuedEvents().empty());
}

// Both height limits belong to the accepted range: 1.0 and 35.0 are taken, 0.9 and 35.1 are not.
// For the pitch, -0.5 and 2.5 degrees are taken, while -1.0, 2.6 and a value that is no number end
// at the fallback.
TEST_F(NoticeApplyTest, StaticCgOutsideOneToThirtyFiveFeetAndImplausiblePitchesAreNotTaken)
{
    // Radians per degree, since the notice and the record hold the pitch in radians.
    constexpr double degree = 0.017453292519943295;
    constexpr double fallback = 0.7 * degree;
    struct Case {
        double height;
        double pitch;
        double expectedHeight;
        double expectedPitch;
        bool warned;
    };
    // Height and pitch are judged separately. The last case keeps its height of 12.0 although its
    // pitch is refused, and it logs no warning, as the warning is about the height alone.
    const Case cases[] = {
        {1.0, 2.5 * degree, 1.0, 2.5 * degree, false},
        {35.0, -0.5 * degree, 35.0, -0.5 * degree, false},
        {0.9, -1.0 * degree, 6.0, fallback, true},
        {35.1, 2.6 * degree, 6.0, fallback, true},
        {12.0, std::nan(""), 12.0, fallback, false},
    };
    uint32_t objectId = 50;
    for (const Case& c : cases) {
        LiveAircraft& aircraft = addLive(0x4CA000 + objectId, "BAW" + std::to_string(objectId), false);
        aircraft.objectId = objectId;
        // A refused height has to leave this earlier value in place, whereas a refused pitch
        // becomes 0.7 degrees.
        aircraft.staticCgHeight = 6.0;
        passes(1, {notice(noticeStaticCg, objectId, 0, c.height, c.pitch)});
        const LiveAircraft* found = gf_findByObjectId(g_liveAircraft, objectId);
        EXPECT_EQ(found->staticCgHeight, c.expectedHeight) << c.height;
        EXPECT_DOUBLE_EQ(found->staticPitch, c.expectedPitch) << c.pitch;
        const std::string warning = fmt::format("static CG {:.1F}ft wrong?", c.height);
        // The log keeps growing over the cases. Each warning carries its own height, such as
        // "static CG 0.9ft wrong?", so an earlier one cannot pass for that of a later case.
        EXPECT_EQ(log().find(warning) != std::string::npos, c.warned) << c.height;
        ++objectId;
    }
}

// No object exists after a failed create, so the notice carries object id 0 and the record is
// found by its identifier. The title is rejected so that the matching can know the simulator
// refused it.
TEST_F(NoticeApplyTest, AFailedCreateRejectsTheLiveryAndErasesTheAircraft)
{
    addLive(0x4CA001, "BAW1", true).liveryTitle = "Airbus A320 BA";
    addLive(0x4CA002, "BAW2", true);
    addParked(17, "EZY12*").liveryTitle = "Airbus A319 EZY";
    passes(1, {notice(noticeCreateFailed, 0, 0x4CA001)});
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft[0].hexId, 0x4CA002u);
    EXPECT_EQ(statusText(), "BAW1 \"Airbus A320 BA\" could not be created by your Sim!");
    EXPECT_TRUE(gf_isRejectedTitle("Airbus A320 BA"));

    // The same kind of notice serves both lists: 17 is the parked aircraft, and 0x4CA999 belongs
    // to none and must leave the remaining live one alone.
    passes(1, {notice(noticeCreateFailed, 0, 17), notice(noticeCreateFailed, 0, 0x4CA999)});
    EXPECT_TRUE(g_parkedAircraft.empty());
    EXPECT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_TRUE(gf_isRejectedTitle("Airbus A319 EZY"));
}

} // namespace
} // namespace apx::test
