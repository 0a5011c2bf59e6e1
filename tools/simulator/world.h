// The simulated world the stand-in plays: the user aircraft flown along its script, the AI
// objects the client creates, the client's definitions, subscriptions and requests. It acts on
// the client's calls and answers through a send function, and writes the journal.
#pragma once
#include "platform/simconnect/simconnect_calls.h"
#include "platform/simconnect/simconnect_messages.h"
#include "tools/simulator/journal.h"
#include "tools/simulator/sim_aircraft.h"
#include "tools/simulator/user_script.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace apx::standin {

struct WorldSettings {
    std::string simulatorName;
    uint32_t version[4] = {5, 4, 14, 0};
    float frameRate = 30.0f;
    uint32_t userObjectId = 1;
    // AI objects are numbered from here, well above the ids a simulator keeps for itself.
    uint32_t firstAiObjectId = 1001;
    std::string userTitle;
    std::string userModel;
    std::string userAtcId;
    UserScript script;
    double groundElevation = 0.0;
    size_t maxObjects = 1000;
    std::vector<std::string> titles;
};

class World {
public:
    using Send = std::function<void(SimConnectMessage)>;

    World(WorldSettings settings, Journal& journal);

    // A client has opened; its answers go through send until it leaves.
    void connect(const OpenCall& open, Send send);
    // The client has left: what it created is journalled as orphaned and removed.
    void disconnect(std::string_view reason);
    bool connected() const { return static_cast<bool>(send_); }

    void handle(const SimConnectCall& call, uint32_t packetId);
    // One frame: the user moves along the script (unless paused), the frame event and the
    // periodic answers go out.
    void frame(double seconds, float measuredFrameRate);

    void pause();
    void resume();
    void teleport(double latitude, double longitude);
    void refuseTitle(const std::string& title);
    void flightLoaded(const std::string& fileName);
    void positionChanged();
    void sendException(uint32_t exception, uint32_t index);
    void quit();

    size_t objectCount() const { return objects_.size(); }

private:
    struct Datum {
        std::string name;
        SimConnectDataType type;
        VariableInfo variable;
    };
    struct PeriodicRequest {
        uint32_t defineId;
        uint32_t objectId;
        double nextDue;
    };

    void onCall(const AddToDataDefinitionCall& c, uint32_t packetId);
    void onCall(const ClearDataDefinitionCall& c, uint32_t packetId);
    void onCall(const RequestDataOnSimObjectCall& c, uint32_t packetId);
    void onCall(const RequestDataOnSimObjectTypeCall& c, uint32_t packetId);
    void onCall(const SetDataOnSimObjectCall& c, uint32_t packetId);
    void onCall(const SubscribeToSystemEventCall& c, uint32_t packetId);
    void onCall(const UnsubscribeFromSystemEventCall& c, uint32_t packetId);
    void onCall(const MapClientEventToSimEventCall& c, uint32_t packetId);
    void onCall(const AddClientEventToNotificationGroupCall& c, uint32_t packetId);
    void onCall(const SetNotificationGroupPriorityCall& c, uint32_t packetId);
    void onCall(const TransmitClientEventCall& c, uint32_t packetId);
    void onCall(const AICreateNonATCAircraftCall& c, uint32_t packetId);
    void onCall(const AIReleaseControlCall& c, uint32_t packetId);
    void onCall(const AIRemoveObjectCall& c, uint32_t packetId);
    void onCall(const AISetAircraftFlightPlanCall& c, uint32_t packetId);
    void onCall(const OpenCall&, uint32_t) {}
    void onCall(const CloseCall&, uint32_t) {}

    void send(SimConnectMessage message);
    void fail(SimConnectException exception, uint32_t packetId, uint32_t index = 0);
    // The aircraft with this id (SIMCONNECT_OBJECT_ID_USER is the user), or null.
    SimAircraft* find(uint32_t objectId);
    // An AI object for the AI calls: null after the fitting exception went out.
    SimAircraft* findAi(uint32_t objectId, uint32_t packetId);
    std::vector<unsigned char> block(const std::vector<Datum>& definition, const SimAircraft& aircraft) const;
    void answer(uint32_t requestId, uint32_t defineId, const SimAircraft& aircraft);
    void sendSystemEvent(std::string_view name, uint32_t data);
    std::vector<uint32_t> subscribers(std::string_view name) const;
    bool knowsTitle(const std::string& title) const;
    void journalMove(SimAircraft& aircraft);
    void resetClientState();
    WorldView view() const;

    WorldSettings settings_;
    Journal& journal_;
    Send send_;
    bool running_ = true;
    double simTime_ = 0.0;
    SimAircraft user_;
    std::map<uint32_t, SimAircraft> objects_;
    uint32_t nextObjectId_;
    std::set<std::string> refused_; // lower case
    std::set<std::string> titles_;  // lower case

    std::map<uint32_t, std::vector<Datum>> definitions_;
    std::map<uint32_t, std::string> systemEvents_; // client event id -> system event name
    std::map<uint32_t, std::string> clientEvents_; // client event id -> simulator event name
    std::map<uint32_t, PeriodicRequest> periodic_; // by request id
};

} // namespace apx::standin
