// The simulator link against the simulator stand-in over its socket: connect, wait for the
// flight, find the user aircraft, create an AI aircraft, bind, release and freeze it, remove it.
#include "core/data_folders.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/simconnect/standin_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "traffic/sim_client.h"
#include "traffic/sim_commands.h"
#include "traffic/sim_ids.h"
#include "traffic/own_objects.h"
#include "traffic/sim_notices.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>

namespace apx::test {
namespace {

using namespace std::chrono_literals;

std::optional<SimNotice> lf_takeNotice(int32_t kind)
{
    std::lock_guard lock(simNoticeMutex);
    for (const SimNotice& notice : g_simNotices)
        if (notice.kind == kind)
            return notice;
    return std::nullopt;
}

// Asks for the aircraft within 20 nautical miles, 37040 metres. The mutex keeps this call apart
// from the link thread's own commands. The answer comes later, on the link's thread.
void lf_scanAircraftInRange()
{
    std::lock_guard lock(simCommands.mutex);
    SimConnect_RequestDataOnSimObjectType(simLink.handle, requestAircraftInRange, defineAircraftInRange, 20 * 1852,
                                          SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
}

class SimLinkStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        gf_locateDataFolder();
        gf_openLog();
        // Commands that earlier tests left queued must not reach this simulator.
        gf_resetSimLinkState();
        // Started before the link thread, which needs a simulator to connect to.
        standIn.emplace(dir.path(), std::vector<std::string>{"--p3d-version", "5", "--start", "52.3,4.76,90"});
        SIM_INSTALL_PATH.setValue("C:\\Lockheed Martin\\Prepar3D v5");
        // Set before the thread starts, so that an exit requested during connecting already fails
        // the test.
        gf_setSimLinkExitRequest([](ExitReason, int32_t) { ADD_FAILURE() << "no exit expected"; });
        gf_initSimConnectQueues(5);
        link = std::jthread(SimClient);
        // If the flight is not running within ten seconds, this ends SetUp and the test body is
        // skipped, but TearDown still runs and joins the thread.
        ASSERT_TRUE(waitUntil([] { return g_flightRunning.load(); }, 10s));
    }
    void TearDown() override
    {
        // The thread is stopped and joined before anything else, because it uses the link state
        // and the log that are taken down below.
        link.request_stop();
        link.join();
        EXPECT_TRUE(standIn->waitFor("disconnected").has_value());
        gf_setSimLinkExitRequest({});
        gf_resetSimLinkState();
        gf_closeLog();
    }

    static void queueCreate(const std::string& callsign, int32_t hexid)
    {
        static const std::string title = "Standin A320 DLH";
        AiCreateRequest request;
        request.initPosition = {52.301, 4.761, 0.0, 0.0, 0.0, 90.0, 1, 0};
        request.callsign = callsign;
        request.liveryTitle = title;
        request.hexid = hexid;
        request.queue();
    }

