// The simulator link on the recording back end: a connection opened as the link's own, the
// exit requests it makes, the notices it leaves, the log and the status line.
#pragma once
#include "core/data_folders.h"
#include "core/errors.h"
#include "core/log.h"
#include "platform/simconnect/simconnect_recorder.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/support/temp_dir.h"
#include "traffic/sim_client.h"
#include "traffic/sim_commands.h"
#include "traffic/sim_ids.h"
#include "traffic/sim_notices.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace apx::test {

using ExitRequest = std::pair<ExitReason, int32_t>;

// Drives the link's message handling on the test's own thread, over a recording back end in place
// of a simulator. SetUp opens a connection and stores its handle in simLink. The answer helpers
// build a message block and pass it to deliver, which sends it through lf_dispatch. Tests then
// read what the handler left: exit requests, notices, log text, status texts and recorded calls.
// Much of this state is global, so it is cleared or reset both before and after a test.
class SimLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        // The lookup follows the setenv above, so that the folder is searched for inside the
        // temporary directory.
        gf_locateDataFolder();
        gf_openLog();
        g_exiting = false;
        // The callback captures this, so TearDown has to replace it with an empty one before
        // exitMutex and exitRequests are destroyed.
        gf_setSimLinkExitRequest([this](ExitReason reason, int32_t seconds) {
            std::lock_guard lock(exitMutex);
            exitRequests.emplace_back(reason, seconds);
        });
        gf_initSimConnectQueues(5);
        SimConnectHandle handle = nullptr;
        ASSERT_EQ(SimConnect_Open(&handle, simClientName, nullptr, 0, nullptr, 0), S_OK);
        simLink.handle = handle;
        simLink.frameCounter = 0;
        simLink.frameRate = 0.0f;
        clearNotices();
        clearStatus();
        // Drops what was recorded during set-up, so that a test can compare whole call lists with
        // its own actions alone.
        recorder.clearCalls();
    }

    void TearDown() override
    {
        gf_resetSimLinkState();
        gf_setSimLinkExitRequest({});
        gf_closeLog();
        clearNotices();
        mainWindow.simConnected = false;
        mainWindow.flightLoaded = false;
        clearStatus();
    }

    // A reader thread of another test may have reported after that test ended.
    static void clearStatus()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        mainWindow.statusText.clear();
        mainWindow.errorText.clear();
    }

    static void clearNotices()
    {
        std::lock_guard lock(simNoticeMutex);
        g_simNotices.clear();
    }

    // The message is queued first and then dispatched on the calling thread. Its effects are
    // therefore visible on return, and an exception thrown by the handler reaches the test.
    void deliver(SimConnectMessage message)
    {
        recorder.push(std::move(message));
        SimConnect_CallDispatch(simLink.handle, lf_dispatch, nullptr);
    }

    void answerUserPosition(double latitude, double longitude, uint32_t objectId = 1)
    {
        UserAircraft block;
        block.latitude = latitude;
        block.longitude = longitude;
        deliver(gf_makeSimObjectDataMessage(requestUserPosition, objectId, defineUserAircraft, gf_blockBytes(block)));
    }

    void answerByType(uint32_t objectId, const std::string& atcId, double aboveGround, double ground = 0.0,
                      int64_t onGround = 0)
    {
        AircraftInRangeBlock block;
        block.altitudeAboveGround = aboveGround;
        block.groundAltitude = ground;
        block.onGround = onGround;
        // Copies at most one byte less than the field holds, so a longer id is cut.
        std::strncpy(block.atcId, atcId.c_str(), sizeof(block.atcId) - 1);
        deliver(gf_makeSimObjectDataByTypeMessage(requestAircraftInRange, objectId, defineAircraftInRange, 1, 1,
                                                  gf_blockBytes(block)));
    }

    void answerText(uint32_t requestId, uint32_t defineId, const std::string& text)
    {
        std::vector<unsigned char> bytes(text.begin(), text.end());
        // A model answer has a fixed 32 bytes, so "B738" is followed by 28 zeros. Other texts get
        // a single terminating zero: ten characters make eleven bytes.
        bytes.resize(defineId == defineUserModel ? 32 : text.size() + 1, 0);
        deliver(gf_makeSimObjectDataMessage(requestId, 1, defineId, bytes));
    }

    // Returns a copy made under the lock, so the caller can examine it without holding
    // simNoticeMutex.
    std::vector<SimNotice> notices()
    {
        std::lock_guard lock(simNoticeMutex);
        return g_simNotices;
    }

    std::vector<ExitRequest> exits()
    {
        std::lock_guard lock(exitMutex);
        return exitRequests;
    }

    std::string log()
    {
        // Flushed first, so that lines still waiting to be written are in the file when it is
        // read.
        gf_flushLog();
        return readFile(dir / "Log.txt");
    }

    static std::string statusText()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.statusText;
    }

    static std::string errorText()
    {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.errorText;
    }

    // Declared first and so destroyed last, after the recorder.
    TempDir dir;
    SimConnectRecorder recorder;
    std::mutex exitMutex;
    std::vector<ExitRequest> exitRequests;
};

} // namespace apx::test
