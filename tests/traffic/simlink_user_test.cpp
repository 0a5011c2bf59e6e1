// The answers about the user aircraft: position and teleport, on the ground, title, model and
// wingspan, the simulator's time, and the requests that ask for them.
#include "core/dbase.h"
#include "core/time.h"
#include "tests/traffic/simlink_fixture.h"

#include <gmock/gmock.h>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Feeds made-up answers about the user aircraft through the link and checks the globals, window
// texts, log and exit requests that follow. Later answers depend on earlier ones: a teleport is
// measured from the previous position, the ground state waits for a known position, and a model
// that gives no usable wingspan is looked up in the title held at that moment. UserModelTest adds
// a small aircraft database for the wingspan cases. The last test turns to the outgoing requests
// and to how their failures are counted.
constexpr double nmInDegreesLatitude = 1.0 / 60.0;

TEST_F(SimLinkTest, AJumpOfMoreThanTenMilesRestarts)
{
    answerUserPosition(0.0, 0.0);
    answerUserPosition(50.0, 8.0); // from near 0/0: no teleport
    EXPECT_TRUE(exits().empty());
    // A minute of latitude is about one nautical mile, so this step of 9.5 miles stays below the
    // limit.
    answerUserPosition(50.0 + 9.5 * nmInDegreesLatitude, 8.0);
    EXPECT_TRUE(exits().empty());
    // The distance counts from the previous answer: from 9.5 to 20 miles north is a step of 10.5,
    // just over the limit.
    answerUserPosition(50.0 + 20.0 * nmInDegreesLatitude, 8.0);
    EXPECT_THAT(exits(), ElementsAre(ExitRequest{ExitReason::Restart, 30}));
    EXPECT_THAT(log(), HasSubstr("Teleport"));
}

TEST_F(SimLinkTest, APositionAnswerKeepsTheBlockAndTheUserObjectId)
{
    UserAircraft block;
    block.latitude = 50.0;
    block.longitude = 8.5;
    // A negative altitude is raised to zero when the block is kept, while the other values checked
    // below pass unchanged.
    block.altitude = -12.0;
    block.groundVelocity = 3.0;
    deliver(gf_makeSimObjectDataMessage(requestUserPosition, 7, defineUserAircraft, gf_blockBytes(block)));
    const UserAircraft current = gf_currentUserAircraft();
    EXPECT_EQ(current.latitude, 50.0);
    EXPECT_EQ(current.altitude, 0.0);
    EXPECT_EQ(current.groundVelocity, 3.0);
    EXPECT_EQ(simLink.userObjectId.load(), 7u);
}

TEST_F(SimLinkTest, TheSimulatorsTimeIsKeptOnlyForTheProfessionalEdition)
{
    g_simUnixTime = 0; // other tests may have set it or left the edition on
    g_professionalFeed = false;
    UserAircraft block;
    block.latitude = 50.0;
    block.zuluYear = 2024;
    // Day 60 of the leap year 2024 is 29 February, as January has 31 days; 43200 seconds are
    // twelve hours.
    block.zuluDayOfYear = 60;
    block.zuluTime = 43200;
    deliver(gf_makeSimObjectDataMessage(requestUserPosition, 1, defineUserAircraft, gf_blockBytes(block)));
    EXPECT_EQ(g_simUnixTime.load(), 0);
    // The same block is delivered again, so the flag alone makes the difference.
    g_professionalFeed = true;
    deliver(gf_makeSimObjectDataMessage(requestUserPosition, 1, defineUserAircraft, gf_blockBytes(block)));
    EXPECT_EQ(g_simUnixTime.load(), 1709208000); // 2024-02-29 12:00 UTC
    g_professionalFeed = false;
}

// Zero is both the time of 1 January 1970 and the result for values that make no date, so a caller
// cannot tell these two apart.
TEST(UnixTimeOfZulu, DatesAndValuesThatCannotBeOne)
{
    EXPECT_EQ(gf_unixTimeOfZulu(1970, 1, 0), 0);
    EXPECT_EQ(gf_unixTimeOfZulu(2024, 60, 43200), 1709208000);
    // A leap year has a day 366, here 31 December 2024; the same day number in 2023 gives zero.
    EXPECT_EQ(gf_unixTimeOfZulu(2024, 366, 0), 1735603200);
    EXPECT_EQ(gf_unixTimeOfZulu(2023, 366, 0), 0);
    EXPECT_EQ(gf_unixTimeOfZulu(0, 1, 0), 0);
    EXPECT_EQ(gf_unixTimeOfZulu(2024, 0, 0), 0);
    EXPECT_EQ(gf_unixTimeOfZulu(2024, 1, -1), 0);
}

