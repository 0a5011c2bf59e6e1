/*
 * Takes back create requests that still wait in a queue and cleans up the aircraft records they
 * were made for. A cancel works in two steps: lf_cancelInQueue removes the requests and notes
 * their identifiers, and a later gf_eraseCancelled call erases the matching records. Live and
 * parked aircraft have separate lists of noted identifiers. gf_withdrawLiveAircraft combines both
 * steps with the removal of aircraft already in the simulator.
 */
#include "traffic/queued_creates.h"

#include "traffic/sim_commands.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <vector>

namespace apx {

namespace {

std::vector<uint32_t> cancelledLive;
std::vector<uint32_t> cancelledParked;

// Takes the requests with the callsign out of the queue, keeping the others in order, and
// notes their identifiers.
bool lf_cancelInQueue(std::deque<AiCreateRequest>& queue, const std::string& callsign, std::vector<uint32_t>& noted)
{
    // For callsign X, the requests A, X, B, X become A, B, X, X. The tail from kept onwards must
    // be noted before it is erased.
    const auto kept = std::stable_partition(queue.begin(), queue.end(),
                                            [&](const AiCreateRequest& request) { return request.callsign != callsign; });
    for (auto request = kept; request != queue.end(); ++request)
        noted.push_back(static_cast<uint32_t>(request->hexid));
    const bool found = kept != queue.end();
    queue.erase(kept, queue.end());
    return found;
}

// Each noted identifier erases the first record that has it; the last record fills the gap.
template <typename Record>
void lf_eraseNoted(std::vector<Record>& records, std::vector<uint32_t>& noted)
{
    // Erasing B from A, B, C, D leaves A, D, C, so neither the order of the records nor iterators
    // to them can be relied on afterwards. An identifier without a record is passed over.
    for (const uint32_t identifier : noted) {
        const auto record =
            std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.hexId == identifier; });
        if (record == records.end())
            continue;
        // Keeps the last record from being moved onto itself.
        if (record != records.end() - 1)
            *record = std::move(records.back());
        records.pop_back();
    }
    // A leftover identifier would make the next call erase a newer record that has the same one.
    noted.clear();
}

} // namespace

bool gf_cancelQueuedCreate(const std::string& callsignKey)
{
    return lf_cancelInQueue(g_liveCreateQueue, callsignKey, cancelledLive);
}

bool gf_cancelQueuedStaticCreate(const std::string& callsign)
{
    return lf_cancelInQueue(g_parkedCreateQueue, callsign, cancelledParked);
}

void gf_eraseCancelledLive()
{
    lf_eraseNoted(g_liveAircraft, cancelledLive);
}

void gf_eraseCancelledParked()
{
    lf_eraseNoted(g_parkedAircraft, cancelledParked);
}

void gf_withdrawLiveAircraft(const std::function<void(LiveAircraft&)>& requestRemoval,
                             const std::function<bool(const std::string&)>& cancelQueuedCreate,
                             const std::function<bool(const LiveAircraft&)>& select)
{
    // By identifier, so that a cancel that erases records at once cannot skip or repeat one.
    std::vector<uint32_t> identifiers;
    identifiers.reserve(g_liveAircraft.size());
    for (const LiveAircraft& aircraft : g_liveAircraft)
        identifiers.push_back(aircraft.hexId);
    for (const uint32_t identifier : identifiers) {
        const auto aircraft = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                           [&](const LiveAircraft& a) { return a.hexId == identifier; });
        // An empty select function takes every aircraft; calling it without this check would
        // throw.
        if (aircraft == g_liveAircraft.end() || (select && !select(*aircraft)))
            continue;
        // The record is written to after the cancel only if no queued request was found, so a
        // cancel that erases it at once does no harm here.
        if (aircraft->objectState == ObjectState::InSimulator)
            requestRemoval(*aircraft);
        else if (aircraft->objectState == ObjectState::CreateRequested && !cancelQueuedCreate(aircraft->callsignKey))
            aircraft->removeWhenCreated = true;
    }
    gf_eraseCancelledLive();
}

} // namespace apx