    TempDir dir;
    std::optional<StandIn> standIn;
    std::jthread link;
};

TEST_F(SimLinkStandIn, CreatesBindsFreezesAndRemovesAnAiAircraft)
{
    EXPECT_TRUE(mainWindow.simConnected);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // what follows the bracket is left open.
    EXPECT_EQ(mainWindow.simNameText.get().rfind("Prepar3D v5 (", 0), 0u);
    ASSERT_TRUE(gf_requestUserOnGround());
    ASSERT_TRUE(waitUntil([] {
        // The call returns the position known so far, not the answer to this request, so it is
        // repeated until an answer has come in.
        g_userAircraft = gf_requestUserPosition();
        std::this_thread::sleep_for(50ms);
        return g_groundStateKnown && g_userAircraft.latitude > 52.0;
    }, 10s));
    // The exchange takes the tick back, so a later wait would need a new one.
    EXPECT_TRUE(waitUntil([] { return g_secondTick.exchange(false); }, 10s));
    EXPECT_GT(simLink.userObjectId.load(), 0u);
    gf_requestUserTitleAndModel();
    EXPECT_TRUE(waitUntil([] { return gf_userTitle() == "Stand-in Boeing 737-800" && gf_userWingspanKnown(); }, 10s));

    queueCreate("DLH4AB", 0x3C6444);
    ASSERT_TRUE(standIn->waitFor("created").has_value());

    std::optional<SimNotice> created;
    // A single scan may be answered before the new aircraft is listed, so the scan is repeated
    // until the link has left its notice.
    ASSERT_TRUE(waitUntil([&] {
        lf_scanAircraftInRange();
        std::this_thread::sleep_for(50ms);
        created = lf_takeNotice(noticeLiveCreated);
        return created.has_value();
    }, 10s));
    // The notice carries the hexid given to queueCreate, which ties the simulator's object id to
    // that request.
    EXPECT_EQ(created->identifier, 0x3C6444u);
    EXPECT_GT(created->objectId, simLink.userObjectId.load());
    EXPECT_TRUE(g_pendingCreates.empty());
    const auto oid = created->objectId;
    EXPECT_TRUE(standIn->waitFor("released", [&](const auto& line) { return line["oid"] == oid; }).has_value());
    EXPECT_TRUE(standIn->waitFor("event", [&](const auto& line) {
        return line["oid"] == oid && line["name"] == "FREEZE_ATTITUDE_SET";
    }).has_value());

    // A position block goes out on the next frame and is applied without a size exception.
    {
        // The buffer is shared with the link's thread, so it is filled under the mutex; the block
        // is released at once so that the frame can send it.
        std::lock_guard lock(simCommands.mutex);
        simCommands.sendBuffer().push_back({{52.302, 4.762, 0.0, 0.0, 1.5, 10.0, 0.0, 5.0}, oid});
    }
    EXPECT_TRUE(standIn->waitFor("moved", [&](const auto& line) { return line["oid"] == oid; }).has_value());

    gf_queueRemoveObject(oid);
    EXPECT_TRUE(standIn->waitFor("removed", [&](const auto& line) { return line["oid"] == oid; }).has_value());
    // The journal proves that the simulator removed the object; this notice proves that the link
    // learned of it.
    EXPECT_TRUE(waitUntil([] { return lf_takeNotice(noticeObjectRemoved).has_value(); }, 10s));
    EXPECT_TRUE(standIn->journalOf("exception").empty());
}

TEST_F(SimLinkStandIn, TheExitsWithdrawalRemovesEveryCreatedObjectAlsoThoseNoRecordKnows)
{
    // Three creates go out; no scan binds any of them to a record, as when the exit comes
    // before their answers have been seen.
    queueCreate("DLH1", 0x3C6401);
    queueCreate("DLH2", 0x3C6402);
    queueCreate("DLH3", 0x3C6403);
    // The withdrawal may begin only when the simulator has created three objects; otherwise the
    // count at the end would depend on timing.
    ASSERT_TRUE(waitUntil([&] { return standIn->journalOf("created").size() == 3; }, 10s));
    gf_withdrawOwnObjects();
    // Queued after the withdrawal began, so this request must never become an object.
    queueCreate("DLH4", 0x3C6404);

    ASSERT_TRUE(waitUntil([] { return gf_ownObjectsWithdrawn(); }, 10s));
    std::set<uint32_t> created;
    for (const auto& line : standIn->journalOf("created")) {
        EXPECT_GT(line["oid"].get<uint32_t>(), 1000u) << "well above the ids the simulator keeps";
        created.insert(line["oid"].get<uint32_t>());
    }
    std::set<uint32_t> removed;
    for (const auto& line : standIn->journalOf("removed"))
        removed.insert(line["oid"].get<uint32_t>());
    EXPECT_EQ(created.size(), 3u) << "nothing is created once the withdrawal began";
    // Equal sets show that none of the three was left behind and that no other object was removed.
    EXPECT_EQ(removed, created);
    EXPECT_TRUE(standIn->journalOf("exception").empty());
}

} // namespace
} // namespace apx::test
