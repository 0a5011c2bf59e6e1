/*
 * Pins down how an airport code is turned into the path of a parking file. A test lays out local
 * files in the working folder and archive files in a download folder reached by file URL, calls
 * the lookup and compares the text it returns, where an empty string means that no usable file was
 * named. Redirect files, local files and the stock archive are tried in that order. Further tests
 * cover the learned path, the nearest stand and the suitability for offline learning, and several
 * check that downloaded copies are gone afterwards.
 */
#include "airports/parking_file_location.h"
#include "tests/airports/airport_fixture.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

Airport named(const std::string& icao)
{
    Airport airport;
    airport.icao = icao;
    return airport;
}

class LocationTest : public AirportFixture {
protected:
    // Puts the same single stand S1 into the file each time, so that cases differ in their
    // parameters alone.
    void writeStockFile(const std::string& icao, const std::string& parameters)
    {
        writeStock(icao, parkingXml(parameters, "<parkpos id=\"S1\" latitude=\"1\" longitude=\"2\" />\n"));
    }
};

TEST_F(LocationTest, LocatesTheFirstOfRedirectsLocalFilesAndTheStockArchive)
{
    // The first row does not create its redirect target, yet expects it back: a redirect is taken
    // at its word and beats an XML file in the same folder. An empty redirect is passed over.
    // Trailing carriage returns and spaces are cut off, backslashes become slashes, and the ending
    // must be lower-case .xml, so EDDM.XML yields an empty string even though a stock file exists.
    const struct {
        std::vector<std::pair<std::string, std::string>> files;
        bool stock;
        std::string expected;
    } cases[] = {
        {{{"airports/my_thirdparty/EDDM.txt", "airports/my_ORBX/EDDM.xml\n"}, {"airports/my_thirdparty/EDDM.xml", "x"}},
         true, "airports/my_ORBX/EDDM.xml"},
        {{{"airports/my_thirdparty/EDDM.xml", "x"}, {"airports/my_ORBX/EDDM.xml", "x"}}, true,
         "airports/my_thirdparty/EDDM.xml"},
        {{{"airports/my_thirdparty/EDDM.txt", ""}, {"airports/my_thirdparty/EDDM.xml", "x"}}, false,
         "airports/my_thirdparty/EDDM.xml"},
        {{{"airports/my_ORBX/EDDM.txt", "archive/ORBX/EDDM.xml\r  \r\n"}}, true, "archive/ORBX/EDDM.xml"},
        {{{"airports/my_ORBX/EDDM.txt", "airports\\my_ORBX\\EDDM.XML\n"}}, true, ""},
        {{{"airports/my_ORBX/EDDM.txt", "airports\\my_ORBX\\EDDM2.xml\n"}}, true, "airports/my_ORBX/EDDM2.xml"},
        {{{"airports/my_ORBX/EDDM.xml", "x"}}, true, "airports/my_ORBX/EDDM.xml"},
        {{}, true, "archive/stock/EDDM.xml"},
        {{}, false, ""},
    };
    for (const auto& c : cases) {
        // Both places are emptied first, otherwise a file from an earlier row could win the search
        // in a later one.
        fs::remove_all("airports");
        fs::remove_all(server / "P3D" / "archive" / "stock");
        fs::create_directories(server / "P3D" / "archive" / "stock");
        for (const auto& [path, text] : c.files)
            writeLocal(path, text);
        if (c.stock)
            writeStockFile("EDDM", parameter("altitude", "1"));
        EXPECT_EQ(gf_locateParkingFile("EDDM"), c.expected) << c.expected;
        // Availability is the looser question: the row with EDDM.XML locates nothing, yet the
        // airport still counts as available.
        EXPECT_EQ(gf_parkingFileAvailable("EDDM"), !c.files.empty() || c.stock) << c.expected;
        EXPECT_FALSE(fs::exists("EDDM.xml"));
    }
}

