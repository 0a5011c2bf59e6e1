// Weather datagrams: which QNH each publishes and what is logged.
#include "shell/main_window.h"
#include "tests/support/text_search.h"
#include "tests/traffic/feed_fixture.h"
#include "traffic/throttled_log.h"
#include "traffic/weather_reader.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace apx;
using apx::test::FeedTest;
using apx::test::occurrences;

namespace {
class Weather : public FeedTest {};
} // namespace

TEST_F(Weather, DatagramsAndTheQnhTheyPublish)
{
    // An empty published means the datagram changes nothing, and an empty logged means it must add
    // nothing to the log.
    struct Case {
        const char* datagram;
        std::optional<int32_t> published;
        const char* logged;
    };
    // Values such as 2992 are hundredths of an inch of mercury: 29.92 × 33.8639 gives 1013, 31.89
    // gives 1080, and 27.44 gives 929, which is refused. A value of the wrong kind publishes the
    // standard 1013, while null, [] and {} publish nothing. 4294968309 is 2^32 + 1013, so cutting
    // it to 32 bits before the range check would let it pass as 1013.
    const std::vector<Case> cases = {
        {R"({"QNH": 1005})", 1005, ""},
        {R"({"QNH": 2992})", 1013, ""},
        {R"({"QNH": 3189})", 1080, ""},
        {R"({"QNH": 2744})", std::nullopt, R"(? Strange QNH 929 found in {"QNH": 2744})"},
        {R"({"QNH": 929})", std::nullopt, "? Strange QNH 929 found in"},
        {R"({"QNH": 1020.6})", 1021, ""},
        {R"({"QNH": 1020.5})", 1021, ""},
        {R"({"QNH": "1005hPa"})", 1005, ""},
        {R"({"QNH": " 1008"})", 1008, ""},
        {R"({"QNH": "abc"})", 1013, "===> QNH string invalid arg: stoi"},
        {R"({"QNH": "99999999999"})", 1013, "===> QNH string out of range: stoi"},
        {R"({"QNH": true})", 1013, R"(no QNH {"QNH": true})"},
        {R"({"QNH": [1013]})", 1013, "no QNH"},
        {R"({"QNH": {"hPa": 1013}})", 1013, "no QNH"},
        {R"({"QNH": null})", std::nullopt, "no QNH"},
        {R"({"QNH": []})", std::nullopt, R"(no QNH {"QNH": []})"},
        {R"({"QNH": {}})", std::nullopt, R"(no QNH {"QNH": {}})"},
        {"{}", std::nullopt, "no QNH {}"},
        {"[]", std::nullopt, "Exception [json.exception.type_error.304] cannot use at() with array, in []"},
        {"null", std::nullopt, "Exception [json.exception.type_error.304] cannot use at() with null, in null"},
        {R"({"qnh": 1000})", std::nullopt, "no QNH"},
        {R"({"QNH": 4294968309})", std::nullopt, "? Strange QNH 4294968309 found in"},
        {R"({"QNH": -4294967296})", std::nullopt, "? Strange QNH -4294967296 found in"},
        {R"({"QNH": 1e20})", std::nullopt, "? Strange QNH 1e+20 found in"},
        {R"({"QNH": 1005} x)", std::nullopt, "Exception [json.exception.parse_error"},
        {"[1005]", std::nullopt, "Exception [json.exception.type_error"},
        {"1005", std::nullopt, ", in 1005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datagram);
        // A new reader for each case, because a reader publishes a repeated value such as 1005
        // only once.
        WeatherReader reader;
        // No case publishes 1000, so finding 1000 afterwards proves that nothing was written.
        currentQnh = 1000;
        mainWindow.qnh = 1000;
        const std::size_t logged = log().size();
        reader.handleDatagram(c.datagram);
        EXPECT_EQ(currentQnh, c.published.value_or(1000));
        EXPECT_EQ(mainWindow.qnh, c.published.value_or(1000));
        // A new reader holds 0 here, and a refused datagram must leave it so.
        EXPECT_EQ(reader.lastQnh, c.published.value_or(0));
        const std::string added = log().substr(logged);
        // Expected text is searched for as a part, since the line may hold more; without expected
        // text the log must not have grown.
        if (*c.logged)
            EXPECT_NE(added.find(c.logged), std::string::npos) << added;
        else
            EXPECT_EQ(added, "");
    }
}

TEST_F(Weather, RepeatedValuePublishesOnceExceptStandard)
{
    WeatherReader reader;
    // Sets the indicator to 2 and reports whether the reader put it to 1, which shows a
    // publication even when the QNH itself stays the same.
    const auto publishes = [&](const char* datagram) {
        mainWindow.weatherIndicator = 2;
        reader.handleDatagram(datagram);
        return mainWindow.weatherIndicator == 1;
    };
    EXPECT_TRUE(publishes(R"({"QNH": 1005})"));
    EXPECT_FALSE(publishes(R"({"QNH": 1005})"));
    EXPECT_TRUE(publishes(R"({"QNH": 1013})"));
    EXPECT_TRUE(publishes(R"({"QNH": 1013})"));
    // 1005 counts as new again because 1013 came in between; only the last value is compared.
    EXPECT_TRUE(publishes(R"({"QNH": 1005})"));
}

TEST_F(Weather, AFloodOfBadDatagramsLogsEachKindOnceASecondWithTheCountLeftOut)
{
    WeatherReader reader;
    // The junk texts all differ and still share one limit. The loop has to finish within one
    // interval, or a second line of a kind would break the counts of 1.
    for (int i = 0; i < 1000; ++i) {
        reader.handleDatagram("junk " + std::to_string(i));
        reader.handleDatagram(R"({"QNH": null})");
        reader.handleDatagram(R"({"QNH": "abc"})");
    }
    reader.handleDatagram(R"({"QNH": 1005})");
    EXPECT_EQ(currentQnh, 1005) << "the reader goes on";
    std::string text = log();
    EXPECT_EQ(occurrences(text, "Exception "), 1u);
    EXPECT_NE(text.find("in junk 0\r\n"), std::string::npos) << "in full";
    EXPECT_EQ(occurrences(text, "no QNH"), 1u);
    EXPECT_EQ(occurrences(text, "QNH string invalid arg"), 1u);

    // After a full interval the next line of a kind may be written again. It carries the number
    // held back: 1000 junk datagrams less the one logged gives 999.
    std::this_thread::sleep_for(ThrottledLog::interval);
    reader.handleDatagram("junk last");
    text = log();
    EXPECT_NE(text.find("in junk last (999 more not logged)\r\n"), std::string::npos) << text;
    EXPECT_EQ(occurrences(text, "Exception "), 2u);
    // The held-back "no QNH" lines stay unwritten, since no new datagram of that kind has arrived.
    EXPECT_EQ(occurrences(text, "no QNH"), 1u);
}
