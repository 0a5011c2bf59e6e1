// A small park airport for the stand and parking tests: stands A1 and A2 closer together than
// two "WIDE" half wingspans (exactly two "FIT" half wingspans apart), cargo stand C1 far away;
// and helpers for live and statically parked aircraft on them.
#pragma once
#include "airports/stand_table.h"
#include "core/dbase.h"
#include "core/geometry.h"
#include "traffic/live_aircraft.h"
#include "traffic/traffic_services.h"

#include <gtest/gtest.h>
#include <string>

namespace apx::test {

inline constexpr double feetPerMetre = 3.280839895013123;
inline const LatLon airportCentre{51.4700, -0.4543};

// The point the given metres from start along the bearing in degrees.
inline LatLon metresFrom(LatLon start, double bearingDegrees, double metres)
{
    return gf_destinationPoint(start, bearingDegrees * degToRad, metres * feetPerMetre);
}

class StandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        parkAirport.stands.clear();
        parkAirport.stands.emplace_back("A1", std::vector<StandOption>{}, airportCentre, 0.0, 30.0, false, false, false);
        parkAirport.stands.emplace_back("A2", std::vector<StandOption>{}, metresFrom(airportCentre, 90.0, 40.0), 0.0,
                                        30.0, false, false, false);
        parkAirport.stands.emplace_back("C1", std::vector<StandOption>{}, metresFrom(airportCentre, 180.0, 400.0),
                                        0.0, 30.0, true, false, false);
        lf_numberStands();
        lf_findNeighbourStands();
        parkAirport.reservedStand.clear();
        const double apart = gf_distanceNm(stand(1).position, stand(2).position);
        dbase.dbHalfWingspans = {{"FIT", apart / 2.0}, {"WIDE", apart * 0.6}, {"TINY", 0.001}};
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        // References the helpers return stay valid.
        g_liveAircraft.reserve(64);
        g_parkedAircraft.reserve(64);
        g_removalQueue.clear();
        gf_clearRemovedGhosts();
        g_parkedTwinChecks.clear();
    }

    static Stand& stand(uint32_t number) { return parkAirport.stands.at(number - 1); }

    // A live aircraft in the simulator, parked at the stand (0: taxiing, no stand).
    static LiveAircraft& addLive(const std::string& key, uint32_t standNumber, const std::string& type = "TINY")
    {
        LiveAircraft& aircraft = g_liveAircraft.emplace_back();
        aircraft.callsignKey = key;
        aircraft.callsign = key;
        aircraft.type = type;
        aircraft.halfSpan = dbase.dbHalfWingspans.count(type) ? dbase.dbHalfWingspans.at(type) : 0.01;
        aircraft.hexId = 20000 + static_cast<uint32_t>(g_liveAircraft.size());
        aircraft.objectId = 100 + static_cast<uint32_t>(g_liveAircraft.size());
        aircraft.objectState = ObjectState::InSimulator;
        aircraft.onGround = true;
        aircraft.movementState = standNumber == 0 ? MovementState::Taxiing : MovementState::AtStand;
        aircraft.standNumber = standNumber;
        if (standNumber != 0) {
            aircraft.standPosition = stand(standNumber).position;
            aircraft.position = aircraft.standPosition;
        }
        return aircraft;
    }

    // A statically parked aircraft in the simulator at the stand; its key ends in "*".
    static AiAircraft& addParked(const std::string& callsign, uint32_t standNumber)
    {
        AiAircraft& parked = g_parkedAircraft.emplace_back();
        parked.callsign = callsign;
        parked.callsignKey = callsign + "*";
        parked.type = "TINY";
        parked.halfSpan = 0.001;
        parked.hexId = static_cast<uint32_t>(g_parkedAircraft.size());
        parked.objectId = 500 + static_cast<uint32_t>(g_parkedAircraft.size());
        parked.objectState = ObjectState::InSimulator;
        parked.standNumber = standNumber;
        parked.standPosition = stand(standNumber).position;
        return parked;
    }

    static bool removing(const AiAircraft& aircraft) { return aircraft.objectState == ObjectState::Removing; }
};

} // namespace apx::test