TEST_F(SimLinkTest, OnGroundIsTakenOnlyOnceThePositionIsKnownButTheSecondAlwaysTicks)
{
    // A position this close to 0/0 does not count as known, so the ground answer that follows is
    // dropped although it still sets the tick.
    answerUserPosition(0.0005, 0.01);
    const int64_t onGround = 1;
    deliver(gf_makeSimObjectDataMessage(requestUserOnGround, 1, defineUserOnGround, gf_blockBytes(onGround)));
    // Takes the tick back, so that the check after the second answer cannot pass on the first
    // one's tick.
    EXPECT_TRUE(g_secondTick.exchange(false));
    EXPECT_FALSE(g_groundStateKnown);
    answerUserPosition(50.0, 8.0);
    deliver(gf_makeSimObjectDataMessage(requestUserOnGround, 1, defineUserOnGround, gf_blockBytes(onGround)));
    EXPECT_TRUE(g_secondTick);
    EXPECT_TRUE(g_groundStateKnown);
    EXPECT_TRUE(g_userOnGround);
}

TEST_F(SimLinkTest, TheTitleIsCutToFortyEightCharactersAndLoggedWhenItChanges)
{
    // 47 letters, then a two-byte character as the 48th and more after it.
    const std::string title = std::string(47, 'A') + "\xC3\xA9" + "BCDEFGHIJKL";
    answerText(requestUserTitle, defineUserTitle, title);
    // Sent twice so that the log can show that an unchanged title is not reported again.
    answerText(requestUserTitle, defineUserTitle, title);
    // These are 48 characters but 49 bytes. Cutting by bytes would split the last character and
    // leave invalid UTF-8.
    const std::string kept = std::string(47, 'A') + "\xC3\xA9";
    EXPECT_EQ(gf_userTitle(), kept);
    EXPECT_EQ(mainWindow.userTitle.get(), kept);
    const std::string text = log();
    const std::string line = "          SimConnect: User aircraft title: " + kept + "\r\n";
    // The first and the last hit are the same when the line occurs once, but also when it is
    // missing; the next check rules that out.
    EXPECT_EQ(text.find(line), text.rfind(line));
    EXPECT_NE(text.find(line), std::string::npos);

    answerText(requestUserTitle, defineUserTitle, "");
    // An empty title is reported in the log but does not replace the one already held.
    EXPECT_EQ(gf_userTitle(), kept);
    EXPECT_THAT(log(), HasSubstr("! title of your ac is empty?"));
}

// Puts four types into the global dbase after the base SetUp and empties it before the base
// TearDown, so that no other test sees them.
class UserModelTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        // Half wingspans are in nautical miles: 0.0097 times 1852 is 17.96, which the log shows as
        // 18.0 meter.
        dbase.dbHalfWingspans = {{"B738", 0.0097}, {"A320", 0.0092}, {"E190", 0.0078}, {"A388", 0.0215}};
        dbase.dbLargeTypes = {"B738", "A320", "E190"};
        dbase.dbHeavyTypes = {"A388"};
        // Equal to the A388's entry, so a known A388 and the fallback for an unknown type give the
        // same number.
        dbase.dbMaxHalfWingspan = 0.0215;
    }
    void TearDown() override
    {
        dbase = Dbase{};
        SimLinkTest::TearDown();
    }
    void model(const std::string& text) { answerText(requestUserModel, defineUserModel, text); }
};

TEST_F(UserModelTest, AShortModelOfTheDatabaseGivesItsWingspanAndCategory)
{
    model("B738");
    EXPECT_TRUE(gf_userWingspanKnown());
    EXPECT_EQ(gf_userHalfWingspanNm(), 0.0097);
    EXPECT_TRUE(mainWindow.userModelIsAircraft);
    EXPECT_THAT(log(), HasSubstr("          model raw: B738 \r\n"));
    EXPECT_THAT(log(),
                HasSubstr("          SimConnect: User aircraft model: B738, half wing span: 18.0 meter, category: Large"));
}

