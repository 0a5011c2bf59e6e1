// New AI objects: the wait list of about 2 s, the light toggles of live ones and the state they
// reach at its end.
#include "tests/traffic/notice_fixture.h"
#include "traffic/aircraft_lookup.h"

#include <gtest/gtest.h>

namespace apx::test {
namespace {

class WaitListTest : public NoticeTest {
protected:
    size_t lightToggles() const
    {
        size_t count = 0;
        // The recorder keeps its calls, so the result is a running total and not the toggles since
        // the last check.
        for (const TransmitClientEventCall& call : recorder.callsOf<TransmitClientEventCall>())
            count += call.eventId == eventAllLightsToggle ? 1 : 0;
        return count;
    }
};

// The pass that takes the notice counts as the first. After 48 more the count is 49 and nothing
// has been sent; the toggles follow at 50 and 100. At 200 the aircraft still waits, and pass 201
// ends it. Two toggles leave the lights as they were.
TEST_F(WaitListTest, CreatedLiveAircraftTogglesItsLightsTwiceAndIsInTheSimulatorAtThe201stPass)
{
    addLive(0x4CA123, "BAW123", true, MovementState::Airborne);
    passes(1, {notice(noticeLiveCreated, 50, 0x4CA123, 0.0, 1800.0)});
    const LiveAircraft* aircraft = gf_findByHexId(g_liveAircraft, 0x4CA123u);
    ASSERT_NE(aircraft, nullptr);
    // A live aircraft is bound to its object at once, so other notices can find it during the
    // wait, but its state stays at CreateRequested until the end.
    EXPECT_EQ(aircraft->objectId, 50u);
    EXPECT_EQ(aircraft->heightAboveGround, 1800.0);
    EXPECT_EQ(aircraft->objectState, ObjectState::CreateRequested);
    ASSERT_EQ(g_waitList.size(), 1u);
    EXPECT_EQ(g_waitList[0].counter, 1);

    passes(48);
    EXPECT_EQ(lightToggles(), 0u);
    passes(1);
    EXPECT_EQ(lightToggles(), 1u);
    passes(50);
    EXPECT_EQ(lightToggles(), 2u);
    const auto toggle = recorder.callsOf<TransmitClientEventCall>().back();
    EXPECT_EQ(toggle, (TransmitClientEventCall{50, eventAllLightsToggle, 0, notificationGroup, 0}));

    passes(100);
    EXPECT_EQ(aircraft->objectState, ObjectState::CreateRequested);
    EXPECT_EQ(g_waitList.size(), 1u);
    passes(1);
    EXPECT_EQ(aircraft->objectState, ObjectState::InSimulator);
    EXPECT_TRUE(g_waitList.empty());
    EXPECT_EQ(lightToggles(), 2u);
}

TEST_F(WaitListTest, AFailedLightToggleIsLoggedAndTheWaitGoesOn)
{
    addLive(0x4CA123, "BAW123", true, MovementState::Airborne);
    // Only the first toggle fails. The entry must neither be dropped nor start again, so the state
    // is still reached after 201 passes.
    recorder.failNext<TransmitClientEventCall>();
    passes(201, {notice(noticeLiveCreated, 50, 0x4CA123)});
    EXPECT_NE(log().find("SimConnect gf_allLightsToggle fails"), std::string::npos);
    EXPECT_EQ(gf_findByHexId(g_liveAircraft, 0x4CA123u)->objectState, ObjectState::InSimulator);
}

TEST_F(WaitListTest, ALiveNoticeWithoutItsAircraftIsDropped)
{
    addLive(0x4CA123, "BAW123", true);
    passes(1, {notice(noticeLiveCreated, 50, 0x4CA999)});
    EXPECT_TRUE(g_waitList.empty());
    EXPECT_EQ(g_liveAircraft[0].objectId, 0u);
    // Without a record there is nobody to wait for, so no entry is made and nothing is sent to the
    // simulator.
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(WaitListTest, ParkedAircraftGetsItsObjectOnlyAtTheEndAndNoLightToggles)
{
    addParked(17, "EZY12*");
    passes(200, {notice(noticeParkedCreated, 60, 17)});
    // During the wait the object id is held by the wait entry alone, so a search of the parked
    // list by object id does not find this aircraft yet.
    EXPECT_EQ(g_parkedAircraft[0].objectId, 0u);
    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::CreateRequested);
    passes(1);
    EXPECT_EQ(g_parkedAircraft[0].objectId, 60u);
    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::InSimulator);
    EXPECT_TRUE(g_waitList.empty());
    EXPECT_EQ(lightToggles(), 0u);
    const std::vector<Sent> events = queuedEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), Sent{60, eventEngineAutoShutdown, 0}), events.end());
}

