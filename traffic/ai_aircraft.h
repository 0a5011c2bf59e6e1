// An AI aircraft of the program in the simulator, live or statically parked: the aircraft
// with its simulator object, its stand and its life-cycle state.
#pragma once
#include "core/geometry.h"
#include "core/time.h"
#include "traffic/aircraft.h"

#include <cstdint>

namespace apx {

// Life-cycle states of the simulator object (held as int32 in the records).
struct ObjectState {
    enum : int32_t {
        None = 0,            // not in the simulator, no create request sent
        CreateRequested = 1, // create request queued or sent, object not yet reported
        InSimulator = 2,     // moved by the program
        LiveryChange = 3,    // removed to be created again with another livery
        Removing = 4,        // removal requested
    };
};

struct AiAircraft : Aircraft {
    uint32_t objectId = 0; // 0 until the simulator reports the object
    LatLon standPosition;
    double standHeading = 0.0; // radians
    WeekTime parkedSince = 0;
    int32_t representedHexId = 0; // the live aircraft a parked one stands for
    uint32_t standNumber = 0;     // 0 = none
    int32_t objectState = ObjectState::None;
    int32_t throttleIndex = 5; // 5 = none sent yet
    int32_t flapsIndex = 4;
    bool standCargo = false;
    bool representsLive = false;
    bool removeWhenCreated = false;
    bool removeFromBuffer = false;

    AiAircraft() = default;
    // A statically parked aircraft on its stand.
    AiAircraft(Aircraft&& aircraft, uint32_t number, LatLon stand, double standHeadingRadians, bool cargoStand);

    // The one way to take the aircraft out of the simulator. Not yet requested: the record is
    // only marked for erasure. Otherwise its stand is freed, its state becomes removing and its
    // object id joins the removal queue, which the traffic tick paces.
    void requestRemoval();
    // Sent only when the index changes; index 5 sends nothing but is remembered.
    void setThrottle(int32_t index);
    // Sent only when the index changes; never for a rotorcraft.
    void setFlaps(int32_t index);
    // Sent every time, also when the gear is already there; never for a rotorcraft.
    void setGear(bool down);
    // Throttle and flaps to 0, engines off, the lights of an aircraft parked at its stand.
    void setParkedState();
};

} // namespace apx
