// A world of traffic for the benchmarks: live aircraft of a realistic mix (airborne, on final,
// taxiing, parked at stands) around one park airport with 250 statically parked aircraft, with
// lines for 120 s, the collision options on and the simulator link on the recording back end.
#pragma once
#include "airports/stand_table.h"
#include "core/data_folders.h"
#include "core/dbase.h"
#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "platform/simconnect/simconnect_recorder.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "tests/support/temp_dir.h"
#include "traffic/live_line_queue.h"
#include "traffic/sim_client.h"
#include "traffic/sim_ids.h"
#include "traffic/traffic_reader.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_tick.h"
#include "traffic/user_aircraft.h"

#include <fmt/format.h>

#include <cstdlib>
#include <vector>

namespace apx::bench {

// Centre of the world: the first stand, the user aircraft and the starting points of the live
// traffic are all measured from here.
inline constexpr LatLon field{47.45, 8.55};
inline constexpr double feetPerMetre = 3.280839895;
inline constexpr int32_t ticksPerSample = 400; // a line every 4 s
// At 100 ticks a second, 12000 ticks are 120 s.
inline constexpr int32_t worldTicks = 12000; // 120 s of lines
// 12000 / 400 gives 30 intervals, which need 31 samples; one more makes 32, so every track runs
// past the last tick whatever its first tick is.
inline constexpr int32_t samplesPerAircraft = worldTicks / ticksPerSample + 2;
inline constexpr size_t staticParkedCount = 250;
inline constexpr size_t standsPerRow = 25;

// Takes degrees and metres and converts them, since gf_destinationPoint is given radians and feet.
inline LatLon metresFrom(LatLon from, double bearingDegrees, double metres)
{
    return gf_destinationPoint(from, bearingDegrees * degToRad, metres * feetPerMetre);
}

// The stand grid: rows 150 m apart running east, stands 50 m apart within a row (the next ones
// in a row are neighbours).
inline LatLon standPosition(size_t index)
{
    // The quotient picks the row and the remainder the place in it. Index 27 is row 1, place 2:
    // 150 m south of the field, then 100 m east.
    const LatLon rowStart = metresFrom(field, 180.0, 150.0 * static_cast<double>(index / standsPerRow));
    return metresFrom(rowStart, 90.0, 50.0 * static_cast<double>(index % standsPerRow));
}

// Everything follows from the number, so runs are repeatable. 0x400000 is 4194304: remainder 0 of
// 8 gives BAW, remainder 4 of 5 gives A320, and the callsign is BAW94304. Registrations repeat
// after 65536 consecutive numbers.
inline Aircraft identity(uint32_t hexId)
{
    static constexpr const char* airlines[] = {"BAW", "DLH", "KLM", "AFR", "EZY", "RYR", "UAL", "DAL"};
    Aircraft aircraft;
    aircraft.airline = airlines[hexId % std::size(airlines)];
    aircraft.type = hexId % 5 == 0 ? "B77W" : "A320";
    aircraft.callsignKey = fmt::format("{}{}", aircraft.airline, hexId % 100000);
    aircraft.callsign = aircraft.callsignKey;
    aircraft.registration = fmt::format("D-{:04X}", hexId & 0xffff);
    aircraft.hexId = hexId;
    // Read from the database tables, so they must be filled before any aircraft is made; with
    // empty tables the span would be 0.
    aircraft.halfSpan = gf_halfWingspanNm(aircraft.type);
    aircraft.liveryTitle = "Airbus A320 Test Air";
    aircraft.setCategoryRates();
    return aircraft;
}

// Samples every 4 s along a straight track from the start, the altitude changing linearly.
inline std::vector<PositionSample> straightSamples(LatLon start, double trackDegrees, double knots, double altitude,
                                            double feetPerMinute, int32_t firstTick)
{
    std::vector<PositionSample> samples;
    for (int32_t i = 0; i < samplesPerAircraft; ++i) {
        const double seconds = 4.0 * i;
        PositionSample& sample = samples.emplace_back();
        // Each point is measured from the start, not from the point before, so rounding errors do
        // not add up. At 250 knots the step is about 514 m.
        sample.position = metresFrom(start, trackDegrees, knots * 1852.0 / 3600.0 * seconds);
        // A descent stops at 0, and from there on the sample counts as on the ground with no
        // vertical speed.
        sample.altitude = std::max(altitude + feetPerMinute * seconds / 60.0, 0.0);
        sample.airborne = sample.altitude > 0.0;
        sample.groundSpeed = knots;
        sample.trueAirspeed = knots;
        sample.track = trackDegrees;
        sample.verticalSpeed = sample.airborne ? feetPerMinute : 0.0;
        // The exact comparison works because parked aircraft are given a literal 0.0, not a
        // computed speed.
        sample.stationary = knots == 0.0;
        sample.playTick = firstTick + i * ticksPerSample;
    }
    return samples;
}

// Adds an aircraft as if the simulator had already created it, with its state taken from the first
// sample. The samples must not be empty.
inline LiveAircraft& addLive(uint32_t hexId, const std::vector<PositionSample>& samples, int32_t movementState)
{
    LiveAircraft& live = g_liveAircraft.emplace_back(samples.front(), identity(hexId), 1.7e9);
    live.samples.assign(samples.begin(), samples.end());
    live.objectState = ObjectState::InSimulator;
    // The address doubles as the object id. Live ids start at 0x400000, well clear of the user's 1
    // and the static aircraft's 100000 to 100249.
    live.objectId = hexId;
    live.movementState = movementState;
    live.onGround = !samples.front().airborne;
    live.position = samples.front().position;
    live.altitude = samples.front().altitude;
    live.heading = samples.front().track * degToRad;
    return live;
}

// Of every 20 live aircraft: 10 airborne, 2 on final, 4 taxiing, 4 parked live.
inline void addLiveMix(size_t count, size_t& nextStand)
{
    // The first line tick is i * 37 modulo 400. As 37 and 400 share no factor, the first 400
    // aircraft all get different ticks: 0, 37, 74 and so on, with aircraft 11 at 7.
    for (size_t i = 0; i < count; ++i) {
        const auto hexId = static_cast<uint32_t>(0x400000 + i);
        const double spread = static_cast<double>(i % 36) * 10.0;
        // Lines come in at any time, not all in the same tick.
        const auto lastLineTick = static_cast<int32_t>(i * 37 % ticksPerSample);
        const size_t kind = i % 20;
        if (kind < 10) {
            // Starts lie on a 12 km circle in steps of 10 degrees, and the track is at right
            // angles to the bearing, so these aircraft fly past the field rather than over it.
            // Altitudes run from 4000 to 8900 ft.
            const LatLon start = metresFrom(field, spread, 12000.0);
            const double altitude = 4000.0 + 100.0 * static_cast<double>(i % 50);
            addLive(hexId, straightSamples(start, spread + 90.0, 250.0, altitude, 0.0, lastLineTick),
                    MovementState::Airborne);
        } else if (kind < 12) {
            // Each starts 9 km west and flies east towards the field, differing only in identity
            // and first tick. At 700 ft a minute the last sample, at 124 s, is still at about 1353
            // ft, so the aircraft stays airborne throughout.
            const LatLon start = metresFrom(field, 270.0, 9000.0);
            addLive(hexId, straightSamples(start, 90.0, 140.0, 2800.0, -700.0, lastLineTick), MovementState::Airborne);
        } else if (kind < 16) {
            // Along the lanes between the stand rows, 75 m from the stands.
            const LatLon lane = metresFrom(standPosition(standsPerRow * (i % 8)), 180.0, 75.0);
            // Eight lanes are used, and 15 knots covers about 957 m in 124 s, less than the 1200 m
            // between the first and last stand of a row.
            addLive(hexId, straightSamples(lane, 90.0, 15.0, 0.0, 0.0, lastLineTick), MovementState::Taxiing);
        } else {
            // The counter is shared with the other fill functions, so no stand is given out twice.
            const size_t standIndex = nextStand++;
            const auto samples = straightSamples(standPosition(standIndex), 0.0, 0.0, 0.0, 0.0, lastLineTick);
            LiveAircraft& live = addLive(hexId, samples, MovementState::AtStand);
            // Stand numbers start at 1, while the index into the stands starts at 0.
            live.standNumber = static_cast<uint32_t>(standIndex + 1);
            live.standPosition = live.position;
            parkAirport.stands[standIndex].occupied = true;
        }
    }
}

// New aircraft standing at free stands, their first lines spread over 4 s.
inline void addStandingNewcomers(size_t count, size_t& nextStand)
{
    // With a count of 4 the first lines fall at ticks 100, 200, 300 and 400. A count of 0 never
    // enters the loop, so nothing is divided by zero.
    for (size_t i = 0; i < count; ++i) {
        const auto hexId = static_cast<uint32_t>(0x500000 + i);
        const auto samples = straightSamples(standPosition(nextStand++), 0.0, 0.0, 0.0, 0.0,
                                             static_cast<int32_t>(100 + i * ticksPerSample / count));
        // Unlike addLive, this sets no object state, id or stand, and the stand is not marked
        // occupied: handling the arrival is left to the code being measured.
        LiveAircraft& live = g_liveAircraft.emplace_back(samples.front(), identity(hexId), 1.7e9);
        live.samples.assign(samples.begin(), samples.end());
    }
}

// The world is built by the constructor and emptied by the destructor.
class TrafficWorld {
public:
    // Works on global state and appends to the global lists without clearing them, so only one
    // world may exist at a time. The database tables and the stands must be ready before any
    // aircraft is added.
    TrafficWorld(size_t liveCount, size_t newcomerCount)
    {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        // The data folder was already worked out before main; without this call it would still
        // come from the old environment.
        gf_locateDataFolder();
        gf_openLog();
        gf_initSimConnectQueues(5);
        SimConnectHandle handle = nullptr;
        SimConnect_Open(&handle, simClientName, nullptr, 0, nullptr, 0);
        simLink.handle = handle;
        simLink.userObjectId = 1;
        dbase.dbKnownTypes = {"A320", "B77W"};
        dbase.dbLargeTypes = {"A320"};
        dbase.dbHeavyTypes = {"B77W"};
        // In nautical miles: 0.0097 is about 18 m for the A320 and 0.0175 about 32 m for the B77W.
        dbase.dbHalfWingspans = {{"A320", 0.0097}, {"B77W", 0.0175}};
        COLLISION_USER_AIR.value = true;
        COLLISION_USER_GND.value = true;
        COLLISION_LIVE_PARKED_GND.value = true;
        // Four of every 20 live aircraft park, hence a fifth. With 100 live aircraft and 10
        // newcomers this asks for 30 stands beside the static ones.
        buildAirport(liveCount / 5 + newcomerCount);
        // Stands are handed out in the order of the next three calls: static aircraft first, then
        // live parked ones, then newcomers.
        size_t nextStand = 0;
        addStaticParked(nextStand);
        addLiveMix(liveCount, nextStand);
        addStandingNewcomers(newcomerCount, nextStand);
        gf_resetMainLoopState();
        // Sample ticks are counted from 0, so the clock must start there too.
        g_trafficTickCounter = 0;
        g_flightRunning = true;
    }

