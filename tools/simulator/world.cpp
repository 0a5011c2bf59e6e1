/*
 * Plays the simulator's side of a SimConnect session in memory. A decoded call enters through
 * handle(), which picks the matching onCall overload; that checks the call, changes the state and
 * answers through the stored send function, or reports an exception with the packet id of the
 * call. Data definitions come first, since data requests and writes refer to them by id and are
 * rejected without them. frame() advances the user and sends what is due, while the control
 * methods change the world from outside the client's calls. Definitions, subscriptions and
 * requests last for one connection; title refusals and the user's progress outlive it.
 */
#include "tools/simulator/world.h"

#include "core/geometry.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace apx::standin {

namespace {

constexpr double metresPerNm = 1852.0;
constexpr uintmax_t maxFlightPlanBytes = 1u << 20;
// Subscriptions store these exact spellings, and subscribers() compares case-sensitively, so names
// used elsewhere in the class must match them letter for letter.
constexpr std::array<std::string_view, 6> systemEventNames{"Sim",   "ObjectAdded",     "ObjectRemoved",
                                                           "Frame", "PositionChanged", "FlightLoaded"};

std::string lf_lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string lf_upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

ZuluTime lf_zuluNow()
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // struct tm counts the day of the year from 0 and years from 1900, so 1 January gives day 1
    // and the full year number.
    return {utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec, utc.tm_yday + 1, utc.tm_year + 1900};
}

// Bytes of one datum in a block; 0 for a text of variable length.
size_t lf_datumSize(SimConnectDataType type)
{
    switch (type) {
    case SIMCONNECT_DATATYPE_FLOAT64:
    case SIMCONNECT_DATATYPE_INT64: return 8;
    case SIMCONNECT_DATATYPE_STRING32: return 32;
    default: return 0;
    }
}

// Checked when a datum is added, so that block() can rely on numbers having a numeric type and
// texts a string type.
bool lf_typeFits(SimConnectDataType type, VariableKind kind)
{
    if (kind == VariableKind::number)
        return type == SIMCONNECT_DATATYPE_FLOAT64 || type == SIMCONNECT_DATATYPE_INT64;
    return type == SIMCONNECT_DATATYPE_STRING32 || type == SIMCONNECT_DATATYPE_STRINGV;
}

template <typename T>
void lf_append(std::vector<unsigned char>& out, T value)
{
    // The value's bytes are copied as they lie in memory, with no padding between data, so a block
    // is packed in definition order.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

double lf_degrees(double radians)
{
    return std::round(radians * radToDeg * 100.0) / 100.0;
}

} // namespace

// The members are initialised in declaration order, so settings_ is already filled when
// nextObjectId_ reads it; the parameter has been moved from by then. AI ids start above the
// user's: a first id of 1001 with a user id of 2000 starts them at 2001.
World::World(WorldSettings settings, Journal& journal)
    : settings_(std::move(settings)), journal_(journal), nextObjectId_(std::max(settings_.firstAiObjectId, settings_.userObjectId + 1))
{
    user_.isUser = true;
    user_.objectId = settings_.userObjectId;
    user_.title = settings_.userTitle;
    user_.atcModel = settings_.userModel;
    user_.atcId = settings_.userAtcId;
    user_.lights = lightNav | lightBeacon | lightLogo;
    gf_placeUser(settings_.script, 0.0, settings_.groundElevation, user_);
    for (const auto& title : settings_.titles)
        titles_.insert(lf_lower(title));
}

WorldView World::view() const
{
    return {settings_.groundElevation, lf_zuluNow()};
}

// Forgets what the client has registered. The objects, the refused titles and the simulation time
// are not touched here.
void World::resetClientState()
{
    definitions_.clear();
    systemEvents_.clear();
    clientEvents_.clear();
    periodic_.clear();
}

void World::connect(const OpenCall& open, Send sender)
{
    resetClientState();
    // The sender must be in place before the open message, because send() drops messages while
    // there is none.
    send_ = std::move(sender);
    journal_.write("connected", {{"client", open.name}});
    const auto& v = settings_.version;
    send(gf_makeOpenMessage(settings_.simulatorName, v[0], v[1], v[2], v[3]));
}

