// The simulator-link thread: it waits for the simulator, opens the connection, sets it up and
// dispatches every message on this thread. Its state is read by the worker and the window.
#pragma once
#include "platform/simconnect/simconnect.h"
#include "shell/final_exit.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

namespace apx {

inline constexpr uint32_t initialUserObjectId = 2;

struct SimLinkState {
    std::atomic<SimConnectHandle> handle{nullptr};
    // Only objects with a larger id are AI aircraft of this program.
    std::atomic<uint32_t> userObjectId{initialUserObjectId};
    // Announced by "ObjectAdded" and not yet seen by the scan (simulator-link thread).
    std::vector<uint32_t> addedObjects;
    int32_t frameCounter = 0;
    // Stored every 30 frames; 0 until then.
    std::atomic<float> frameRate{0.0f};
};

extern SimLinkState simLink;

// How the link asks for an exit or restart: gf_startFinalExit unless a test put its own here.
void gf_setSimLinkExitRequest(std::function<void(ExitReason, int32_t)> request);
void lf_requestExit(ExitReason reason, int32_t seconds);

// The callback of SimConnect_CallDispatch.
void lf_dispatch(SimConnectRecv* message, uint32_t size, void* context);

// SimClient(std::stop_token) and gf_resetSimLinkState are declared with the shell's services.

} // namespace apx