    ~TrafficWorld()
    {
        gf_resetTrafficState();
        gf_resetSimLinkState();
        gf_closeLog();
        g_flightRunning = false;
    }

    // The recording back end keeps every call: forget them now and then.
    void forgetSimCalls() { recorder.clearCalls(); }

private:
    void buildAirport(size_t liveStands)
    {
        parkAirport.airport.icao = "LSZH";
        parkAirport.airport.latitude = field.lat;
        parkAirport.airport.longitude = field.lon;
        // The 50 extra stands stay free after every aircraft has its place.
        const size_t standCount = staticParkedCount + liveStands + 50;
        for (size_t i = 0; i < standCount; ++i)
            parkAirport.stands.emplace_back(fmt::format("S{}", i + 1), std::vector<StandOption>{}, standPosition(i),
                                            0.0, 30.0, false, false, false);
        // Numbering and the neighbour search run over the whole list, so they come after the last
        // stand is added.
        lf_numberStands();
        lf_findNeighbourStands();
        parkAirport.standsLoaded = true;
        gf_setTrafficParkAirport(field, 0.0);
        // The user aircraft stands beside the first row.
        g_userAircraft.latitude = metresFrom(field, 0.0, 200.0).lat;
        // Moving due north leaves the longitude unchanged, so the user is 200 m north of stand S1.
        g_userAircraft.longitude = field.lon;
        g_userOnGround = true;
    }

    // Must run first: it takes indices 0 to 249, the ten rows among which the taxi lanes run.
    static void addStaticParked(size_t& nextStand)
    {
        for (size_t i = 0; i < staticParkedCount; ++i) {
            const size_t standIndex = nextStand++;
            Aircraft aircraft = identity(static_cast<uint32_t>(i + 1));
            // Only the key gets the star; the callsign itself stays as identity made it.
            aircraft.callsignKey += "*";
            aircraft.registration = fmt::format("HB-S{:03}", i);
            AiAircraft& parked = g_parkedAircraft.emplace_back(std::move(aircraft), standIndex + 1,
                                                               standPosition(standIndex), 0.0, false);
            parked.objectState = ObjectState::InSimulator;
            parked.objectId = static_cast<uint32_t>(100000 + i);
            parkAirport.stands[standIndex].occupied = true;
        }
    }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the folder and the recorder outlast every call made there, closing the log included.
    test::TempDir dir;
    SimConnectRecorder recorder;
};

} // namespace apx::bench
