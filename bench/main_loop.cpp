// The main loop's own cost per step (the traffic and parking services do nothing), and its
// pacing against the 10 ms goal over 10,000 real steps that run the traffic tick with 2,000 live
// and 250 statically parked aircraft. The CPU columns count every thread of the process.
#include "bench/traffic_world.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "tests/shell/loop_journal.h"
#include "traffic/traffic_services.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using namespace std::chrono;

// A step while the flight runs; every `secondEvery`-th one gets the once-a-second report.
void runSteps(benchmark::State& state, int secondEvery)
{
    apx::gf_resetMainLoopState();
    apx::g_flightRunning = true;
    apx::LoopServices& services = apx::gf_programLoopServices();
    int step = 0;
    for (auto _ : state) {
        if (++step % secondEvery == 0)
            apx::g_secondTick = true;
        apx::lf_mainLoopStep(services);
    }
    state.counters["seconds counter"] = apx::g_secondsCounter.load();
}

void BM_StepWithOneSecondInAHundred(benchmark::State& state)
{
    runSteps(state, 100);
}
BENCHMARK(BM_StepWithOneSecondInAHundred)->MeasureProcessCPUTime();

void BM_PerSecondStep(benchmark::State& state)
{
    runSteps(state, 1);
}
BENCHMARK(BM_PerSecondStep)->MeasureProcessCPUTime();

// Every step's start time and the traffic tick; the link's report every 100th step; the exit
// after `steps`.
class PacingProbe : public apx::test::LoopJournal {
public:
    PacingProbe(size_t steps, apx::bench::TrafficWorld& world)
    {
        starts.reserve(steps);
        onTrafficTick = [this, steps, &world] {
            starts.push_back(steady_clock::now());
            apx::gf_trafficTick();
            if (starts.size() % 100 == 1)
                world.forgetSimCalls();
            if (starts.size() % 100 == 0)
                apx::g_secondTick = true;
            if (starts.size() == steps)
                apx::g_exiting = true;
        };
    }
    std::vector<steady_clock::time_point> starts;
};

void BM_Pacing(benchmark::State& state)
{
    const size_t steps = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        apx::bench::TrafficWorld world(2000, 0);
        state.ResumeTiming();
        apx::g_exiting = false;
        PacingProbe probe(steps, world);
        probe.ignored = {"trafficTick", "countStatusSecond", "refreshCounters", "checkNextParkedTwin", "flushLog",
                         "setTrafficReference", "updateParkAirport", "checkReaderDataFlow", "setTrafficIntake",
                         "showMinutesToRenewal", "logUnmatchedAircraft"};
        apx::mainLoop(probe, apx::gf_steadyClock());
        std::vector<double> intervals;
        for (size_t i = 1; i < probe.starts.size(); ++i)
            intervals.push_back(duration<double, std::milli>(probe.starts[i] - probe.starts[i - 1]).count());
        const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / intervals.size();
        std::sort(intervals.begin(), intervals.end());
        state.counters["mean interval ms"] = mean;
        state.counters["p99 interval ms"] = intervals[intervals.size() * 99 / 100];
        state.counters["max interval ms"] = intervals.back();
        state.counters["total s"] =
            duration<double>(probe.starts.back() - probe.starts.front()).count();
    }
}
BENCHMARK(BM_Pacing)->Iterations(1)->Unit(benchmark::kSecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