void World::disconnect(std::string_view reason)
{
    // A second call finds no sender and returns, so one departure is journalled once.
    if (!send_)
        return;
    for (const auto& [id, object] : objects_)
        journal_.write("orphaned", {{"oid", id}, {"title", object.title}, {"tail", object.atcId}});
    objects_.clear();
    resetClientState();
    send_ = nullptr;
    journal_.write("disconnected", {{"reason", reason}});
}

void World::send(SimConnectMessage message)
{
    if (send_)
        send_(std::move(message));
}

// The exception is journalled even when no client is there to receive it. The packet id lets the
// client tell which of its calls failed, and the index which argument was at fault.
void World::fail(SimConnectException exception, uint32_t packetId, uint32_t index)
{
    journal_.write("exception", {{"exception", exception}, {"packet", packetId}, {"index", index}});
    send(gf_makeExceptionMessage(exception, packetId, index));
}

// The user answers to two ids, the SimConnect constant and its own number. A pointer to an AI
// object stays valid while other objects come and go, since std::map does not move its elements,
// but ends when that object is erased.
SimAircraft* World::find(uint32_t objectId)
{
    if (objectId == SIMCONNECT_OBJECT_ID_USER || objectId == user_.objectId)
        return &user_;
    auto it = objects_.find(objectId);
    return it == objects_.end() ? nullptr : &it->second;
}

// An unknown id and the user's id both give null but send different exceptions, so callers just
// return on null and report nothing themselves.
SimAircraft* World::findAi(uint32_t objectId, uint32_t packetId)
{
    SimAircraft* aircraft = find(objectId);
    if (!aircraft)
        fail(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packetId, 1);
    else if (aircraft->isUser)
        fail(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE, packetId, 1);
    return aircraft && !aircraft->isUser ? aircraft : nullptr;
}

void World::handle(const SimConnectCall& call, uint32_t packetId)
{
    // The overload is chosen at compile time for each alternative of the variant, so a new call
    // type needs its own onCall, even an empty one, before this compiles.
    std::visit([&](const auto& c) { onCall(c, packetId); }, call);
}

void World::onCall(const AddToDataDefinitionCall& c, uint32_t packetId)
{
    auto variable = gf_findVariable(c.datumName, c.unitsName);
    if (!variable) {
        fail(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, packetId, 2);
        return;
    }
    if (!lf_typeFits(c.datumType, variable->kind)) {
        fail(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, packetId, 4);
        return;
    }
    // Data are appended in the order of the calls, and that order is the layout of the blocks sent
    // and received. The first datum creates the definition; a rejected one leaves it as it was.
    definitions_[c.defineId].push_back({c.datumName, c.datumType, *variable});
}

void World::onCall(const ClearDataDefinitionCall& c, uint32_t packetId)
{
    // Periodic requests that still name this definition are left here and dropped by the next
    // frame().
    if (definitions_.erase(c.defineId) == 0)
        fail(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packetId, 1);
}

// Lays out one aircraft's values as the client defined them. The time is read once, so the numbers
// of one block share the same clock reading.
std::vector<unsigned char> World::block(const std::vector<Datum>& definition, const SimAircraft& aircraft) const
{
    WorldView world = view();
    std::vector<unsigned char> out;
    for (const auto& datum : definition) {
        if (datum.variable.kind == VariableKind::number) {
            double value = gf_readNumber(aircraft, world, datum.variable.index);
            // Integers are rounded to the nearest whole number, not cut: 2.6 goes out as 3.
            if (datum.type == SIMCONNECT_DATATYPE_INT64)
                lf_append(out, static_cast<int64_t>(std::llround(value)));
            else
                lf_append(out, value);
            continue;
        }
        std::string text = gf_readText(aircraft, datum.variable.index);
        size_t room = datum.type == SIMCONNECT_DATATYPE_STRING32 ? 32 : 256;
        // One byte is kept back for the closing zero. "KLM" as STRING32 takes 3 characters and 29
        // zeros, as variable text 3 characters and one zero; longer texts are cut to 31 or 255
        // characters.
        text.resize(std::min(text.size(), room - 1));
        out.insert(out.end(), text.begin(), text.end());
        out.resize(out.size() + (datum.type == SIMCONNECT_DATATYPE_STRING32 ? room - text.size() : 1), 0);
    }
    return out;
}

