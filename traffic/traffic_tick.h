// The traffic tick, the worker's heartbeat for the live traffic (gf_trafficTick, declared with
// the shell's hooks in traffic_services.h): notices, motion, the hand-over of position blocks,
// the pacing of removals and creations, the intake of traffic lines, the aircraft scan and the
// user aircraft. Also the limit of live aircraft in the simulator.
#pragma once
#include <cstdint>

namespace apx {

// Set when an aircraft on approach nears the ground, cleared by its landing and by the reset:
// the scan of aircraft in range then runs five times as often.
extern bool g_fastScan;

// Removes the farthest live aircraft in the simulator when it lies more than 0.1 nm beyond
// the distance from the user aircraft; true when there is none.
bool gf_removeFarthestLive(double distanceNm);

} // namespace apx
