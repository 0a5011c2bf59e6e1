/*
 * Checks that a parked aircraft makes way for a live one that is the same plane or needs the
 * reserved stand, and that whole groups of aircraft can be withdrawn. A twin is recognised by
 * identifier, registration or callsign, and the parked one of the pair is asked to go. In a
 * withdrawal the state of each record decides whether its object is removed, its queued create
 * cancelled or the record marked for later. All this works on shared lists and queues, so the
 * create queues are emptied before each test.
 */
#include "tests/traffic/stand_fixture.h"
#include "traffic/parked_twins.h"
#include "traffic/queued_creates.h"
#include "traffic/sim_commands.h"

#include <gtest/gtest.h>

namespace apx::test {
namespace {

class ParkedTwins : public StandFixture {
protected:
    void SetUp() override
    {
        StandFixture::SetUp();
        g_liveCreateQueue.clear();
        g_parkedCreateQueue.clear();
    }

    // Only the callsign and the identifier are filled in. The request holds the identifier as a
    // signed number, hence the cast.
    static void queueCreate(std::deque<AiCreateRequest>& queue, const std::string& callsign, uint32_t hexId)
    {
        AiCreateRequest request;
        request.callsign = callsign;
        request.hexid = static_cast<int32_t>(hexId);
        queue.push_back(request);
    }
};

TEST_F(ParkedTwins, AParkedAircraftIsTheTwinOfALiveOneBySameIdentifierRegistrationOrCallsign)
{
    struct Case {
        const char* what;
        const char* liveKey;
        const char* liveSecond;
        const char* liveRegistration;
        bool representsLive;
        bool twin;
    };
    // The parked aircraft: callsign BAW12, second callsign SHT4, registration G-EUPA.
    for (const Case& c : {
             Case{"same identifier", "XXX1", "", "", true, true},
             Case{"same registration, other callsigns", "XXX1", "", "G-EUPA", false, true},
             Case{"key is the parked callsign", "BAW12", "", "", false, true},
             Case{"key is the parked second callsign", "SHT4", "", "", false, true},
             Case{"live second callsign is the parked callsign", "XXX1", "BAW12", "", false, true},
             Case{"ghost of the parked callsign", "BAW12_", "", "", false, true},
             Case{"key ending in another character than _", "BAW12X", "", "", false, false},
             Case{"no registration on either", "XXX1", "", "", false, false},
         }) {
        SCOPED_TRACE(c.what);
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        LiveAircraft& live = addLive(c.liveKey, 0);
        live.secondCallsign = c.liveSecond;
        live.registration = c.liveRegistration;
        AiAircraft& parked = addParked("BAW12", 1);
        parked.secondCallsign = "SHT4";
        // When the live aircraft has no registration, the parked one gets none either. The other
        // rules are then tested on their own, and two empty registrations must not count as equal.
        parked.registration = c.liveRegistration[0] == 0 ? "" : "G-EUPA";
        parked.representsLive = c.representsLive;
        parked.representedHexId = c.representsLive ? static_cast<int32_t>(live.hexId) : 0;
        // The key without its last character, as the caller has to supply it. BAW12_ and BAW12X
        // both give BAW12, but only the underscore marks a ghost, so the second must not match.
        const std::string keyBase = live.callsignKey.substr(0, live.callsignKey.size() - 1);
        EXPECT_EQ(lf_isParkedTwinOfLive(live, keyBase, true, parked), c.twin);
        // The same pair is tried again with the parked aircraft not yet created, which turns every
        // match into a miss.
        parked.objectState = ObjectState::CreateRequested;
        EXPECT_FALSE(lf_isParkedTwinOfLive(live, keyBase, true, parked)) << "only a twin in the simulator counts";
    }
}

TEST_F(ParkedTwins, TheTwinCheckListIsWorkedOneIdentifierPerCall)
{
    AiAircraft& twin = addParked("BAW12", 1);
    const AiAircraft& other = addParked("DLH4", 2);
    const LiveAircraft& live = addLive("BAW12", 0);
    // The first identifier belongs to no live aircraft. It still uses up one call, so the real
    // twin is found only by the second.
    g_parkedTwinChecks = {99999, live.hexId};

    gf_checkNextParkedTwin();
    EXPECT_FALSE(removing(twin)) << "an identifier whose aircraft has gone has no effect";
    ASSERT_EQ(g_parkedTwinChecks.size(), 1u);

    gf_checkNextParkedTwin();
    EXPECT_TRUE(removing(twin));
    EXPECT_FALSE(removing(other));
    EXPECT_TRUE(g_parkedTwinChecks.empty());
    EXPECT_EQ(g_liveAircraft.front().lineFlag, 1);
}

TEST_F(ParkedTwins, ALiveAircraftOnTheGroundRemovesItsParkedVersion)
{
    const AiAircraft& byKey = addParked("BAW12", 1);
    AiAircraft& byRegistration = addParked("KLM9", 2);
    byRegistration.registration = "PH-BXA";
    LiveAircraft& live = addLive("BAW12", 0);

    // Everything else already matches, so only the missing ground contact holds the removal back.
    live.onGround = false;
    live.removeParkedTwin();
    EXPECT_FALSE(removing(byKey)) << "only on the ground";

    live.onGround = true;
    live.removeParkedTwin();
    EXPECT_TRUE(removing(byKey));

    // KLM1 and KLM9 are different callsigns, so the shared registration is the only link.
    LiveAircraft& other = addLive("KLM1", 0);
    other.registration = "PH-BXA";
    other.removeParkedTwin();
    EXPECT_TRUE(removing(byRegistration));
}

TEST_F(ParkedTwins, TheReservedStandIsFreedOfAParkedAircraftFirstAndOfOneAircraftPerCall)
{
    parkAirport.reservedStand = "A2";
    // The live aircraft and the first parked one both occupy the reserved stand, so the order of
    // removal can be seen.
    const LiveAircraft& live = addLive("BAW1", 2);
    const AiAircraft& parked = addParked("KLM9", 2);
    const AiAircraft& elsewhere = addParked("DLH4", 1);

    gf_freeReservedStand();
    EXPECT_TRUE(removing(parked));
    EXPECT_FALSE(removing(live));
    // The parked aircraft is still in its list but already being removed. The second call has to
    // pass over it, or the live one would never be reached.
    gf_freeReservedStand();
    EXPECT_TRUE(removing(live));
    EXPECT_FALSE(removing(elsewhere));

    parkAirport.reservedStand = "NOPE";
    g_liveAircraft.clear();
    // This aircraft is at a stand by its state but has none assigned. An id that matches no stand
    // must not be taken for the same as having no stand.
    const LiveAircraft& withoutStand = addLive("BAW2", 0);
    g_liveAircraft.back().movementState = MovementState::AtStand;
    gf_freeReservedStand();
    EXPECT_FALSE(removing(withoutStand)) << "an unknown id frees nothing";
}

// A is in the simulator and is removed. B is requested but still in the queue, so both its request
// and its record go. C is requested with nothing in the queue, so its create is already on its
// way, and it can only be marked to go once created.
TEST_F(ParkedTwins, WithdrawingTheParkedAircraftRemovesCancelsOrMarksEachByItsState)
{
    const AiAircraft& inSim = addParked("A", 1);
    AiAircraft& queued = addParked("B", 2);
    queued.objectState = ObjectState::CreateRequested;
    AiAircraft& sent = addParked("C", 3);
    sent.objectState = ObjectState::CreateRequested;
    // Requests of others lie before and behind that of B, to show that only the matching one is
    // taken out and the order of the rest is kept.
    queueCreate(g_parkedCreateQueue, "X*", 77);
    queueCreate(g_parkedCreateQueue, "B*", queued.hexId);
    queueCreate(g_parkedCreateQueue, "Y*", 78);
    (void)inSim;

    gf_removeStaticParked();
    ASSERT_EQ(g_parkedAircraft.size(), 2u);
    EXPECT_EQ(g_parkedAircraft[0].callsignKey, "A*");
    EXPECT_TRUE(removing(g_parkedAircraft[0]));
    EXPECT_EQ(g_parkedAircraft[1].callsignKey, "C*");
    EXPECT_TRUE(g_parkedAircraft[1].removeWhenCreated);
    ASSERT_EQ(g_parkedCreateQueue.size(), 2u);
    EXPECT_EQ(g_parkedCreateQueue[0].callsign, "X*");
    EXPECT_EQ(g_parkedCreateQueue[1].callsign, "Y*");
}

TEST_F(ParkedTwins, CancellingThreeQueuedCreatesInOneWalkHandlesEveryOtherAircraftOnce)
{
    // The three Q records lie next to each other and are erased during the walk. A walk that
    // stepped on after each erasure would miss the record that took the free place, here possibly
    // L2 or S1.
    for (const char* key : {"L1", "Q1", "Q2", "Q3", "L2", "S1"}) {
        LiveAircraft& aircraft = addLive(key, 0);
        // The L aircraft are in the simulator, the Q ones have a create in the queue, and S1 is
        // requested with none queued.
        if (key[0] != 'L')
            aircraft.objectState = ObjectState::CreateRequested;
        if (key[0] == 'Q')
            queueCreate(g_liveCreateQueue, key, aircraft.hexId);
    }
    queueCreate(g_liveCreateQueue, "OTHER", 1);
    std::vector<std::string> removed;
    gf_withdrawLiveAircraft(
        [&](LiveAircraft& aircraft) {
            removed.push_back(aircraft.callsignKey);
            aircraft.requestRemoval();
        },
        gf_cancelQueuedCreate);

    // Comparing the whole list shows that each aircraft in the simulator was handed to the
    // callback exactly once.
    EXPECT_EQ(removed, (std::vector<std::string>{"L1", "L2"}));
    ASSERT_EQ(g_liveAircraft.size(), 3u);
    // Of the three left, only S1 waits for its object and carries the mark; L1 and L2 were already
    // dealt with by the callback.
    for (const LiveAircraft& aircraft : g_liveAircraft)
        EXPECT_EQ(aircraft.callsignKey[0] == 'S', aircraft.removeWhenCreated) << aircraft.callsignKey;
    ASSERT_EQ(g_liveCreateQueue.size(), 1u);
    EXPECT_EQ(g_liveCreateQueue.front().callsign, "OTHER");
}

} // namespace
} // namespace apx::test