TEST_F(LocationTest, RedirectsToAFolderAFileNameTooLongOrHoldingANulNameNoFile)
{
    using namespace std::string_literals;
    // A path component of 5000 characters is beyond what common file systems accept, so asking for
    // it can fail with an error other than not found. The lookup has to turn that into an empty
    // result as well.
    const std::string tooLong = "airports/my_ORBX/" + std::string(5000, 'x') + ".xml\n";
    fs::create_directories("airports/my_ORBX/EDDF.xml");
    // With a local file in both folders and a stock file in place, an empty result shows that a
    // bad redirect ends the search instead of falling through to them.
    writeLocal("airports/my_ORBX/EDDM.xml", "x");
    writeLocal("airports/my_thirdparty/EDDM.xml", "x");
    writeStockFile("EDDM", parameter("altitude", "1"));
    // The s suffix keeps the NUL inside the text. Cut at the NUL, the third target would read
    // airports/my_ORBX/EDDM.xml, which exists, so the lookup must judge the full length.
    for (const std::string& target : {"airports/my_ORBX/EDDF.xml\n"s, "airports/my_ORBX\\EDDF.xml\n"s,
                                      "airports/my_ORBX/EDDM.xml\0.xml\n"s, "archive/stock/EDDM.xml\0l\n"s, tooLong}) {
        writeLocal("airports/my_thirdparty/EDDM.txt", target);
        EXPECT_EQ(gf_locateParkingFile("EDDM"), "") << target;
    }
    EXPECT_THAT(logText(), HasSubstr("===> airports/my_thirdparty/EDDM.txt names no parking file"));
}

TEST_F(LocationTest, AFailedProbeLeavesNoFileBehind)
{
    EXPECT_FALSE(lf_probeStockFile("EGLL"));
    EXPECT_FALSE(fs::exists("EGLL.xml"));
    // The same code now succeeds, and the copy must vanish after success just as after failure.
    writeStockFile("EGLL", "");
    EXPECT_TRUE(lf_probeStockFile("EGLL"));
    EXPECT_FALSE(fs::exists("EGLL.xml"));
}

TEST_F(LocationTest, UnsafeAirportCodesNameNoFile)
{
    // Gives the code ../x something to hit: joined to airports/my_ORBX/ it would lead to this
    // file.
    writeLocal("airports/x.xml", "x");
    writeStockFile("EGLL", "");
    // The length 4 is passed explicitly, because a string built from the bare literal would end at
    // the NUL and hold just EG.
    for (const std::string& code : std::vector<std::string>{"", "..", "../x", "a/b", "EG\\LL", "C:x", "EG LL", "EG?L", std::string("EG\0L", 4)}) {
        EXPECT_EQ(gf_locateParkingFile(code), "") << code;
        EXPECT_FALSE(gf_parkingFileAvailable(code)) << code;
        EXPECT_FALSE(gf_suitableForOfflineLearning(code)) << code;
    }
    EXPECT_THAT(logText(), HasSubstr("airport code \"../x\" cannot name a parking file"));
    // File stems are judged more loosely than airport codes: the space in this one is accepted,
    // while EG LL is refused above. Length counts too, and 65 characters are too many.
    EXPECT_TRUE(gf_isSafeFileStem("Some Publisher"));
    EXPECT_FALSE(gf_isSafeFileStem("a/b"));
    EXPECT_FALSE(gf_isSafeFileStem(std::string(65, 'a')));
    EXPECT_TRUE(gf_isSafeAirportCode("EGLL"));
}

TEST_F(LocationTest, FetchesARemoteFileOrSaysWhy)
{
    writeStockFile("EGLL", "");
    // An empty return value means success and a text is the error. The path is relative to the P3D
    // folder below the download base.
    EXPECT_EQ(lf_readFileFromOnline("archive/stock/EGLL.xml", "fetched.xml"), "");
    EXPECT_THAT(readFile("fetched.xml"), HasSubstr("<parkpos id=\"S1\""));
    EXPECT_EQ(lf_readFileFromOnline("archive/stock/EDDF.xml", "fetched.xml"), "error downloading from online");
    EXPECT_THAT(logText(), HasSubstr("lf_readFileFromOnline, downloading \"file://" + server.string() +
                                     "/P3D/archive/stock/EDDF.xml\" failed"));
}

