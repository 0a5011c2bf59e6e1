// One simulator frame's position blocks for 2,000 AI objects, sent from the frame callback as
// the link does, against the real stand-in. The time per iteration is the client's cost of
// the 2,000 SetDataOnSimObject calls; the counters show whether the stand-in keeps its rate.
#include "platform/simconnect/simconnect.h"
#include "tests/simconnect/standin_process.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace apx;
using Clock = std::chrono::steady_clock;

// A connection is opened, the block layout defined and the objects created; only then are frame
// events requested. Each iteration waits for a new frame, whose callback sends one block per
// object and leaves the duration in FrameSend. That struct carries all state between callback and
// benchmark, and its callback runs from the dispatch calls in pumpUntil, so nothing arrives unless
// someone pumps.
constexpr int objectCount = 2000;

// Sent as raw bytes: the fields must keep the order and units of the names table in
// BM_FramePositionBlocks.
struct PositionBlock {
    double latitude, longitude, pitch, bank, heading, altitude, verticalSpeed, trueAirspeed;
};

struct FrameSend {
    SimConnectHandle handle = nullptr;
    std::vector<uint32_t> objects;
    bool frameSeen = false;
    double sendSeconds = 0.0;
    float reportedRate = 0.0f;
    int failures = 0;
    int tick = 0;

    static void onMessage(SimConnectRecv* message, uint32_t, void* context)
    {
        auto* self = static_cast<FrameSend*>(context);
        if (message->id == SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE) {
            auto* added = static_cast<SimConnectRecvEventObjectAddRemove*>(message);
            // 202 is the id this client chose when subscribing to ObjectAdded.
            if (added->eventId == 202)
                self->objects.push_back(added->data);
        } else if (message->id == SIMCONNECT_RECV_ID_EVENT_FRAME) {
            self->reportedRate = static_cast<SimConnectRecvEventFrame*>(message)->frameRate;
            self->sendBlocks();
        }
    }

    void sendBlocks()
    {
        // Until all objects are known, frames are ignored and frameSeen stays false, so a waiting
        // pump goes on.
        if (objects.size() < objectCount)
            return;
        ++tick;
        auto start = Clock::now();
        for (size_t i = 0; i < objects.size(); ++i) {
            // The tick shifts the longitude by a millionth of a degree per frame, so successive
            // frames never send identical blocks: tick 10 gives 4.70001.
            PositionBlock block{52.0 + i * 1e-4, 4.7 + tick * 1e-6, 0.0, 0.0, 1.5, 1000.0 + i, 0.0, 150.0};
            if (SimConnect_SetDataOnSimObject(handle, 402, objects[i], 0, 0, sizeof block, &block) != S_OK)
                ++failures;
        }
        sendSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        frameSeen = true;
    }

    // Returns after 30 seconds even if the condition never came true, so a caller that depends on
    // it has to test it again. The short sleep between polls lies outside the measured send time.
    void pumpUntil(const std::function<bool()>& done)
    {
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!done() && Clock::now() < deadline) {
            SimConnect_CallDispatch(handle, onMessage, this);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

void BM_FramePositionBlocks(benchmark::State& state)
{
    apx::test::TempDir dir(false);
    apx::test::StandIn sim(dir.path(), {"--rate", "30", "--max-objects", "3000"});
    FrameSend link;
    if (SimConnect_Open(&link.handle, "Apronix_P3D", nullptr, 0, nullptr, 0) != S_OK) {
        state.SkipWithError("the stand-in did not answer");
        return;
    }
    const char* names[8][2] = {{"Plane Latitude", "degree"},       {"Plane Longitude", "degree"},
                               {"Plane Pitch degrees", "radians"}, {"Plane Bank degrees", "radians"},
                               {"Plane Heading degrees true", "radians"}, {"Plane Altitude", "feet"},
                               {"Vertical Speed", "feet per second"},    {"Airspeed True", "knots"}};
    for (auto& n : names)
        SimConnect_AddToDataDefinition(link.handle, 402, n[0], n[1]);
    // Subscribed before the first creation, so that no added object goes unreported and the count
    // can reach 2,000.
    SimConnect_SubscribeToSystemEvent(link.handle, 202, "ObjectAdded");
    for (int i = 0; i < objectCount; ++i) {
        SimConnectInitPosition init{52.0 + i * 1e-4, 4.7, 1000.0, 0, 0, 90, 0, 150};
        SimConnect_AICreateNonATCAircraft(link.handle, "Standin A320 EZY", "EZY" + std::to_string(i), init, 104);
    }
    link.pumpUntil([&] { return link.objects.size() >= objectCount; });
    if (link.objects.size() < objectCount) {
        state.SkipWithError("the stand-in did not create every object");
        return;
    }
    SimConnect_SubscribeToSystemEvent(link.handle, 204, "Frame");
    link.pumpUntil([&] { return link.frameSeen; }); // warm up

    std::vector<double> times;
    float lowestRate = 1e9f;
    auto start = Clock::now();
    for (auto _ : state) {
        // Reset first, or the previous frame would end the wait at once.
        link.frameSeen = false;
        link.pumpUntil([&] { return link.frameSeen; });
        // Reports the send alone; the wait for the frame, about 33 ms at 30 frames per second,
        // stays out of the result.
        state.SetIterationTime(link.sendSeconds);
        times.push_back(link.sendSeconds);
        lowestRate = std::min(lowestRate, link.reportedRate);
    }
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1e3;
    // With 300 sorted times this is index 285, and the median is index 150.
    state.counters["p95_ms"] = times[times.size() * 95 / 100] * 1e3;
    state.counters["worst_ms"] = times.back() * 1e3;
    // Wall time includes the waiting, so 300 frames in 10 s give 30: a lower value than the
    // requested rate means frames were missed or late.
    state.counters["client_frames_per_s"] = state.iterations() / wall;
    state.counters["standin_rate_lowest"] = lowestRate;
    state.counters["failed_calls"] = link.failures;
    SimConnect_Close(link.handle);
}

// The count is fixed because the library would otherwise choose it from the short manual times and
// wait for far more frames.
BENCHMARK(BM_FramePositionBlocks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
