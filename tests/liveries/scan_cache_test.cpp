// LiveriesScanned.xml written and read back, its errors, and the old file kept by a scan
// that fails.
#include "core/errors.h"
#include "core/xml_helpers.h"
#include "liveries/livery_scan.h"
#include "liveries/scanned_cache.h"
#include "liveries/scanned_liveries.h"
#include "shell/main_window.h"
#include "tests/liveries/scan_fixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <pugixml.hpp>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class ScanCache : public ScanTest {
protected:
    // scannedLiveries is global, so records left here would reach the next test.
    void TearDown() override
    {
        scannedLiveries.clear();
        ScanTest::TearDown();
    }

    // Gives the message of the error as text. A load that succeeds returns "no error", which
    // matches no expected message, so a missing exception fails the comparison instead of passing
    // unseen.
    std::string loadError(const std::string& xml)
    {
        writeFile(gf_scannedLiveriesFile(), xml);
        try {
            gf_loadScannedLiveries();
        } catch (const UserErrorException& e) {
            return e.what();
        }
        return "no error";
    }
};

// The folder number is not written to the file, so the folders 3, 1 and 2 all come back as 0. The
// records are given in livery order already, because loading sorts them.
TEST_F(ScanCache, RoundTripKeepsRecordsAndOrderWithFolderZero)
{
    scannedLiveries = {LiveryData(3, "AAL", "B738", false, "AAL title", "N901AN", false),
                       LiveryData(1, "KLM", "B744", true, "KLM \"cargo\" & co", "", false),
                       LiveryData(2, "ZZZ", "A320", false, "Generic", "", false)};
    gf_saveScannedLiveries();
    const std::string xml = readFile(gf_scannedLiveriesFile());
    EXPECT_THAT(xml, HasSubstr("<liv airl=\"AAL\" type=\"B738\" title=\"AAL title\" atcid=\"N901AN\" />"));
    // The cargo attribute is written for freighters alone, whereas atcid is written even when
    // empty. Quotes and ampersands in a title are escaped.
    EXPECT_THAT(xml, HasSubstr("<liv airl=\"KLM\" type=\"B744\" cargo=\"true\" title=\"KLM &quot;cargo&quot; &amp; co\" atcid=\"\" />"));
    EXPECT_THAT(xml, HasSubstr("<info name=\"author\""));
    EXPECT_LT(xml.find("<meta>"), xml.find("<liveries>"));

    gf_loadScannedLiveries();
    EXPECT_THAT(describe(scannedLiveries), ElementsAre("AAL|B738|AAL title|N901AN|0|pax", "KLM|B744|KLM \"cargo\" & co||0|cargo",
                                                       "ZZZ|A320|Generic||0|pax"));
    EXPECT_THAT(logLines().back(), "No scan done, 3 liveries read from output/LiveriesScanned.xml");
}

// The file of a catalogue that is saved in several pieces holds every record in list order and
// is pugixml's save of the whole document, whatever the number of threads.
TEST_F(ScanCache, ALargeCatalogueIsSavedAsTheWholeDocument)
{
    // Airlines run from A00 to A49 with 100 records each, every third record is cargo and the even
    // ones have no registration: n = 101 gives A01, passenger, N101. The titles mix quotes, markup
    // characters, a tab, a control character, UTF-8 and a line end, so that escaping is tested in
    // every piece.
    for (int n = 0; n < 5000; ++n)
        scannedLiveries.emplace_back(1, fmt::format("A{:02}", n / 100), "B738", n % 3 == 0,
                                     fmt::format("T{} \"q\" & <x> '\t'\x01 K\xc3\xb6ln\r\n", n),
                                     n % 2 ? fmt::format("N{}", n) : "", false);
    // One thread gives the plain case; 3 and 8 divide the same list differently and must produce
    // the same document.
    for (const int32_t threads : {1, 3, 8}) {
        gf_saveScannedLiveries(threads);
        const std::string file = readFile(gf_scannedLiveriesFile());
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(file.c_str()));
        // Parsing the file and saving it again has to give the same bytes, so a seam between
        // pieces, such as a lost line end or indent, would show here.
        EXPECT_EQ(gf_xmlText(document), file) << threads << " threads";
        auto livery = scannedLiveries.begin();
        for (const pugi::xml_node& liv : document.child("liveries").children("liv")) {
            // Stops the test before the iterator is read past the end if the file has too many
            // records; the check after the loop catches too few.
            ASSERT_NE(livery, scannedLiveries.end());
            EXPECT_EQ(liv.attribute("title").value(), livery->title);
            EXPECT_EQ(liv.attribute("atcid").value(), livery->regcode);
            EXPECT_EQ(liv.attribute("cargo").as_bool(), livery->cargo);
            ++livery;
        }
        EXPECT_EQ(livery, scannedLiveries.end()) << threads << " threads";
    }
    EXPECT_EQ(logLines().back(), "5000 liveries in output/LiveriesScanned.xml");
}

