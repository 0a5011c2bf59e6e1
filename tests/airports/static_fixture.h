// A small park airport for the static-parking tests: stands in a row east of a base point,
// learned uses written by day and half hours, known half spans, and the parking settings and
// aircraft lists reset around each test.
#pragma once
#include "airports/stand_search.h"
#include "airports/stand_table.h"
#include "airports/static_parking.h"
#include "airports/static_renewal.h"
#include "core/dbase.h"
#include "core/parameter_catalogue.h"
#include "shell/shell_state.h"
#include "tests/airports/airport_fixture.h"
#include "traffic/sim_commands.h"
#include "traffic/traffic_services.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace apx::test {

inline constexpr double baseLatitude = 51.47;
// Metres along the parallel of the base point per degree of longitude, on the program's sphere.
inline const double metresPerDegreeLongitude = 1852.0 * 60.0 * std::cos(baseLatitude * std::numbers::pi / 180.0);

inline StandOption use(std::string airline, std::string type, std::string registration, std::string callsign,
                       int32_t day, std::initializer_list<int> slots, std::string second = "", bool soft = false)
{
    StandOption option;
    option.airline = std::move(airline);
    option.type = std::move(type);
    option.registration = std::move(registration);
    option.callsign = std::move(callsign);
    option.secondCallsign = std::move(second);
    for (const int slot : slots)
        option.hours.set(static_cast<size_t>(slot));
    option.day = day;
    option.soft = soft;
    option.learned = true;
    return option;
}

class StaticParkingTest : public AirportFixture {
protected:
    void SetUp() override
    {
        AirportFixture::SetUp();
        for (BoolParameter* option : std::initializer_list<BoolParameter*>{&WEEK, &RANDOM, &HELICOPTERS, &PARK_FAKE,
                                                                           &INITIAL_LOAD_ONLY})
            option->value = false;
        PARK_SOFT.value = true;
        LOG.value = true;
        MAX_FIT.value = 47;
        parking_percentage.value = 100;
        CUSTOM_PARKING_PERCENTAGE.value = -1;
        CUSTOM_MAX_PARK.value = -1;
        dbase = Dbase{};
        dbase.dbLargeTypes = {"A320", "B738"};
        dbase.dbHeavyTypes = {"B744"};
        dbase.dbHalfWingspans = {{"A320", 17.9 / 1852}, {"B738", 17.9 / 1852}, {"B744", 32.2 / 1852}, {"C172", 5.5 / 1852}};
        parkAirport.parkingQueue.clear();
        parkAirport.reservedStand.clear();
        g_parkedAircraft.clear();
        g_liveAircraft.clear();
        g_parkedLiveList.clear();
        g_parkedCreateQueue.clear();
        g_removalQueue.clear();
        standSearchLiveCallsigns.clear();
        staticStayers.clear();
        staticRemovals.clear();
        staticFit = {};
    }
    void TearDown() override
    {
        dbase = Dbase{};
        AirportFixture::TearDown();
    }

    // A stand eastMetres east of the base point; numbers and neighbours come with numberStands.
    Stand& addStand(const std::string& id, double eastMetres, double radiusMetres, std::vector<StandOption> options,
                    bool heli = false)
    {
        int32_t sequence = 0;
        for (StandOption& option : options)
            option.sequence = ++sequence;
        parkAirport.stands.emplace_back(id, std::move(options),
                                        LatLon{baseLatitude, -0.45 + eastMetres / metresPerDegreeLongitude}, 0.0,
                                        radiusMetres, false, false, heli);
        return parkAirport.stands.back();
    }
    void numberStands()
    {
        lf_numberStands();
        lf_findNeighbourStands();
    }
    static Stand& stand(const std::string& id) { return *gf_findStand(id); }
};

} // namespace apx::test