TEST_F(WaitListTest, AnAircraftMarkedToGoIsRemovedAsSoonAsItsWaitEnds)
{
    // The mark is set while the create is still pending. It takes effect only when the wait ends,
    // and then the state goes to Removing instead of InSimulator.
    addParked(17, "EZY12*").removeWhenCreated = true;
    addLive(0x4CA123, "BAW123", false).removeWhenCreated = true;
    passes(201, {notice(noticeParkedCreated, 60, 17), notice(noticeLiveCreated, 61, 0x4CA123)});
    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::Removing);
    EXPECT_EQ(g_liveAircraft[0].objectState, ObjectState::Removing);
    // The removals follow the order of the notices, parked object 60 before live object 61.
    EXPECT_EQ(g_removalQueue, (std::deque<uint32_t>{60, 61}));
}

TEST_F(WaitListTest, ALiveAircraftBoundToNoObjectEndsWithItsWaitAndSaysSo)
{
    // An id the simulator keeps for itself binds nothing; the wait still runs, to its end.
    addLive(0x4CA100, "AAL100", true, MovementState::Airborne).removeWhenCreated = true;
    // Object id 2 is such an id. The aircraft is also marked to go, yet the removal queue has to
    // stay empty, because there is no object of its own to remove.
    passes(200, {notice(noticeLiveCreated, 2, 0x4CA100)});
    EXPECT_EQ(g_waitList.size(), 1u);
    // The record is given up only at the end of the wait, so after 200 passes it is not yet marked
    // for erasure.
    EXPECT_FALSE(g_liveAircraft[0].removeFromBuffer);
    passes(1);
    EXPECT_TRUE(g_waitList.empty());
    EXPECT_NE(log().find("AAL100 objectId in liveAIAdded 2"), std::string::npos);
    EXPECT_NE(log().find("has no object of its own in the simulator, dropped"), std::string::npos);
    EXPECT_TRUE(g_liveAircraft[0].removeFromBuffer) << "the next tick erases the record";
    EXPECT_NE(g_liveAircraft[0].objectState, ObjectState::InSimulator);
    EXPECT_TRUE(g_removalQueue.empty());
    EXPECT_TRUE(queuedEvents().empty()) << "nothing is sent to object 0";
}

TEST_F(WaitListTest, AnEntryWhoseAircraftWasErasedEndsWithItsWait)
{
    addLive(0x4CA123, "BAW123", true);
    addLive(0x4CA456, "BAW456", true);
    // The entry for object 50 is made and its record erased in the same pass. The entry stays and
    // counts on.
    passes(1, {notice(noticeLiveCreated, 50, 0x4CA123), notice(noticeObjectRemoved, 50, 0)});
    passes(10, {notice(noticeLiveCreated, 51, 0x4CA456)});
    EXPECT_EQ(g_waitList.size(), 2u);
    // This makes 201 passes for object 50, whose entry ends without an aircraft to act on. Object
    // 51 came one pass later and stands at 200, so it is still waiting.
    passes(190);
    ASSERT_EQ(g_waitList.size(), 1u);
    EXPECT_EQ(g_waitList[0].objectId, 51u);
    passes(10);
    EXPECT_TRUE(g_waitList.empty());
    // Index 0 is now BAW456, which moved up when the first record was erased.
    EXPECT_EQ(g_liveAircraft[0].objectState, ObjectState::InSimulator);
}

} // namespace
} // namespace apx::test
