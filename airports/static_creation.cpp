/*
 * Turns the best waiting parking item into a parked aircraft and queues the request to create it.
 * Each call takes one item off the back of the queue, drops it if a live aircraft claims the stand
 * or a neighbour, then builds the identity, adds it to the parked list and looks for a livery.
 * Only with a livery found is the creation queued; an item that fails at any step is gone and is
 * not put back.
 */
#include "airports/static_creation.h"

#include "airports/stand_search.h"
#include "airports/stand_table.h"
#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "liveries/livery_matching.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "traffic/sim_commands.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

uint32_t parkedAircraftCounter = 0;

namespace {

constexpr uint32_t lastParkedIdentifier = 9999;
constexpr double degreesPerRadian = 57.29577951308232;

bool lf_isParkingLive(const LiveAircraft& live)
{
    // An aircraft still on its way to the stand counts as well, so no static one is created in
    // front of it.
    return live.movementState == MovementState::ToStand || live.movementState == MovementState::AtStand;
}

// A live aircraft parking on the item's stand or next to it: the item is dropped.
bool lf_liveAircraftInTheWay(const ParkingItem& item, const Stand* stand)
{
    for (const LiveAircraft& live : g_liveAircraft) {
        if (!lf_isParkingLive(live))
            continue;
        // The stand's own number is compared without the table entry, so this part works even when
        // the stand was not found.
        const bool here = live.standNumber == item.standNumber;
        const bool adjacent = stand != nullptr && std::find(stand->neighbours.begin(), stand->neighbours.end(),
                                                            live.standNumber) != stand->neighbours.end();
        if (!here && !adjacent)
            continue;
        if (LOG.value && here)
            gf_logLine(fmt::format("{:8}: no static parking for {}, live aircraft {} standing here",
                                   gf_standLabel(item.standNumber), item.callsign, live.callsignKey));
        else if (LOG.value)
            gf_logLine(fmt::format("{:8}: no static parking for {}, live aircraft {} is adjacent at {}, possibly colliding",
                                   gf_standLabel(item.standNumber), item.callsign, live.callsignKey,
                                   gf_standLabel(live.standNumber)));
        return true;
    }
    return false;
}

Aircraft lf_parkedIdentity(const ParkingItem& item, uint32_t identifier)
{
    Aircraft aircraft;
    aircraft.airline = item.airline;
    aircraft.type = item.type;
    // The key is the starred name used in the simulator, while callsign and secondCallsign keep
    // the item's plain texts.
    aircraft.callsignKey = lf_parkedName(item, identifier);
    aircraft.callsign = item.callsign;
    aircraft.secondCallsign = item.secondCallsign;
    aircraft.registration = item.registration;
    aircraft.category = gf_categoryOfType(item.type);
    aircraft.halfSpan = gf_halfWingspanNm(item.type);
    aircraft.hexId = identifier;
    return aircraft;
}

void lf_queueParkedCreate(const AiAircraft& parked)
{
    AiCreateRequest request;
    request.initPosition.latitude = parked.standPosition.lat;
    request.initPosition.longitude = parked.standPosition.lon;
    // The stand heading is stored in radians and converted to degrees for the request; a quarter
    // turn of about 1.5708 becomes 90.
    request.initPosition.heading = parked.standHeading * degreesPerRadian;
    request.initPosition.onGround = 1;
    request.callsign = parked.callsignKey;
    request.liveryTitle = parked.liveryTitle;
    request.hexid = static_cast<int32_t>(parked.hexId);
    g_parkedCreateQueue.push_back(std::move(request));
}

} // namespace

std::string lf_parkedName(const ParkingItem& item, uint32_t counter)
{
    // Without a callsign the name is built from airline and counter, so airline "XY" with counter
    // 7 gives "XY7*".
    if (item.callsign.empty())
        return fmt::format("{}{}{}", item.airline, counter, "*");
    std::string name = item.nextSlotToo ? item.callsign : item.secondCallsign;
    // All trailing twin marks go before the star is added: "AB12_" becomes "AB12*". A name that
    // already ends in a star gets no second one, since gf_isParkedNameOf expects exactly one more
    // character than the callsign.
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.empty() || name.back() != '*')
        name += '*';
    return name;
}

void gf_createNextStaticParked()
{
    std::vector<ParkingItem>& queue = parkAirport.parkingQueue;
    if (parkAirport.stands.empty() || queue.empty())
        return;
    // The item leaves the queue before any check, so one that cannot be placed does not hold up
    // those behind it.
    const ParkingItem item = std::move(queue.back());
    queue.pop_back();
    const Stand* stand = gf_standByNumber(item.standNumber);
    if (lf_liveAircraftInTheWay(item, stand))
        return;
    if (stand == nullptr) {
        gf_logWarning(fmt::format("stand with id {} not found", gf_standLabel(item.standNumber)));
        return;
    }
    // Identifiers run to 9999 and then start again at 0. The number is used up even when no livery
    // is found.
    parkedAircraftCounter = parkedAircraftCounter >= lastParkedIdentifier ? 0 : parkedAircraftCounter + 1;
    g_parkedAircraft.emplace_back(lf_parkedIdentity(item, parkedAircraftCounter), stand->number, stand->position,
                                  stand->heading, stand->cargo);
    // The livery match works on the entry in the list, which is why it is added first and taken
    // off again on failure. The reference holds only until the list next grows or loses this
    // entry.
    AiAircraft& parked = g_parkedAircraft.back();
    if (!gf_matchStaticLivery(parked, *stand)) {
        g_parkedAircraft.pop_back();
        return;
    }
    parked.representsLive = item.representsLive;
    // The offset is how many half hours back the use was found, so an offset of 4 dates the
    // parking two hours ago.
    parked.parkedSince = gf_weekTimeMinus(g_weekTimeNow, item.offset);
    parked.representedHexId = item.representedHexId;
    // Until the state becomes InSimulator, lf_neighbourConflict does not count this aircraft.
    parked.objectState = ObjectState::CreateRequested;
    lf_queueParkedCreate(parked);
}

} // namespace apx