TEST_F(LocationTest, LearnedPaths)
{
    // A leading archive or airports/archive becomes airports/learned, and %20 is decoded to a
    // space. Files from my_thirdparty, also with a suffix such as 2024, gain a folder named after
    // the publisher, or unknown when the publisher is unfit as a folder name, as ../.. is. A path
    // outside these folders comes back unchanged.
    const struct {
        const char* path;
        const char* publisher;
        const char* learned;
    } cases[] = {
        {"archive/stock/EDDF.xml", "", "airports/learned/stock/EDDF.xml"},
        {"archive/ORBX/My%20Field.xml", "ORBX", "airports/learned/ORBX/My Field.xml"},
        {"airports/archive/thirdparty/EDDF.xml", "P", "airports/learned/thirdparty/EDDF.xml"},
        {"airports/my_thirdparty/LOWI.xml", "P", "airports/learned/thirdparty/P/LOWI.xml"},
        {"airports\\my_thirdparty\\LOWI.xml", "P", "airports/learned/thirdparty/P/LOWI.xml"},
        {"airports/my_thirdparty2024/LOWI.xml", "P", "airports/learned/thirdparty/P/LOWI.xml"},
        {"airports/my_thirdparty/LOWI.xml", "../..", "airports/learned/thirdparty/unknown/LOWI.xml"},
        {"airports/my_ORBX/EGLL.xml", "ORBX", "airports/learned/ORBX/EGLL.xml"},
        {"airports", "P", "airports/learned"},
        {"other/EGLL.xml", "P", "other/EGLL.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lf_learnedFilePath(c.path, c.publisher), c.learned) << c.path;
}

TEST_F(LocationTest, NearestStandOfAnAirportsFile)
{
    writeLocal("airports/my_thirdparty/AAAA.xml",
               parkingXml("", "<parkpos id=\"far\" latitude=\"10\" longitude=\"10\" />\n"
                              "<parkpos id=\"first\" latitude=\"50.01\" longitude=\"8\" />\n"
                              "<parkpos id=\"second\" latitude=\"49.99\" longitude=\"8\" />\n"));
    std::string id;
    // One degree of latitude is 60 nautical miles, so 0.01 degrees gives 0.6. The stands first and
    // second lie equally far north and south, and the one listed earlier is expected.
    EXPECT_NEAR(gf_readDestApfForClosestStand(named("AAAA"), {50.0, 8.0}, id), 0.6, 1e-6);
    EXPECT_EQ(id, "first");

    writeStock("BBBB", parkingXml("", "<parkpos id=\"S9\" latitude=\"50.0\" longitude=\"8.0\" />\n"));
    EXPECT_DOUBLE_EQ(gf_readDestApfForClosestStand(named("BBBB"), {50.0, 8.0}, id), 0.0);
    EXPECT_EQ(id, "S9");

    // From 50 degrees south even the closest stand is 60 degrees of latitude away. The result is
    // then 100.0 and id keeps its old value, so a caller must check the distance before using id.
    // A missing file and broken XML give the same distance.
    id = "kept";
    EXPECT_EQ(gf_readDestApfForClosestStand(named("AAAA"), {-50.0, 8.0}, id), 100.0);
    EXPECT_EQ(id, "kept");
    EXPECT_EQ(gf_readDestApfForClosestStand(named("CCCC"), {50.0, 8.0}, id), 100.0);
    writeStock("DDDD", "<broken");
    EXPECT_EQ(gf_readDestApfForClosestStand(named("DDDD"), {50.0, 8.0}, id), 100.0);
    EXPECT_FALSE(fs::exists("airport.xml"));
}

TEST_F(LocationTest, SuitabilityForOfflineLearning)
{
    // An airport suits when Qf_real or Qf_soft is zero or more and WEEK is above 5: WEEK 6 passes,
    // while 5 or no WEEK at all fails.
    const struct {
        std::string parameters;
        bool suitable;
    } cases[] = {
        {parameter("Qf_real", "-1") + parameter("Qf_soft", "12") + parameter("WEEK", "8"), true},
        {parameter("Qf_real", "0") + parameter("WEEK", "6"), true},
        {parameter("Qf_real", "-1") + parameter("Qf_soft", "12") + parameter("WEEK", "5"), false},
        {parameter("Qf_real", "-1") + parameter("Qf_soft", "12"), false},
        {parameter("Qf_real", "-1") + parameter("Qf_soft", "-1") + parameter("WEEK", "8"), false},
    };
    for (const auto& c : cases) {
        writeStockFile("LOWI", c.parameters);
        EXPECT_EQ(gf_suitableForOfflineLearning("LOWI"), c.suitable) << c.parameters;
        EXPECT_FALSE(fs::exists("LOWI.xml"));
    }
    // A file that was read and found unsuitable leaves no message; the one below comes from EDDF,
    // which has no file.
    EXPECT_THAT(logText(), Not(HasSubstr("Not suitable")));
    EXPECT_FALSE(gf_suitableForOfflineLearning("EDDF"));
    EXPECT_FALSE(fs::exists("EDDF.xml"));
    EXPECT_THAT(logText(), HasSubstr("EDDF Not suitable for offline learning"));
}

} // namespace
