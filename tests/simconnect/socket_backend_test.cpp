// The socket back end against the real stand-in program.
#include "platform/simconnect/simconnect.h"
#include "tests/simconnect/standin_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace apx {
namespace {

using namespace std::chrono_literals;
using test::Received;
using test::StandIn;

// Mirrors definition 403 as defineUserData builds it: eight doubles, then four 64-bit integers.
// The simulator sends the values in the order they were added, so a member moved here has to move
// there too.
struct UserBlock {
    double latitude, longitude, pitch, bank, heading, altitude, agl, groundSpeed;
    int64_t zuluTime, zuluDay, zuluYear, lights;
};
static_assert(sizeof(UserBlock) == 96);

// Mirrors definition 402 in defineAiData and is sent to the simulator as raw bytes. Its eight
// doubles give the 64 bytes the definition asks for.
struct PositionBlock {
    double latitude, longitude, pitch, bank, heading, altitude, verticalSpeed, trueAirspeed;
};
static_assert(sizeof(PositionBlock) == 64);

// Mirrors definition 404 in defineAiData. Two doubles, one integer and a 32-byte text make 8 + 8 +
// 8 + 32 = 56 bytes without padding.
struct GroundBlock {
    double agl, groundAltitude;
    int64_t onGround;
    char atcId[32];
};
static_assert(sizeof(GroundBlock) == 56);

// Copies the data block of a message into a struct. A wrong size fails the test, but the copy
// still takes the shorter of the two lengths, so it reads past neither the message nor the struct,
// and what was not filled stays zero. The block type has to be trivially copyable.
template <typename Block>
Block lf_blockOf(const SimConnectMessage& message)
{
    auto bytes = gf_simObjectDataBlock(message.as<SimConnectRecvSimObjectData>());
    Block block{};
    EXPECT_EQ(bytes.size(), sizeof block);
    std::memcpy(&block, bytes.data(), std::min(bytes.size(), sizeof block));
    return block;
}

class SocketBackendTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test that closes the handle itself sets it to null so that it is not closed a second
        // time here. A failed open leaves it null as well.
        if (handle)
            SimConnect_Close(handle);
    }

    void open(StandIn&)
    {
        ASSERT_EQ(SimConnect_Open(&handle, "Apronix_P3D", nullptr, 0, nullptr, 0), S_OK);
    }

    // Dispatches until the test holds or the time is up; the last dispatch result stays in `lastResult`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s)
    {
        // The condition is looked at after each dispatch, so it sees the messages that dispatch
        // has just brought in. A condition that is always false turns this into a plain wait that
        // keeps receiving, which several tests use to let time pass.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            lastResult = SimConnect_CallDispatch(handle, Received::collect, &received);
            if (done())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Waits for the first message of this kind that satisfies the test.
    const SimConnectMessage* waitMessage(uint32_t id, std::function<bool(const SimConnectMessage&)> test = nullptr)
    {
        // Looks through everything received so far, so a message that came in earlier also
        // satisfies the wait. Returns null when the time runs out. The pointer refers to an entry
        // held by received, so it has to be read before received is reset.
        const SimConnectMessage* found = nullptr;
        pumpUntil([&] {
            for (auto* m : received.ofKind(id))
                if (!test || test(*m)) {
                    found = m;
                    return true;
                }
            return false;
        });
        return found;
    }

    // Registers what the program asks about the user's aircraft. The order of the calls for 403 is
    // the layout of UserBlock. 407 is a text of variable length, 408 a fixed field of 32 bytes and
    // 409 a single 64-bit integer.
    void defineUserData()
    {
        const char* names[8][2] = {{"Plane Latitude", "degree"},       {"Plane Longitude", "degree"},
                                   {"Plane Pitch degrees", "radians"}, {"Plane Bank degrees", "radians"},
                                   {"Plane Heading degrees true", "radians"}, {"Plane Altitude", "feet"},
                                   {"Plane Alt Above Ground", "feet"}, {"Ground Velocity", "knots"}};
        for (auto& n : names)
            ASSERT_EQ(SimConnect_AddToDataDefinition(handle, 403, n[0], n[1]), S_OK);
        // Integers need their type given here. The eight values above use the default and arrive
        // as doubles.
        for (auto [name, unit] : {std::pair{"ZULU TIME", "Seconds"}, {"ZULU DAY OF YEAR", "Number"},
                                  {"ZULU YEAR", "Number"}, {"LIGHT STATES", "Mask"}})
            SimConnect_AddToDataDefinition(handle, 403, name, unit, SIMCONNECT_DATATYPE_INT64);
        SimConnect_AddToDataDefinition(handle, 407, "TITLE", nullptr, SIMCONNECT_DATATYPE_STRINGV);
        SimConnect_AddToDataDefinition(handle, 408, "ATC MODEL", nullptr, SIMCONNECT_DATATYPE_STRING32);
        SimConnect_AddToDataDefinition(handle, 409, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64);
    }

    // Registers the blocks used for AI aircraft: 402 is laid out as PositionBlock and 404 as
    // GroundBlock, 405 is two doubles and 401 is three, the spoilers followed by two throttles.
    void defineAiData()
    {
        const char* position[8][2] = {{"Plane Latitude", "degree"},       {"Plane Longitude", "degree"},
                                      {"Plane Pitch degrees", "radians"}, {"Plane Bank degrees", "radians"},
                                      {"Plane Heading degrees true", "radians"}, {"Plane Altitude", "feet"},
                                      {"Vertical Speed", "feet per second"},    {"Airspeed True", "knots"}};
        for (auto& n : position)
            SimConnect_AddToDataDefinition(handle, 402, n[0], n[1]);
        SimConnect_AddToDataDefinition(handle, 404, "Plane Alt Above Ground", "feet");
        SimConnect_AddToDataDefinition(handle, 404, "Ground Altitude", "feet");
        SimConnect_AddToDataDefinition(handle, 404, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64);
        SimConnect_AddToDataDefinition(handle, 404, "ATC ID", nullptr, SIMCONNECT_DATATYPE_STRING32);
        SimConnect_AddToDataDefinition(handle, 405, "Static CG to Ground", "feet");
        SimConnect_AddToDataDefinition(handle, 405, "Static Pitch", "radians");
        SimConnect_AddToDataDefinition(handle, 401, "SPOILERS HANDLE POSITION", "percent");
        SimConnect_AddToDataDefinition(handle, 401, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent");
        SimConnect_AddToDataDefinition(handle, 401, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent");
        // create() learns the new object's id from event 202, so this has to run on a connection
        // before the first aircraft is created.
        SimConnect_SubscribeToSystemEvent(handle, 202, "ObjectAdded");
        SimConnect_SubscribeToSystemEvent(handle, 203, "ObjectRemoved");
    }

    // Creates an AI aircraft and returns its object id from the object-added event.
    uint32_t create(const std::string& title, const std::string& tail, double lat = 52.31, double lon = 4.76)
    {
        SimConnectInitPosition init{lat, lon, 10.0, 0.0, 0.0, 90.0, 1, 0};
        EXPECT_EQ(SimConnect_AICreateNonATCAircraft(handle, title, tail, init, 104), S_OK);
        // Counted after the call is sent but before anything is dispatched, so the answer cannot
        // be among the earlier events. Starting at this index keeps an aircraft created before
        // from being taken for the new one. The id stays 0 if none arrives in time.
        size_t before = received.ofKind(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE).size();
        uint32_t id = 0;
        pumpUntil([&] {
            auto added = received.ofKind(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
            for (size_t i = before; i < added.size(); ++i)
                if (added[i]->as<SimConnectRecvEventObjectAddRemove>().eventId == 202)
                    id = added[i]->as<SimConnectRecvEventObjectAddRemove>().data;
            return id != 0;
        });
        return id;
    }

    // The exception answering the last call sent.
    const SimConnectMessage* exceptionForLastCall(uint32_t exception)
    {
        // Has to follow directly on the call it is about, because any other call sent in between
        // would change the last packet id. Returns null if no matching exception arrives.
        uint32_t packetId = 0;
        EXPECT_EQ(SimConnect_GetLastSentPacketID(handle, &packetId), S_OK);
        return waitMessage(SIMCONNECT_RECV_ID_EXCEPTION, [&](const SimConnectMessage& m) {
            auto& e = m.as<SimConnectRecvException>();
            return e.packetId == packetId && e.exception == exception;
        });
    }

    test::TempDir dir;
    SimConnectHandle handle = nullptr;
    Received received;
    HRESULT lastResult = S_OK;
};

TEST_F(SocketBackendTest, NoSimulatorMeansTheOpenFails)
{
    // Points the back end at a local port where no simulator is expected to listen.
    setenv("APX_SIM_ADDRESS", "127.0.0.1:1", 1);
    EXPECT_EQ(SimConnect_Open(&handle, "Apronix_P3D", nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(SocketBackendTest, OpenIsAnsweredWithTheSimulatorNameAndVersion)
{
    // The name holds two-byte UTF-8 characters, which have to come back unchanged in the open
    // answer. The version text is split into the four numbers checked below.
    StandIn sim(dir.path(), {"--p3d-version", "6", "--name", "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v6",
                             "--version", "6.1.11.31"});
    open(sim);
    auto* answer = waitMessage(SIMCONNECT_RECV_ID_OPEN);
    ASSERT_TRUE(answer);
    const auto& o = answer->as<SimConnectRecvOpen>();
    EXPECT_STREQ(o.applicationName, "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v6");
    EXPECT_EQ(o.applicationVersionMajor, 6u);
    EXPECT_EQ(o.applicationVersionMinor, 1u);
    EXPECT_EQ(o.applicationBuildMajor, 11u);
    EXPECT_EQ(o.applicationBuildMinor, 31u);
    auto connected = sim.waitFor("connected");
    ASSERT_TRUE(connected);
    EXPECT_EQ((*connected)["client"], "Apronix_P3D");

    // The simulator's install path, where the program will look for it.
    std::string store = test::readFile(sim.configHome() / "winreg" / "HKEY_LOCAL_MACHINE.reg");
    // The whole entry is compared, with its key, its quoted value and its CRLF line ends.
    EXPECT_NE(store.find("[SOFTWARE\\Lockheed Martin\\Prepar3D v6]\r\n\"SetupPath\"=\"" + test::standInTree().string() +
                         "\"\r\n"),
              std::string::npos)
        << store;
    // A missing count reads as 0 and fails the comparison.
    EXPECT_EQ(sim.waitFor("started")->value("titles", 0), 5);
}

TEST_F(SocketBackendTest, RegistryStoreKeepsWhatElseItHolds)
{
    test::writeFile(dir.path() / "config" / "winreg" / "HKEY_LOCAL_MACHINE.reg",
                    "[SOFTWARE\\Lockheed Martin\\Prepar3D v6]\n\"SetupPath\"=\"/sims/v6\"\n"
                    "[SOFTWARE\\Lockheed Martin\\Prepar3D v5]\n\"Other\"=\"kept\"\n\"SetupPath\"=\"/old\"\n");
    StandIn sim(dir.path());
    // Read without waiting, so the store has to be complete by the time the constructor returns.
    // Without a version option the v5 key gets the new path. Its other value, the v6 section and
    // the order of both stay as they were.
    std::string store = test::readFile(sim.configHome() / "winreg" / "HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(store, "[SOFTWARE\\Lockheed Martin\\Prepar3D v6]\r\n\"SetupPath\"=\"/sims/v6\"\r\n"
                     "[SOFTWARE\\Lockheed Martin\\Prepar3D v5]\r\n\"Other\"=\"kept\"\r\n\"SetupPath\"=\"" +
                         test::standInTree().string() + "\"\r\n");
}

TEST_F(SocketBackendTest, SystemEventsFramesAndPause)
{
    StandIn sim(dir.path(), {"--rate", "50"});
    open(sim);
    SimConnect_SubscribeToSystemEvent(handle, 201, "Sim");
    SimConnect_SubscribeToSystemEvent(handle, 205, "PositionChanged");
    SimConnect_SubscribeToSystemEvent(handle, 206, "FlightLoaded");
    SimConnect_SubscribeToSystemEvent(handle, 204, "Frame");
    // Builds a test for event 201 with the given data, 1 for running and 0 for paused. The inner
    // function copies the value because it is used after the outer one has returned.
    auto simEvent = [&](uint32_t data) {
        return [data](const SimConnectMessage& m) {
            auto& e = m.as<SimConnectRecvEvent>();
            return e.eventId == 201 && e.data == data;
        };
    };
    EXPECT_TRUE(waitMessage(SIMCONNECT_RECV_ID_EVENT, simEvent(1))); // running when subscribed

    auto frames = [&] { return received.ofKind(SIMCONNECT_RECV_ID_EVENT_FRAME).size(); };
    // Some frames have to pass before the reported rate is compared with the 50 asked for.
    ASSERT_TRUE(pumpUntil([&] { return frames() >= 10; }));
    auto& frame = received.ofKind(SIMCONNECT_RECV_ID_EVENT_FRAME).back()->as<SimConnectRecvEventFrame>();
    EXPECT_EQ(frame.eventId, 204u);
    EXPECT_NEAR(frame.frameRate, 50.0f, 5.0f);

    sim.control("pause");
    EXPECT_TRUE(waitMessage(SIMCONNECT_RECV_ID_EVENT, simEvent(0)));
    size_t pausedAt = frames();
    EXPECT_TRUE(pumpUntil([&] { return frames() >= pausedAt + 5; })) << "frames go on while paused";
    sim.control("resume");
    size_t runningEvents = 0;
    EXPECT_TRUE(pumpUntil([&] {
        // Set back to 0 on every round, because each round counts all messages from the beginning.
        // The two expected are the one sent on subscribing and the one sent on resuming.
        runningEvents = 0;
        for (auto* m : received.ofKind(SIMCONNECT_RECV_ID_EVENT))
            runningEvents += simEvent(1)(*m);
        return runningEvents == 2;
    }));

    sim.control("positionchanged");
    EXPECT_TRUE(waitMessage(SIMCONNECT_RECV_ID_EVENT, [](auto& m) { return m.template as<SimConnectRecvEvent>().eventId == 205; }));
    sim.control("flightloaded flights/other.fxml");
    auto* file = waitMessage(SIMCONNECT_RECV_ID_EVENT_FILENAME);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->as<SimConnectRecvEventFilename>().eventId, 206u);
    // The path comes back as it was given to the control command, still relative.
    EXPECT_STREQ(file->as<SimConnectRecvEventFilename>().fileName, "flights/other.fxml");

    SimConnect_UnsubscribeFromSystemEvent(handle, 204);
    pumpUntil([] { return false; }, 100ms); // frames still on the way
    size_t after = frames();
    // At 50 frames a second, 200 ms would bring about ten more frames if the subscription were
    // still alive.
    pumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(frames(), after);
}

TEST_F(SocketBackendTest, UserAircraftOnRequestOnceAndEverySecond)
{
    StandIn sim(dir.path(), {"--user-id", "7", "--start", "52.3086,4.7639,270", "--elevation", "-11",
                             "--user-title", "Standin Boeing 737-800 with a long title", "--user-model", "B738"});
    open(sim);
    defineUserData();
    SimConnect_RequestDataOnSimObject(handle, 109, 403, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    SimConnect_RequestDataOnSimObject(handle, 106, 407, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    SimConnect_RequestDataOnSimObject(handle, 107, 408, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    // Tells the answers apart by request id, as they share one message kind and may arrive in any
    // order.
    auto answer = [&](uint32_t request) {
        return waitMessage(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, [request](const SimConnectMessage& m) {
            return m.as<SimConnectRecvSimObjectData>().requestId == request;
        });
    };
    auto* position = answer(109);
    ASSERT_TRUE(position);
    EXPECT_EQ(position->as<SimConnectRecvSimObjectData>().objectId, 7u);
    EXPECT_EQ(position->as<SimConnectRecvSimObjectData>().defineId, 403u);
    auto user = lf_blockOf<UserBlock>(*position);
    EXPECT_NEAR(user.latitude, 52.3086, 1e-9);
    EXPECT_NEAR(user.longitude, 4.7639, 1e-9);
    // The definition asks for radians, so the start heading of 270 degrees comes back as about
    // 4.712.
    EXPECT_NEAR(user.heading, 270 * 0.017453292519943295, 1e-9);
    EXPECT_GE(user.zuluYear, 2024);
    EXPECT_TRUE(user.zuluDay >= 1 && user.zuluDay <= 366);
    // The clock values are checked by range: at most 366 days in a year and 86400 seconds in a
    // day.
    EXPECT_TRUE(user.zuluTime >= 0 && user.zuluTime < 86400);

    auto* title = answer(106);
    ASSERT_TRUE(title);
    auto titleBytes = gf_simObjectDataBlock(title->as<SimConnectRecvSimObjectData>());
    // A text of variable length arrives with a single terminator and no padding.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(titleBytes.data()), titleBytes.size()),
              std::string("Standin Boeing 737-800 with a long title") + '\0');
    auto* model = answer(107);
    ASSERT_TRUE(model);
    auto modelBytes = gf_simObjectDataBlock(model->as<SimConnectRecvSimObjectData>());
    // The fixed type fills its 32 bytes however short the text is.
    ASSERT_EQ(modelBytes.size(), 32u);
    EXPECT_STREQ(reinterpret_cast<const char*>(modelBytes.data()), "B738");

    // Every second; asking again replaces the periodic answer rather than adding one.
    auto start = std::chrono::steady_clock::now();
    SimConnect_RequestDataOnSimObject(handle, 108, 409, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND);
    auto onGround = [&] {
        size_t n = 0;
        for (auto* m : received.ofKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA))
            n += m->as<SimConnectRecvSimObjectData>().requestId == 108;
        return n;
    };
    ASSERT_TRUE(pumpUntil([&] { return onGround() >= 1; }));
    SimConnect_RequestDataOnSimObject(handle, 108, 409, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND);
    SimConnect_RequestDataOnSimObject(handle, 108, 409, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND);
    // Long enough for two more periods after the first answer, so at least three answers are due
    // in all.
    pumpUntil([] { return false; }, 2600ms);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(onGround(), 3u);
    // Allows one answer a second plus two, as a new request may be answered at once. Over 2.6
    // seconds that is about 4.6, while three requests running side by side would bring seven or
    // more.
    EXPECT_LE(double(onGround()), seconds + 2.0);
    auto* last = received.ofKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA).back();
    // The once-only requests were answered earlier, so the newest data message belongs to the
    // periodic request.
    EXPECT_EQ(lf_blockOf<int64_t>(*last), 1); // parked

    sim.control("teleport 48.3538 11.7861");
    sim.waitFor("control", [](auto& l) { return l["command"] == "teleport"; });
    size_t before = received.ofKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA).size();
    SimConnect_RequestDataOnSimObject(handle, 109, 403, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    auto* moved = waitMessage(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, [&](const SimConnectMessage& m) {
        return &m >= &received.messages.front() + before && m.as<SimConnectRecvSimObjectData>().requestId == 109;
    });
    ASSERT_TRUE(moved);
    EXPECT_NEAR(lf_blockOf<UserBlock>(*moved).latitude, 48.3538, 1e-9);

    // Clearing the definition ends its periodic answers; the rest goes on.
    SimConnect_ClearDataDefinition(handle, 409);
    pumpUntil([] { return false; }, 100ms);
    size_t cleared = onGround();
    // Longer than one period, so a request that was still alive would have answered in this time.
    pumpUntil([] { return false; }, 1500ms);
    EXPECT_EQ(onGround(), cleared);
    SimConnect_RequestDataOnSimObject(handle, 107, 408, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    // No periodic answers are left, so a higher count can come only from the request just sent.
    size_t models = received.ofKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA).size();
    EXPECT_TRUE(pumpUntil([&] { return received.ofKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA).size() > models; }));
}

TEST_F(SocketBackendTest, AiAircraftFromCreationToRemoval)
{
    StandIn sim(dir.path(), {"--user-id", "1"});
    open(sim);
    defineAiData();
    // The event ids have to be mapped before TransmitClientEvent can refer to them further down.
    SimConnect_MapClientEventToSimEvent(handle, 208, "NAV_LIGHTS_SET");
    SimConnect_MapClientEventToSimEvent(handle, 215, "FREEZE_LATITUDE_LONGITUDE_SET");
    SimConnect_AddClientEventToNotificationGroup(handle, 301, 208, true);
    SimConnect_SetNotificationGroupPriority(handle, 301, SIMCONNECT_GROUP_PRIORITY_HIGHEST);

    uint32_t id = create("standin 737-800 klm", "KLM1234"); // titles match without regard to case
    // The user's aircraft was given id 1 above, so a created one has to be higher.
    ASSERT_GT(id, 1u);
    auto* assigned = waitMessage(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID);
    ASSERT_TRUE(assigned);
    EXPECT_EQ(assigned->as<SimConnectRecvAssignedObjectId>().objectId, id);
    EXPECT_EQ(assigned->as<SimConnectRecvAssignedObjectId>().requestId, 104u);
    auto created = sim.waitFor("created");
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)["tail"], "KLM1234");
    EXPECT_EQ((*created)["ground"], true);
    uint32_t far = create("Standin A320 EZY", "EZY12*", 53.5, 4.76); // about 70 NM north

    // In range: the user and the new object, with the tail number as ATC ID.
    SimConnect_RequestDataOnSimObjectType(handle, 101, 404, 20 * 1852, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    // The radius is 20 x 1852 = 37040 metres. The second aircraft, 53.5 - 52.31 = 1.19 degrees or
    // about 71 NM away, must stay out of the answer.
    ASSERT_TRUE(pumpUntil([&] { return received.ofKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE).size() >= 2; }));
    auto byType = received.ofKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE);
    ASSERT_EQ(byType.size(), 2u);
    EXPECT_EQ(byType[0]->as<SimConnectRecvSimObjectData>().objectId, 1u);
    EXPECT_EQ(byType[1]->as<SimConnectRecvSimObjectData>().objectId, id);
    // Entries are numbered from 1, so the last one has the same number as the total.
    EXPECT_EQ(byType[1]->as<SimConnectRecvSimObjectData>().entryNumber, 2u);
    EXPECT_EQ(byType[1]->as<SimConnectRecvSimObjectData>().outOf, 2u);
    auto ground = lf_blockOf<GroundBlock>(*byType[1]);
    EXPECT_STREQ(ground.atcId, "KLM1234");
    EXPECT_EQ(ground.onGround, 1);
    EXPECT_DOUBLE_EQ(ground.agl, 10.0);

    SimConnect_RequestDataOnSimObject(handle, 102, 405, id, SIMCONNECT_PERIOD_ONCE);
    auto* cg = waitMessage(SIMCONNECT_RECV_ID_SIMOBJECT_DATA,
                           [](auto& m) { return m.template as<SimConnectRecvSimObjectData>().requestId == 102; });
    ASSERT_TRUE(cg);
    // Definition 405 has two doubles, the height of the centre of gravity in feet and the pitch in
    // radians.
    auto cgBlock = lf_blockOf<std::array<double, 2>>(*cg);
    EXPECT_DOUBLE_EQ(cgBlock[0], 10.0);
    EXPECT_DOUBLE_EQ(cgBlock[1], 0.01);

    EXPECT_EQ(SimConnect_AIReleaseControl(handle, id, 103), S_OK);
    EXPECT_EQ(SimConnect_TransmitClientEvent(handle, id, 215, 1, 301, 0), S_OK);
    EXPECT_EQ(SimConnect_TransmitClientEvent(handle, id, 208, 1, 301, 0), S_OK);
    PositionBlock climb{52.32, 4.77, -0.1, 0.0, 1.5, 1500.0, 20.0, 160.0};
    EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 402, id, 0, 0, sizeof climb, &climb), S_OK);
    // In the order of definition 401: spoilers, first throttle, second throttle. The journal check
    // further down finds the second value under the first throttle's name.
    double spoilers[3] = {100.0, -100.0, -100.0};
    EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 401, id, 0, 0, sizeof spoilers, spoilers), S_OK);

    std::string plan = (dir.path() / "plan.pln").string();
    // The file has to be on disk before the call, which passes just its path. The departure and
    // destination checked in the journal come out of this text.
    test::writeFile(plan, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"AceXML\" "
                          "version=\"4,3\">\r\n<FlightPlan.FlightPlan>\r\n<FPType>IFR</FPType>\r\n<DepartureID>AMS"
                          "</DepartureID>\r\n<DestinationID>JFK</DestinationID>\r\n</FlightPlan.FlightPlan>\r\n"
                          "</SimBase.Document>\r\n");
    EXPECT_EQ(SimConnect_AISetAircraftFlightPlan(handle, id, plan, 110), S_OK);
    SimConnect_AISetAircraftFlightPlan(handle, id, (dir.path() / "missing.pln").string(), 110);
    // A missing plan file is reported later as an exception carrying the call's packet id.
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED));

    auto released = sim.waitFor("released");
    ASSERT_TRUE(released);
    EXPECT_EQ((*released)["oid"], id);
    auto nav = sim.waitFor("event", [](auto& l) { return l["name"] == "NAV_LIGHTS_SET"; });
    ASSERT_TRUE(nav);
    EXPECT_EQ((*nav)["data"], 1);
    auto moved = sim.waitFor("moved");
    ASSERT_TRUE(moved);
    EXPECT_DOUBLE_EQ((*moved)["alt"].get<double>(), 1500.0);
    // The aircraft was created on the ground, and the position block lifted it to 1500 feet.
    EXPECT_EQ((*moved)["ground"], false);
    auto setdata = sim.waitFor("setdata");
    ASSERT_TRUE(setdata);
    EXPECT_DOUBLE_EQ((*setdata)["values"]["GENERAL ENG THROTTLE LEVER POSITION:1"].get<double>(), -100.0);
    auto flightplan = sim.waitFor("flightplan");
    ASSERT_TRUE(flightplan);
    EXPECT_EQ((*flightplan)["dep"], "AMS");
    EXPECT_EQ((*flightplan)["dest"], "JFK");

    EXPECT_EQ(SimConnect_AIRemoveObject(handle, id, 105), S_OK);
    EXPECT_TRUE(waitMessage(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE, [id](auto& m) {
        auto& e = m.template as<SimConnectRecvEventObjectAddRemove>();
        return e.eventId == 203 && e.data == id && e.objectType == SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT;
    }));
    EXPECT_TRUE(sim.waitFor("removed", [id](auto& l) { return l["oid"] == id; }));

    // Gone objects, and the user for AI calls, are refused.
    SimConnect_AIRemoveObject(handle, id, 105);
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID));
    SimConnect_TransmitClientEvent(handle, id, 208, 0, 301, 0);
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID));
    SimConnect_AIRemoveObject(handle, 1, 105);
    // Object 1 exists, so the refusal differs from the one for an id that is gone.
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE));
    EXPECT_GT(far, id);
}