TEST_F(UserModelTest, ALongModelOrTheLargestWingspanFallsBackOnTheTitle)
{
    struct Case {
        const char* model;
        const char* title;
        const char* report; // empty: the warning
        double span;
    };
    // The first model is no type of the database, so the title supplies A320. The second is known,
    // but its span is the maximum, so the title is asked too. The third title names no known type.
    // The fourth finds A388 again, which is still the maximum. The last two therefore end with the
    // warning and 0.0215.
    const Case cases[] = {
        {"Boeing 737-800", "Aerosoft A320 Lufthansa", "SimConnect: User aircraft model deduced from title: A320, half wing span: 17.0 meter, category: Large", 0.0092},
        {"A388", "Aerosoft A320 Lufthansa", "deduced from title: A320", 0.0092},
        {"Boeing 737-800", "Aerosoft A330 Lufthansa", "", 0.0215},
        {"A388", "A388 Emirates", "", 0.0215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " / " + c.title);
        // Forgets the title and wingspan of the case before, which could otherwise decide this
        // one.
        gf_resetUserAircraft();
        {
            std::lock_guard lock(mainWindow.statusMutex);
            // Cleared so that the warning found below must come from this case.
            mainWindow.statusText.clear();
        }
        // The title goes first, because the model's answer is worked out with the title known at
        // that time.
        answerText(requestUserTitle, defineUserTitle, c.title);
        model(c.model);
        EXPECT_EQ(gf_userHalfWingspanNm(), c.span);
        EXPECT_TRUE(gf_userWingspanKnown());
        if (*c.report) {
            EXPECT_THAT(log(), HasSubstr(c.report));
            EXPECT_TRUE(mainWindow.userModelIsAircraft);
        } else {
            EXPECT_EQ(statusText(), "User aircraft wing span unknown, max is taken instead, please report in my Forum!");
            EXPECT_FALSE(mainWindow.userModelIsAircraft);
        }
    }
}

TEST_F(UserModelTest, CameraPodsAndCrewVesselsTakeTheE190SpanAndTheTestIsCaseSensitive)
{
    model("camerapod");
    EXPECT_EQ(gf_userHalfWingspanNm(), 0.0078);
    EXPECT_THAT(log(), Not(HasSubstr("SimConnect: User aircraft model: camerapod")));
    model("Crew Vessel");
    EXPECT_EQ(gf_userHalfWingspanNm(), 0.0078);
    // With capital letters the name is not recognised as a camera pod. It is treated as an unknown
    // type, takes the maximum span and is logged as a model.
    model("CameraPod");
    EXPECT_EQ(gf_userHalfWingspanNm(), 0.0215);
    EXPECT_THAT(log(), HasSubstr("SimConnect: User aircraft model: CameraPod"));
}

TEST_F(UserModelTest, AnEmptyModelIsUserError71)
{
    // The exception leaves the handler through the dispatch call and arrives here because deliver
    // runs on the test's thread.
    try {
        model("");
        FAIL() << "no user error";
    } catch (const UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("atc_model= in [General] section of your aircraft.cfg is empty or missing"));
    }
}

TEST_F(SimLinkTest, UserRequestsAskForTheirDefinitionsAndCountFailures)
{
    answerUserPosition(50.0, 8.0);
    // Returns the block of the earlier answer at once; the request sent by this call has not been
    // answered.
    const UserAircraft returned = gf_requestUserPosition();
    EXPECT_EQ(returned.latitude, 50.0);
    gf_requestUserTitleAndModel();
    EXPECT_TRUE(gf_requestUserOnGround());
    // Position, title and model are asked for once per call, whereas the ground state is requested
    // a single time and then arrives every second.
    EXPECT_THAT(recorder.callsOf<RequestDataOnSimObjectCall>(),
                ElementsAre(RequestDataOnSimObjectCall{109, 403, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE},
                            RequestDataOnSimObjectCall{106, 407, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE},
                            RequestDataOnSimObjectCall{107, 408, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE},
                            RequestDataOnSimObjectCall{108, 409, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND}));

    recorder.clearCalls();
    // Three failures are enough for the position, title and model requests below, one each, which
    // gives the error count of 3.
    recorder.failNext<RequestDataOnSimObjectCall>(3);
    gf_requestUserPosition();
    gf_requestUserTitleAndModel();
    EXPECT_EQ(simConnectErrorCount.load(), 3);
    const std::string text = log();
    for (const char* line : {"===> SimConnect request user ac position fails", "===> SimConnect request user ac title fails",
                             "===> SimConnect reques user ac model fails"})
        EXPECT_THAT(text, HasSubstr(line));

    // In the error state the position is not asked for; title and model still are.
    recorder.clearCalls();
    gf_requestUserPosition();
    gf_requestUserTitleAndModel();
    // The two are the title and the model; the position request is held back.
    EXPECT_EQ(recorder.callsOf<RequestDataOnSimObjectCall>().size(), 2u);
}

} // namespace
} // namespace apx::test