void World::answer(uint32_t requestId, uint32_t defineId, const SimAircraft& aircraft)
{
    // at() throws for an unknown definition, so callers must have checked that it exists.
    auto bytes = block(definitions_.at(defineId), aircraft);
    send(gf_makeSimObjectDataMessage(requestId, aircraft.objectId, defineId, bytes));
}

void World::onCall(const RequestDataOnSimObjectCall& c, uint32_t packetId)
{
    SimAircraft* aircraft = find(c.objectId);
    if (!definitions_.count(c.defineId) || !aircraft) {
        // When both ids are unknown, the definition is the one reported.
        fail(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packetId, definitions_.count(c.defineId) ? 3 : 2);
        return;
    }
    // A single request is answered within the call. A request per second is only noted, due now,
    // and gets its first answer from the next frame(). It keeps the aircraft's own id, not the
    // user constant the client may have passed.
    if (c.period == SIMCONNECT_PERIOD_ONCE) {
        answer(c.requestId, c.defineId, *aircraft);
    } else if (c.period == SIMCONNECT_PERIOD_SECOND) {
        // A repeated request with the same id replaces the earlier one.
        periodic_[c.requestId] = {c.defineId, aircraft->objectId, journal_.now()};
    } else {
        fail(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packetId, 4);
    }
}

void World::onCall(const RequestDataOnSimObjectTypeCall& c, uint32_t packetId)
{
    if (!definitions_.count(c.defineId) || c.type != SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT) {
        fail(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packetId, definitions_.count(c.defineId) ? 4 : 2);
        return;
    }
    LatLon centre{user_.latitude, user_.longitude};
    // The user leads the list whatever the radius, so at least one answer goes out and the client
    // can see the end of the series.
    std::vector<const SimAircraft*> inRange{&user_};
    for (const auto& [id, object] : objects_)
        if (gf_distanceNm(centre, {object.latitude, object.longitude}) * metresPerNm <= c.radiusMeters)
            inRange.push_back(&object);
    const auto& definition = definitions_.at(c.defineId);
    auto outOf = static_cast<uint32_t>(inRange.size());
    // Entries are numbered from 1 and carry the total, so the client knows the last one when the
    // two are equal.
    for (uint32_t i = 0; i < outOf; ++i)
        send(gf_makeSimObjectDataByTypeMessage(c.requestId, inRange[i]->objectId, c.defineId, i + 1, outOf,
                                               block(definition, *inRange[i])));
}

void World::onCall(const SetDataOnSimObjectCall& c, uint32_t packetId)
{
    auto found = definitions_.find(c.defineId);
    SimAircraft* aircraft = find(c.objectId);
    if (found == definitions_.end() || !aircraft) {
        fail(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packetId, found == definitions_.end() ? 1 : 2);
        return;
    }
    if (aircraft->isUser) {
        fail(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE, packetId, 2);
        return;
    }
    const auto& definition = found->second;
    // The whole block is checked before anything is written, so a wrong size leaves the aircraft
    // unchanged. A text of variable length has no fixed size and makes the definition unusable for
    // writing.
    size_t size = 0;
    bool fixed = true;
    for (const auto& datum : definition) {
        fixed = fixed && lf_datumSize(datum.type) > 0;
        size += lf_datumSize(datum.type);
    }
    // An array count of 0 means one element: two FLOAT64 data need a unit size of 16 and, with a
    // count of 0 or 1, exactly 16 bytes of data.
    size_t units = c.arrayCount > 1 ? c.arrayCount : 1;
    if (!fixed || c.unitSize != size || c.data.size() != size * units) {
        fail(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE, packetId, 5);
        return;
    }
    // A definition that holds the latitude counts as a position update. It is journalled as a
    // move, which is rate-limited, and not as a list of values on each call.
    bool places = std::any_of(definition.begin(), definition.end(),
                              [](const Datum& d) { return d.variable.latitude; });
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    size_t at = 0;
    for (const auto& datum : definition) {
        if (datum.variable.kind == VariableKind::number && datum.variable.settable) {
            double value = 0.0;
            if (datum.type == SIMCONNECT_DATATYPE_INT64) {
                int64_t whole = 0;
                // memcpy is used because the bytes at this offset need not be aligned for the
                // type.
                std::memcpy(&whole, c.data.data() + at, sizeof whole);
                value = static_cast<double>(whole);
            } else {
                std::memcpy(&value, c.data.data() + at, sizeof value);
            }
            gf_writeNumber(*aircraft, datum.variable.index, value);
            if (!places)
                values[datum.name] = value;
        }
        // The offset also advances past texts and read-only numbers that were not written;
        // otherwise later values would be read from the wrong place.
        at += lf_datumSize(datum.type);
    }
    if (places) {
        aircraft->positioned = true;
        journalMove(*aircraft);
    } else {
        journal_.write("setdata", {{"oid", aircraft->objectId}, {"def", c.defineId}, {"values", values}});
    }
}