TEST_F(SocketBackendTest, UnknownTitleAndWrongBlockSizeAreRefusedWithTheirPacket)
{
    StandIn sim(dir.path());
    open(sim);
    defineAiData();
    SimConnect_AICreateNonATCAircraft(handle, "Not A Livery", "DLH1", {52.3, 4.7, 0, 0, 0, 0, 1, 0}, 104);
    auto* unknown = exceptionForLastCall(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED);
    ASSERT_TRUE(unknown);
    auto refused = sim.waitFor("refused");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["title"], "Not A Livery");
    // The journal and the exception have to name the same packet, which is how a client finds out
    // which of its create calls was refused.
    EXPECT_EQ((*refused)["packet"], unknown->as<SimConnectRecvException>().packetId);

    sim.control("refuse Standin A320 DLH");
    sim.waitFor("control", [](auto& l) { return l["command"] == "refuse"; });
    SimConnect_AICreateNonATCAircraft(handle, "Standin A320 DLH", "DLH2", {52.3, 4.7, 0, 0, 0, 0, 1, 0}, 104);
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED));

    uint32_t id = create("Standin A320 EZY", "EZY1");
    ASSERT_NE(id, 0u);
    // Seven doubles are 56 bytes where definition 402 needs 64. The block after it has 16 bytes
    // where definition 401 needs 24.
    double shortBlock[7] = {};
    SimConnect_SetDataOnSimObject(handle, 402, id, 0, 0, sizeof shortBlock, shortBlock);
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE));
    double spoilersOnly[2] = {};
    SimConnect_SetDataOnSimObject(handle, 401, id, 0, 0, sizeof spoilersOnly, spoilersOnly);
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE));
    // The variable is known, but not with this unit, and that is reported in the same way as an
    // unknown name.
    SimConnect_AddToDataDefinition(handle, 410, "Plane Latitude", "radians");
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED));
    SimConnect_MapClientEventToSimEvent(handle, 230, "NO_SUCH_EVENT");
    EXPECT_TRUE(exceptionForLastCall(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED));

    // The first number is the exception code, the second the index that the client reads back.
    sim.control("exception 5 3");
    auto* mismatch = waitMessage(SIMCONNECT_RECV_ID_EXCEPTION, [](auto& m) {
        return m.template as<SimConnectRecvException>().exception == SIMCONNECT_EXCEPTION_VERSION_MISMATCH;
    });
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->as<SimConnectRecvException>().index, 3u);
}

