// The worker's side of the simulator notices on the recording back end: live and parked
// aircraft in their lists, notices pushed as the link would, the commands they cause.
#pragma once
#include "airports/stand_table.h"
#include "core/parameter_catalogue.h"
#include "tests/traffic/simlink_fixture.h"
#include "traffic/flight_plan.h"
#include "traffic/live_line_queue.h"
#include "traffic/wait_list.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace apx::test {

// Object id, event id and data of one queued client event.
using Sent = std::array<uint32_t, 3>;

class NoticeTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        clearRecords();
        flightPlanFolder = dir / "orig_dest";
        std::filesystem::create_directories(flightPlanFolder);
        // References to the records stay valid while a test adds them.
        g_liveAircraft.reserve(16);
        g_parkedAircraft.reserve(16);
    }

    void TearDown() override
    {
        clearRecords();
        flightPlanFolder.clear();
        SimLinkTest::TearDown();
    }

    // Other fixtures may leave records behind.
    static void clearRecords()
    {
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        g_waitList.clear();
        g_removalQueue.clear();
        parkAirport.airport = {};
        parkAirport.stands.clear();
        parkAirport.parkingQueue.clear();
        g_parkedTwinChecks.clear();
    }

    static PositionSample sample(bool airborne, double lat = 51.47, double lon = -0.45)
    {
        PositionSample s;
        s.position = {lat, lon};
        s.airborne = airborne;
        s.altitude = airborne ? 3000.0 : 80.0;
        return s;
    }

    // A live aircraft whose create request went out, placed in the given movement state.
    static LiveAircraft& addLive(uint32_t hexId, const std::string& key, bool airborne,
                                 int32_t movementState = MovementState::Taxiing)
    {
        Aircraft identity;
        identity.callsignKey = key;
        identity.callsign = key;
        identity.registration = "G-" + key.substr(0, 4);
        identity.airline = "BAW";
        identity.type = "A320";
        identity.hexId = hexId;
        identity.derotationTicks = 350;
        LiveAircraft& live = g_liveAircraft.emplace_back(sample(airborne), std::move(identity), 0.0);
        live.samples.push_back(sample(airborne, 51.48));
        live.movementState = movementState;
        live.objectState = ObjectState::CreateRequested;
        return live;
    }

    static AiAircraft& addParked(uint32_t hexId, const std::string& key)
    {
        Aircraft identity;
        identity.callsignKey = key;
        identity.hexId = hexId;
        AiAircraft& parked = g_parkedAircraft.emplace_back(std::move(identity), 0, LatLon{51.47, -0.45}, 0.0, false);
        parked.objectState = ObjectState::CreateRequested;
        return parked;
    }

    static SimNotice notice(int32_t kind, uint32_t objectId, uint32_t identifier, double value1 = 0.0,
                            double value2 = 0.0)
    {
        return {objectId, identifier, 0, kind, value1, value2};
    }

    static void passes(int count, const std::vector<SimNotice>& first = {})
    {
        for (const SimNotice& n : first)
            gf_pushSimNotice(n);
        for (int i = 0; i < count; ++i)
            gf_processSimNotices();
    }

    // Object id, event id and data of every queued client event.
    static std::vector<Sent> queuedEvents()
    {
        std::lock_guard lock(simCommands.mutex);
        std::vector<Sent> sent;
        for (const ClientEvent& event : simCommands.clientEvents)
            sent.push_back({event.objectId, event.eventId, event.data});
        return sent;
    }

    static void clearQueuedEvents()
    {
        std::lock_guard lock(simCommands.mutex);
        simCommands.clientEvents.clear();
    }
};

} // namespace apx::test