TEST_F(ScanCache, ReadingTakesLivElementsOfTheFirstListInLiveryOrder)
{
    // The cargo values follow pugixml's as_bool, which looks at the first character: 1, t, T, y
    // and Y are true, anything else or no attribute is false. The other element and the second
    // list must be ignored.
    writeFile(gf_scannedLiveriesFile(), R"(<?xml version="1.0"?>
<liveries>
	<liv airl="BAW" type="A320" cargo="yes" title="b1" />
	<other airl="XXX" />
	<liv airl="AAL" type="A320" cargo="1" title="a1" atcid="N1" />
	<liv airl="AAL" type="A320" cargo="T" title="a2" />
	<liv airl="AAL" type="A320" cargo="false" title="a3" />
	<liv airl="AAL" type="A320" cargo="0" title="a4" />
	<liv />
</liveries>
<liveries><liv airl="DLH" type="A320" title="second list" /></liveries>
)");
    gf_loadScannedLiveries();
    // The order is airline, type, registration, title. So a2, a3 and a4, without a registration,
    // precede a1 with N1, and the liv without attributes becomes an empty record at the front.
    EXPECT_THAT(describe(scannedLiveries),
                ElementsAre("||||0|pax", "AAL|A320|a2||0|cargo", "AAL|A320|a3||0|pax", "AAL|A320|a4||0|pax",
                            "AAL|A320|a1|N1|0|cargo", "BAW|A320|b1||0|cargo"));
}

TEST_F(ScanCache, ErrorsOfAMissingBrokenOrEmptyFile)
{
    // XML that breaks off is reported under number 51, as a file that was not found. Well-formed
    // XML without the section gives 52, and a section without a liv element gives 533, since lv
    // does not count.
    EXPECT_EQ(loadError("<liveries><liv"), "51: File output/LiveriesScanned.xml not found");
    EXPECT_EQ(loadError("<meta /><catalogue />"), "52: output/LiveriesScanned.xml does not contain a <liveries> section");
    EXPECT_EQ(loadError("<liveries><lv title=\"x\" /></liveries>"), "533: output/LiveriesScanned.xml does not contain liveries");
    fs::remove(gf_scannedLiveriesFile());
    EXPECT_EQ(loadError(""), "51: File output/LiveriesScanned.xml not found");
}

TEST_F(ScanCache, AScanThatFindsNothingKeepsTheOldCatalogue)
{
    const std::string old = "<liveries><liv airl=\"AAL\" type=\"B738\" title=\"old\" atcid=\"\" /></liveries>\n";
    writeFile(gf_scannedLiveriesFile(), old);
    fs::create_directories(dir / "empty");
    // The folder exists but is empty, so the scan fails for want of liveries and not for want of a
    // folder.
    std::vector<std::string> folders{(dir / "empty").string()};
    try {
        gf_scanLiveries(true, false, false, folders);
        FAIL() << "no error";
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(), "53: no liveries found");
    }
    EXPECT_EQ(mainWindow.liveryCount.load(), 0);
    // The comparison is of the whole text: the error has to come before the catalogue is opened
    // for writing, or the user would lose the previous list.
    EXPECT_EQ(readFile(gf_scannedLiveriesFile()), old);
}

} // namespace