TEST_F(SocketBackendTest, TheSimulatorQuittingIsSeenByTheClient)
{
    StandIn sim(dir.path());
    open(sim);
    defineAiData();
    ASSERT_NE(create("Standin 744F Cargo", "CLX1"), 0u);
    sim.control("quit");
    EXPECT_TRUE(waitMessage(SIMCONNECT_RECV_ID_QUIT));
    // The quit message is dispatched first, and the loss shows in the result of a later dispatch.
    EXPECT_TRUE(pumpUntil([&] { return lastResult == E_SIMCONNECT_CONNECTION_LOST; }));
    EXPECT_EQ(SimConnect_CallDispatch(handle, Received::collect, &received), E_SIMCONNECT_CONNECTION_LOST);
    EXPECT_EQ(SimConnect_AIRemoveObject(handle, 2, 105), E_SIMCONNECT_CONNECTION_LOST);
    uint32_t packetId = 0;
    EXPECT_NE(SimConnect_GetLastSentPacketID(handle, &packetId), S_OK);
    // Once the process has ended its journal is complete, so the entries below can be read without
    // waiting.
    EXPECT_EQ(sim.waitExit(), 0);
    EXPECT_EQ(sim.journalOf("orphaned").size(), 1u);
    EXPECT_EQ(sim.journalOf("disconnected").at(0)["reason"], "quit");
    EXPECT_EQ(SimConnect_Close(handle), S_OK);
    handle = nullptr;
}

