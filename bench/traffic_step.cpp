// The traffic step as the main loop runs it, in the world of traffic_world.h: the tick every
// 10 ms and, every 100th step, the once-a-second work with the collision checks on, over 120
// simulated seconds. The per-step times give p50, p99 and max, of all steps, of the ticks alone
// and of the steps that hold the once-a-second work. A second run admits 300 aircraft standing
// at free stands on top of the same traffic.
#include "bench/traffic_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace apx::bench {
namespace {

using namespace std::chrono;

constexpr int32_t stepsPerRun = worldTicks;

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

double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Microseconds per step, on the clock and of this thread's CPU (which leaves out the time the
// shared machine gave to others).
struct StepTimes {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Every 100th step holds the once-a-second work.
StepTimes runSteps(TrafficWorld& world)
{
    StepServices services;
    StepTimes times;
    times.wall.reserve(stepsPerRun);
    times.cpu.reserve(stepsPerRun);
    for (int32_t step = 1; step <= stepsPerRun; ++step) {
        if (step % 100 == 0)
            g_secondTick = true;
        const auto start = steady_clock::now();
        const double cpuStart = threadCpuMicroseconds();
        lf_mainLoopStep(services);
        times.cpu.push_back(threadCpuMicroseconds() - cpuStart);
        times.wall.push_back(duration<double, std::micro>(steady_clock::now() - start).count());
        if (step % 100 == 1)
            world.forgetSimCalls();
    }
    return times;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

// p50, p99 and max of the ticks alone and of the steps with the once-a-second work.
void report(benchmark::State& state, const std::string& clock, const std::vector<double>& times)
{
    std::vector<double> ticks;
    std::vector<double> secondSteps;
    for (size_t i = 0; i < times.size(); ++i)
        (i % 100 == 99 ? secondSteps : ticks).push_back(times[i]);
    for (const auto& [name, values] : {std::pair{"tick ", &ticks}, std::pair{"second ", &secondSteps}}) {
        const std::string prefix = name + clock;
        state.counters[prefix + "p50 us"] = percentile(*values, 0.5);
        state.counters[prefix + "p99 us"] = percentile(*values, 0.99);
        state.counters[prefix + "max us"] = *std::max_element(values->begin(), values->end());
    }
}

void runWorld(benchmark::State& state, size_t newcomers)
{
    for (auto _ : state) {
        state.PauseTiming();
        TrafficWorld world(static_cast<size_t>(state.range(0)), newcomers);
        state.ResumeTiming();
        const StepTimes times = runSteps(world);
        state.PauseTiming();
        report(state, "", times.wall);
        report(state, "cpu ", times.cpu);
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
} // namespace apx::bench

BENCHMARK_MAIN();