void World::journalMove(SimAircraft& aircraft)
{
    // About one line per object per second, and one at every change between ground and air.
    bool onGround = gf_onGround(aircraft, WorldView{settings_.groundElevation, {}});
    double now = journal_.now();
    // With a line written at 10.0, a move at 10.4 is left out unless the aircraft has just lifted
    // off or touched down. A line written at 10.4 restarts the second, so the next ordinary one
    // comes at 11.4 or later.
    if (now - aircraft.lastMovedJournal < 1.0 && onGround == aircraft.lastJournalOnGround)
        return;
    aircraft.lastMovedJournal = now;
    aircraft.lastJournalOnGround = onGround;
    journal_.write("moved", {{"oid", aircraft.objectId},
                             {"lat", aircraft.latitude},
                             {"lon", aircraft.longitude},
                             {"alt", aircraft.altitude},
                             {"hdg", lf_degrees(aircraft.heading)},
                             {"pitch", lf_degrees(aircraft.pitch)},
                             {"bank", lf_degrees(aircraft.bank)},
                             {"tas", aircraft.trueAirspeed},
                             {"ground", onGround}});
}

// The ids come back as a copy in ascending order. One event may have several subscribers, each
// under its own id.
std::vector<uint32_t> World::subscribers(std::string_view name) const
{
    std::vector<uint32_t> ids;
    for (const auto& [id, event] : systemEvents_)
        if (event == name)
            ids.push_back(id);
    return ids;
}

void World::sendSystemEvent(std::string_view name, uint32_t data)
{
    for (uint32_t id : subscribers(name))
        send(gf_makeEventMessage(id, data));
}

void World::onCall(const SubscribeToSystemEventCall& c, uint32_t packetId)
{
    auto known = std::find_if(systemEventNames.begin(), systemEventNames.end(),
                              [&](std::string_view n) { return lf_lower(n) == lf_lower(c.name); });
    if (known == systemEventNames.end()) {
        fail(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, packetId, 2);
        return;
    }
    // The listed spelling is stored instead of the client's, so "frame" and "Frame" lead to the
    // same event. Reusing an id replaces its earlier subscription.
    systemEvents_[c.eventId] = std::string(*known);
    // A new subscriber learns at once that the simulation runs. While paused nothing is sent until
    // resume().
    if (*known == "Sim" && running_)
        send(gf_makeEventMessage(c.eventId, 1));
}

void World::onCall(const UnsubscribeFromSystemEventCall& c, uint32_t)
{
    systemEvents_.erase(c.eventId);
}

void World::onCall(const MapClientEventToSimEventCall& c, uint32_t packetId)
{
    if (!gf_isClientEventName(c.name)) {
        fail(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, packetId, 2);
        return;
    }
    // Stored in upper case, so the event is applied and journalled in one spelling however the
    // client wrote it.
    clientEvents_[c.eventId] = lf_upper(c.name);
}

void World::onCall(const AddClientEventToNotificationGroupCall& c, uint32_t packetId)
{
    // The group itself is not recorded; the call only has to name an event that was mapped before.
    if (!clientEvents_.count(c.eventId))
        fail(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packetId, 2);
}