TEST_F(SocketBackendTest, OneClientAtATimeAndAgainAfterItLeaves)
{
    StandIn sim(dir.path());
    open(sim);
    defineAiData();
    uint32_t first = create("Standin 737-800 BAW", "BAW1");
    ASSERT_NE(first, 0u);

    SimConnectHandle second = nullptr;
    // The first connection is still open, so the second is refused and its handle stays null.
    EXPECT_EQ(SimConnect_Open(&second, "Apronix_P3D", nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(second, nullptr);

    EXPECT_EQ(SimConnect_Close(handle), S_OK);
    handle = nullptr;
    auto left = sim.waitFor("disconnected");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["reason"], "closed");
    // Read without waiting, so the orphaned aircraft has to be in the journal before the
    // disconnect entry is.
    auto orphaned = sim.journalOf("orphaned");
    ASSERT_EQ(orphaned.size(), 1u);
    EXPECT_EQ(orphaned[0]["oid"], first);

    // Drops the messages of the first connection. Otherwise the wait below would be satisfied by
    // the old open answer.
    received = {};
    open(sim);
    EXPECT_TRUE(waitMessage(SIMCONNECT_RECV_ID_OPEN));
    // Definitions and event subscriptions belong to one connection, so the new one needs its own
    // before create() can work.
    defineAiData();
    uint32_t again = create("Standin 737-800 BAW", "BAW1");
    EXPECT_GT(again, first) << "object ids are not used twice";
    EXPECT_EQ(sim.journalOf("connected").size(), 2u);
}

} // namespace
} // namespace apx
