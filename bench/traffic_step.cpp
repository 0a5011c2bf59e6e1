// The traffic step as the main loop runs it: the tick every 10 ms and, every 100th step, the
// once-a-second work with the collision checks on, over 120 simulated seconds. Live aircraft of
// a realistic mix (airborne, on final, taxiing, parked at stands) around one park airport with
// 250 statically parked aircraft; the per-step times give p50, p99 and max, of all steps and of
// the steps that hold the once-a-second work. A second run admits 300 aircraft standing at free
// stands on top of the same traffic.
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

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace apx {
namespace {

using namespace std::chrono;

constexpr LatLon field{47.45, 8.55};
constexpr double feetPerMetre = 3.280839895;
constexpr int32_t ticksPerSample = 400; // a line every 4 s
constexpr int32_t stepsPerRun = 12000;  // 120 s
constexpr int32_t samplesPerAircraft = stepsPerRun / ticksPerSample + 2;
constexpr size_t staticParkedCount = 250;
constexpr size_t standsPerRow = 25;

LatLon metresFrom(LatLon from, double bearingDegrees, double metres)
{
    return gf_destinationPoint(from, bearingDegrees * degToRad, metres * feetPerMetre);
}

// The stand grid: rows 150 m apart running east, stands 50 m apart within a row (the next ones
// in a row are neighbours).
LatLon standPosition(size_t index)
{
    const LatLon rowStart = metresFrom(field, 180.0, 150.0 * static_cast<double>(index / standsPerRow));
    return metresFrom(rowStart, 90.0, 50.0 * static_cast<double>(index % standsPerRow));
}

// The forwarding services of the program, without the airport loading and the reader checks,
// which find nothing to do here and would drop the park airport the world is built on.
class StepServices final : public LoopServices {
public:
    void trafficTick() override { program.trafficTick(); }
    void processSimNotices() override { program.processSimNotices(); }
    void checkReaderDataFlow() override {}
    void setTrafficIntake(bool open) override { program.setTrafficIntake(open); }
    void dropPendingPositionBlocks() override { program.dropPendingPositionBlocks(); }
    void setTrafficReference(LatLon position) override { program.setTrafficReference(position); }
    void startCallsignCollection() override { program.startCallsignCollection(); }
    void sendUserPositionToRealTraffic() override { program.sendUserPositionToRealTraffic(); }
    void sendSimTimeToRealTraffic(int64_t unixSeconds) override { program.sendSimTimeToRealTraffic(unixSeconds); }
    void checkNextParkedTwin() override { program.checkNextParkedTwin(); }
    void removeStaticParked() override { program.removeStaticParked(); }
    void avoidCollisionUserGnd() override { program.avoidCollisionUserGnd(); }
    bool avoidCollisionUserAir(LiveAircraft& aircraft) override { return program.avoidCollisionUserAir(aircraft); }
    void avoidCollisionLiveParked() override { program.avoidCollisionLiveParked(); }
    void removeParkedTwin(LiveAircraft& aircraft) override { program.removeParkedTwin(aircraft); }
    void requestRemoval(AiAircraft& aircraft) override { program.requestRemoval(aircraft); }
    void freeReservedStand() override { program.freeReservedStand(); }
    void updateParkAirport(bool) override {}
    void renewStaticParking() override {}
    bool rereadParkAirports(bool, std::string&) override { return true; }
    void refreshCounters() override { program.refreshCounters(); }
    void countStatusSecond() override { program.countStatusSecond(); }
    void clearStatusAndError() override { program.clearStatusAndError(); }
    void showStatus(const std::string& text, bool log) override { program.showStatus(text, log); }
    void showError(const std::string& text) override { program.showError(text); }
    bool readerShowsNoData() override { return false; }
    void showMinutesToRenewal(int32_t minutes) override { program.showMinutesToRenewal(minutes); }
    void disableParkingControls() override { program.disableParkingControls(); }
    void enableRereadControls() override { program.enableRereadControls(); }
    void setAutoRange() override { program.setAutoRange(); }
    void startSystemErrorExit() override { program.startSystemErrorExit(); }
    void reportException(std::string_view functionName) override { program.reportException(functionName); }
    void logUnmatchedAircraft() override { program.logUnmatchedAircraft(); }
    void logLiveryMatchingSummary() override { program.logLiveryMatchingSummary(); }
    void logText(std::string_view text) override { program.logText(text); }
    void flushLog() override { program.flushLog(); }
    WeekTime weekTimeNow() override { return program.weekTimeNow(); }
    std::string utcClockText() override { return program.utcClockText(); }

private:
    LoopServices& program = gf_programLoopServices();
};

Aircraft identity(uint32_t hexId)
{
    static constexpr const char* airlines[] = {"BAW", "DLH", "KLM", "AFR", "EZY", "RYR", "UAL", "DAL"};
    Aircraft aircraft;
    aircraft.airline = airlines[hexId % std::size(airlines)];
    aircraft.type = hexId % 5 == 0 ? "B77W" : "A320";
    aircraft.callsignKey = fmt::format("{}{}", aircraft.airline, hexId % 100000);
    aircraft.callsign = aircraft.callsignKey;
    aircraft.registration = fmt::format("D-{:04X}", hexId & 0xffff);
    aircraft.hexId = hexId;
    aircraft.halfSpan = gf_halfWingspanNm(aircraft.type);
    aircraft.liveryTitle = "Airbus A320 Test Air";
    aircraft.setCategoryRates();
    return aircraft;
}

// Samples every 4 s along a straight track from the start, the altitude changing linearly.
std::vector<PositionSample> straightSamples(LatLon start, double trackDegrees, double knots, double altitude,
                                            double feetPerMinute, int32_t firstTick)
{
    std::vector<PositionSample> samples;
    for (int32_t i = 0; i < samplesPerAircraft; ++i) {
        const double seconds = 4.0 * i;
        PositionSample& sample = samples.emplace_back();
        sample.position = metresFrom(start, trackDegrees, knots * 1852.0 / 3600.0 * seconds);
        sample.altitude = std::max(altitude + feetPerMinute * seconds / 60.0, 0.0);
        sample.airborne = sample.altitude > 0.0;
        sample.groundSpeed = knots;
        sample.trueAirspeed = knots;
        sample.track = trackDegrees;
        sample.verticalSpeed = sample.airborne ? feetPerMinute : 0.0;
        sample.stationary = knots == 0.0;
        sample.playTick = firstTick + i * ticksPerSample;
    }
    return samples;
}

LiveAircraft& addLive(uint32_t hexId, const std::vector<PositionSample>& samples, int32_t movementState)
{
    LiveAircraft& live = g_liveAircraft.emplace_back(samples.front(), identity(hexId), 1.7e9);
    live.samples.assign(samples.begin(), samples.end());
    live.objectState = ObjectState::InSimulator;
    live.objectId = hexId;
    live.movementState = movementState;
    live.onGround = !samples.front().airborne;
    live.position = samples.front().position;
    live.altitude = samples.front().altitude;
    live.heading = samples.front().track * degToRad;
    return live;
}

// Of every 20 live aircraft: 10 airborne, 2 on final, 4 taxiing, 4 parked live.
void addLiveMix(size_t count, size_t& nextStand)
{
    for (size_t i = 0; i < count; ++i) {
        const auto hexId = static_cast<uint32_t>(0x400000 + i);
        const double spread = static_cast<double>(i % 36) * 10.0;
        // Lines come in at any time, not all in the same tick.
        const auto lastLineTick = static_cast<int32_t>(i * 37 % ticksPerSample);
        const size_t kind = i % 20;
        if (kind < 10) {
            const LatLon start = metresFrom(field, spread, 12000.0);
            const double altitude = 4000.0 + 100.0 * static_cast<double>(i % 50);
            addLive(hexId, straightSamples(start, spread + 90.0, 250.0, altitude, 0.0, lastLineTick),
                    MovementState::Airborne);
        } else if (kind < 12) {
            const LatLon start = metresFrom(field, 270.0, 9000.0);
            addLive(hexId, straightSamples(start, 90.0, 140.0, 2800.0, -700.0, lastLineTick), MovementState::Airborne);
        } else if (kind < 16) {
            // Along the lanes between the stand rows, 75 m from the stands.
            const LatLon lane = metresFrom(standPosition(standsPerRow * (i % 8)), 180.0, 75.0);
            addLive(hexId, straightSamples(lane, 90.0, 15.0, 0.0, 0.0, lastLineTick), MovementState::Taxiing);
        } else {
            const size_t standIndex = nextStand++;
            const auto samples = straightSamples(standPosition(standIndex), 0.0, 0.0, 0.0, 0.0, lastLineTick);
            LiveAircraft& live = addLive(hexId, samples, MovementState::AtStand);
            live.standNumber = static_cast<uint32_t>(standIndex + 1);
            live.standPosition = live.position;
            parkAirport.stands[standIndex].occupied = true;
        }
    }
}

// New aircraft standing at free stands, their first lines spread over 4 s.
void addStandingNewcomers(size_t count, size_t& nextStand)
{
    for (size_t i = 0; i < count; ++i) {
        const auto hexId = static_cast<uint32_t>(0x500000 + i);
        const auto samples = straightSamples(standPosition(nextStand++), 0.0, 0.0, 0.0, 0.0,
                                             static_cast<int32_t>(100 + i * ticksPerSample / count));
        LiveAircraft& live = g_liveAircraft.emplace_back(samples.front(), identity(hexId), 1.7e9);
        live.samples.assign(samples.begin(), samples.end());
    }
}

class TrafficWorld {
public:
    TrafficWorld(size_t liveCount, size_t newcomerCount)
    {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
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
        dbase.dbHalfWingspans = {{"A320", 0.0097}, {"B77W", 0.0175}};
        COLLISION_USER_AIR.value = true;
        COLLISION_USER_GND.value = true;
        COLLISION_LIVE_PARKED_GND.value = true;
        buildAirport(liveCount / 5 + newcomerCount);
        size_t nextStand = 0;
        addStaticParked(nextStand);
        addLiveMix(liveCount, nextStand);
        addStandingNewcomers(newcomerCount, nextStand);
        gf_resetMainLoopState();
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

    // Every step's time in microseconds; every 100th step holds the once-a-second work.
    std::vector<double> run()
    {
        std::vector<double> times;
        times.reserve(stepsPerRun);
        for (int32_t step = 1; step <= stepsPerRun; ++step) {
            if (step % 100 == 0)
                g_secondTick = true;
            const auto start = steady_clock::now();
            lf_mainLoopStep(services);
            times.push_back(duration<double, std::micro>(steady_clock::now() - start).count());
            if (step % 100 == 1)
                recorder.clearCalls();
        }
        return times;
    }

private:
    void buildAirport(size_t liveStands)
    {
        parkAirport.airport.icao = "LSZH";
        parkAirport.airport.latitude = field.lat;
        parkAirport.airport.longitude = field.lon;
        const size_t standCount = staticParkedCount + liveStands + 50;
        for (size_t i = 0; i < standCount; ++i)
            parkAirport.stands.emplace_back(fmt::format("S{}", i + 1), std::vector<StandOption>{}, standPosition(i),
                                            0.0, 30.0, false, false, false);
        lf_numberStands();
        lf_findNeighbourStands();
        parkAirport.standsLoaded = true;
        gf_setTrafficParkAirport(field, 0.0);
        // The user aircraft stands beside the first row.
        g_userAircraft.latitude = metresFrom(field, 0.0, 200.0).lat;
        g_userAircraft.longitude = field.lon;
        g_userOnGround = true;
    }

    static void addStaticParked(size_t& nextStand)
    {
        for (size_t i = 0; i < staticParkedCount; ++i) {
            const size_t standIndex = nextStand++;
            Aircraft aircraft = identity(static_cast<uint32_t>(i + 1));
            aircraft.callsignKey += "*";
            aircraft.registration = fmt::format("HB-S{:03}", i);
            AiAircraft& parked = g_parkedAircraft.emplace_back(std::move(aircraft), standIndex + 1,
                                                               standPosition(standIndex), 0.0, false);
            parked.objectState = ObjectState::InSimulator;
            parked.objectId = static_cast<uint32_t>(100000 + i);
            parkAirport.stands[standIndex].occupied = true;
        }
    }

    test::TempDir dir;
    SimConnectRecorder recorder;
    StepServices services;
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

void report(benchmark::State& state, const std::string& prefix, const std::vector<double>& times)
{
    state.counters[prefix + "p50 us"] = percentile(times, 0.5);
    state.counters[prefix + "p99 us"] = percentile(times, 0.99);
    state.counters[prefix + "max us"] = *std::max_element(times.begin(), times.end());
}

void runWorld(benchmark::State& state, size_t newcomers)
{
    for (auto _ : state) {
        state.PauseTiming();
        TrafficWorld world(static_cast<size_t>(state.range(0)), newcomers);
        state.ResumeTiming();
        const std::vector<double> times = world.run();
        state.PauseTiming();
        std::vector<double> ticks;
        std::vector<double> secondSteps;
        for (size_t i = 0; i < times.size(); ++i)
            (i % 100 == 99 ? secondSteps : ticks).push_back(times[i]);
        report(state, "step ", times);
        report(state, "tick ", ticks);
        report(state, "second ", secondSteps);
        state.counters["live placed"] = static_cast<double>(
            std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                          [](const LiveAircraft& a) { return a.objectState != ObjectState::None; }));
        state.counters["parked in sim"] = static_cast<double>(
            std::count_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                          [](const AiAircraft& a) { return a.objectState == ObjectState::InSimulator; }));
        state.ResumeTiming();
    }
}

void BM_TrafficStep(benchmark::State& state)
{
    runWorld(state, 0);
}
BENCHMARK(BM_TrafficStep)->Arg(100)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TrafficStepAdmittingAtStands(benchmark::State& state)
{
    runWorld(state, 300);
}
BENCHMARK(BM_TrafficStepAdmittingAtStands)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace apx

BENCHMARK_MAIN();