void World::onCall(const SetNotificationGroupPriorityCall&, uint32_t) {}

void World::onCall(const TransmitClientEventCall& c, uint32_t packetId)
{
    auto event = clientEvents_.find(c.eventId);
    // find() and not findAi(), so events may also be aimed at the user aircraft.
    SimAircraft* aircraft = find(c.objectId);
    if (event == clientEvents_.end() || !aircraft) {
        fail(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packetId, aircraft ? 2 : 1);
        return;
    }
    gf_applyClientEvent(*aircraft, event->second, c.data);
    journal_.write("event", {{"oid", aircraft->objectId}, {"name", event->second}, {"data", c.data}});
}

bool World::knowsTitle(const std::string& title) const
{
    std::string key = lf_lower(title);
    // A refusal outranks the list of known titles, and both sets hold lower-case keys, so case
    // does not matter.
    return titles_.count(key) && !refused_.count(key);
}

void World::onCall(const AICreateNonATCAircraftCall& c, uint32_t packetId)
{
    if (!knowsTitle(c.title)) {
        journal_.write("refused", {{"title", c.title}, {"tail", c.tailNumber}, {"packet", packetId}});
        fail(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, packetId, 1);
        return;
    }
    // A limit of 0 means no limit. With 1000, the thousandth object is still created and the next
    // is refused.
    if (settings_.maxObjects > 0 && objects_.size() >= settings_.maxObjects) {
        journal_.write("refused",
                       {{"title", c.title}, {"tail", c.tailNumber}, {"packet", packetId}, {"reason", "too many"}});
        fail(SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS, packetId, 1);
        return;
    }
    SimAircraft object;
    // The counter is not set back by a removal or a disconnect, so a late call with an old id does
    // not reach a newer object.
    object.objectId = nextObjectId_++;
    object.title = c.title;
    // 31 characters and a closing zero fill a STRING32, so the tail number can be read back
    // through one without being cut.
    object.atcId = c.tailNumber.substr(0, 31);
    const auto& init = c.initPosition;
    object.latitude = init.latitude;
    object.longitude = init.longitude;
    object.altitude = init.altitude;
    // The client gives the initial angles in degrees, while the aircraft holds radians.
    object.pitch = init.pitch * degToRad;
    object.bank = init.bank * degToRad;
    object.heading = init.heading * degToRad;
    object.trueAirspeed = init.airspeed;
    object.createdOnGround = init.onGround != 0;
    // Sets the starting point for journalMove(), so a first move in the same state is not taken
    // for a lift-off or touchdown.
    object.lastJournalOnGround = object.createdOnGround;
    journal_.write("created", {{"oid", object.objectId},
                               {"title", object.title},
                               {"tail", object.atcId},
                               {"lat", init.latitude},
                               {"lon", init.longitude},
                               {"alt", init.altitude},
                               {"hdg", init.heading},
                               {"ground", object.createdOnGround},
                               {"packet", packetId}});
    uint32_t id = object.objectId;
    objects_.emplace(id, std::move(object));
    // The answer to the creating request goes out before the ObjectAdded events, so the client can
    // already link the new id to its request when they arrive.
    send(gf_makeAssignedObjectIdMessage(c.requestId, id));
    for (uint32_t eventId : subscribers("ObjectAdded"))
        send(gf_makeObjectAddRemoveMessage(eventId, id));
}

void World::onCall(const AIReleaseControlCall& c, uint32_t packetId)
{
    if (SimAircraft* aircraft = findAi(c.objectId, packetId)) {
        aircraft->released = true;
        journal_.write("released", {{"oid", c.objectId}});
    }
}

void World::onCall(const AIRemoveObjectCall& c, uint32_t packetId)
{
    if (!findAi(c.objectId, packetId))
        return;
    objects_.erase(c.objectId);
    // Requests for the object go with it. What follows uses the id from the call, since the object
    // no longer exists.
    std::erase_if(periodic_, [&](const auto& entry) { return entry.second.objectId == c.objectId; });
    journal_.write("removed", {{"oid", c.objectId}});
    for (uint32_t eventId : subscribers("ObjectRemoved"))
        send(gf_makeObjectAddRemoveMessage(eventId, c.objectId));
}

