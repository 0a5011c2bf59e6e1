// The stands of the park airport, their learned uses, and the rest of the loaded park airport's
// state. Stands refer to each other by number (1..N in table order), never by address.
#pragma once
#include "airports/airport_list.h"
#include "airports/hours_bitset.h"
#include "airports/parking_item.h"
#include "core/geometry.h"
#include "core/time.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace apx {

inline constexpr double nmPerMetre = 0.0005399568034557236;
inline constexpr double metresPerNm = 1852.0;

// One aircraft's use of a stand on one weekday, with the half hours in which it stood there.
struct StandOption {
    std::string airline;
    std::string type;
    std::string registration;
    std::string callsign;
    std::string secondCallsign;
    HoursBitset hours;
    int32_t sequence = 0; // 0: dropped
    int32_t day = 0;      // 1..7, Monday = 1
    bool learned = false;
    bool soft = false;
};

// When an aircraft was last recorded at a stand, and in which option.
struct StandUse {
    WeekTime weekTime = 0;
    int32_t sequence = 0;
};

struct Stand {
    // heading in radians, radius in metres.
    Stand(std::string standId, std::vector<StandOption> standOptions, LatLon centre, double headingRadians,
          double radiusMetres, bool isCargo, bool isRamp, bool isHeli);
    // A stand known only by its id and kind, at 0/0 with radius 0.
    Stand(std::string standId, bool isCargo) : Stand(std::move(standId), {}, {}, 0.0, 0.0, isCargo, false, false) {}

    std::vector<StandOption> options;
    std::unordered_map<int32_t, StandUse> realUse;
    std::unordered_map<int32_t, StandUse> softUse;
    std::string id;
    std::vector<uint32_t> neighbours;
    LatLon position;
    double heading = 0.0; // radians
    double radius = 0.0;  // nautical miles
    uint32_t number = 0;
    bool manual = false;
    bool radiusChanged = false;
    bool cargoChanged = false;
    bool renameMark = false;
    bool taken = false;
    bool occupied = false;
    bool reserved = false;
    bool blocked = false;
    bool cargo = false;
    bool ramp = false;
    bool heli = false;
};

// What the park airport's parking file states.
struct ParkFileInfo {
    std::string airportName;
    std::string publisher;
    int32_t altitude = 0; // feet
};

// The loaded park airport; its ICAO code is empty while none is set.
struct ParkAirportState {
    Airport airport;
    std::vector<Stand> stands;
    ParkFileInfo fileInfo;
    // Written before standsLoaded is set, read by the traffic reader once it sees the flag.
    std::atomic<double> altitude{0.0};
    int32_t qualityReal = -1;
    int32_t qualitySoft = -1;
    int32_t trafficWeek = 0;
    bool handmade = false;
    // The park airport's parking file has been read: static parking is on.
    std::atomic<bool> standsLoaded{false};
    bool softLearningAllowed = false;
    // The learned file was read but not applied whole: it is kept as its .0 copy before a save
    // overwrites it.
    bool learnedFileIncomplete = false;
    std::string reservedStand;
    // Statically parked aircraft waiting for creation; the back holds the best fit.
    std::vector<ParkingItem> parkingQueue;
    // The learned file that the load used, so that the save writes back to the same place.
    std::string learnedPath;
    // A park airport was chosen; its stands are loaded at the next park step.
    bool newParkAirport = false;
    // Its file was read without error.
    bool parkAirportLoaded = false;
    // The reserved stand names a stand of the table.
    bool reservedStandFound = false;
    // Stand-data updates made by learning and by widening stands.
    int32_t standUpdateCount = 0;
};

extern ParkAirportState parkAirport;

// Appends a stand built from copies of the id and options; the caller sets manual on it.
void lf_addManualStand(const std::string& id, const std::vector<StandOption>& options, LatLon position,
                       double heading, double radiusMetres, bool cargo, bool ramp, bool heli);
// False for a position left at or near 0/0.
bool lf_positionIsSet(LatLon position);
// Numbers the stands 1..N in table order.
void lf_numberStands();
// The first stand of the park airport with the number, or nullptr.
Stand* gf_standByNumber(uint32_t number);
// Fills every stand's list of the stands whose circles overlap it; numbering runs first.
void lf_findNeighbourStands();
// Destroys every stand of the table, under gf_standTableMutex.
void lf_clearStandTable();
// Taken while the table is emptied and by the reader on another thread than the worker (the
// user's stand), which reads the table only while standsLoaded is set.
std::mutex& gf_standTableMutex();

} // namespace apx