void World::onCall(const AISetAircraftFlightPlanCall& c, uint32_t packetId)
{
    if (!findAi(c.objectId, packetId))
        return;
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(c.path, ec);
    pugi::xml_document document;
    pugi::xml_node plan;
    // The size is checked before parsing, so a file above 1 MiB is not loaded. A missing file, bad
    // XML or a missing element all leave plan empty, because child() of an empty node is again
    // empty, and one check below covers them.
    if (!ec && size <= maxFlightPlanBytes && document.load_file(c.path.c_str()))
        plan = document.child("SimBase.Document").child("FlightPlan.FlightPlan");
    if (!plan) {
        fail(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED, packetId, 2);
        return;
    }
    // child_value() gives an empty text for an element the plan lacks, so an incomplete plan is
    // still accepted and journalled.
    journal_.write("flightplan", {{"oid", c.objectId},
                                  {"dep", plan.child_value("DepartureID")},
                                  {"dest", plan.child_value("DestinationID")},
                                  {"type", plan.child_value("FPType")},
                                  {"path", c.path}});
}

void World::frame(double seconds, float measuredFrameRate)
{
    // A pause stops only the user's movement and the simulation time; frame events and periodic
    // answers go on.
    if (running_) {
        simTime_ += seconds;
        gf_placeUser(settings_.script, simTime_, settings_.groundElevation, user_);
    }
    for (uint32_t eventId : subscribers("Frame"))
        send(gf_makeFrameMessage(eventId, measuredFrameRate, 1.0f));
    // A request whose definition was cleared or whose object is gone ends.
    std::erase_if(periodic_, [this](const auto& entry) {
        return !definitions_.count(entry.second.defineId) || !find(entry.second.objectId);
    });
    double now = journal_.now();
    for (auto& [requestId, request] : periodic_) {
        if (now < request.nextDue)
            continue;
        // Due at 10.0 and answered at 10.03, a request is next due at 11.0 and keeps its beat.
        // After a stall until 15.0 it is next due at 15.5, so the missed seconds are not made up
        // in a burst.
        request.nextDue = std::max(request.nextDue + 1.0, now + 0.5);
        // find() cannot give null here, because the sweep above has just removed requests without
        // an object or definition.
        answer(requestId, request.defineId, *find(request.objectId));
    }
}

void World::pause()
{
    running_ = false;
    journal_.write("control", {{"command", "pause"}});
    // Sent on each call, even when already paused.
    sendSystemEvent("Sim", 0);
}

void World::resume()
{
    running_ = true;
    journal_.write("control", {{"command", "resume"}});
    sendSystemEvent("Sim", 1);
}

void World::teleport(double latitude, double longitude)
{
    settings_.script.latitude = latitude;
    settings_.script.longitude = longitude;
    // The start of the script moves, not its time: a circling user appears at the same angle
    // around the new centre. It is placed at once, so this also works during a pause.
    gf_placeUser(settings_.script, simTime_, settings_.groundElevation, user_);
    journal_.write("control", {{"command", "teleport"}, {"lat", latitude}, {"lon", longitude}});
}

void World::refuseTitle(const std::string& title)
{
    // Acts on later creations only; objects that already carry the title stay.
    refused_.insert(lf_lower(title));
    journal_.write("control", {{"command", "refuse"}, {"title", title}});
}

void World::flightLoaded(const std::string& fileName)
{
    journal_.write("control", {{"command", "flightloaded"}, {"file", fileName}});
    for (uint32_t eventId : subscribers("FlightLoaded"))
        send(gf_makeFilenameMessage(eventId, fileName));
}

void World::positionChanged()
{
    journal_.write("control", {{"command", "positionchanged"}});
    sendSystemEvent("PositionChanged", 0);
}

void World::sendException(uint32_t exception, uint32_t index)
{
    // Packet 0 stands here because no call of the client caused the exception.
    fail(static_cast<SimConnectException>(exception), 0, index);
}

void World::quit()
{
    journal_.write("control", {{"command", "quit"}});
    // Only tells the client. Its objects and registrations stay until disconnect() is called.
    send(gf_makeQuitMessage());
}

} // namespace apx::standin
