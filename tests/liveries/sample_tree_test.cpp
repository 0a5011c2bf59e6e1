// The sample simulator tree read file by file with the sample reference database and
// the sample fixes.xml: the liveries and the report lines that each file gives.
#include "liveries/aircraft_cfg_reader.h"
#include "liveries/code_fixes.h"
#include "liveries/dont_use_titles.h"
#include "liveries/ivao_reader.h"
#include "liveries/scan_reports.h"
#include "platform/system/foreign_path.h"
#include "tests/liveries/liveries_fixture.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <pugixml.hpp>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Built on the source folder, so the sample tree is read in place, whatever the working directory
// is.
const fs::path sampleSim = fs::path(APX_SOURCE_DIR) / "sample/sim";
// The expected report lines below are put together from these same paths, as the reports name
// files and folders in full.
const fs::path pack = sampleSim / "Addons/Apronix AI Traffic/SimObjects/Airplanes";
const fs::path ivaoSet = sampleSim / "Addons/IVAO Model Set/SimObjects/Airplanes/IVAO_MTL";
const fs::path simAiTraffic = sampleSim / "Prepar3D v5/SimObjects/AI Traffic";

// The codes of one kind in the readable sample reference database.
std::vector<std::string> sampleDbaseCodes(const char* section, const char* item, const char* attribute)
{
    pugi::xml_document document;
    // A failed load is recorded as a test failure but does not end the function, which then
    // returns an empty list.
    EXPECT_TRUE(document.load_file((fs::path(APX_SOURCE_DIR) / "sample/dbase/dbase.xml").c_str()));
    std::vector<std::string> codes;
    for (const auto& node : document.child(section).children(item)) {
        std::string list = node.attribute(attribute).as_string();
        for (size_t start = 0; start < list.size();) {
            // Limited to the size of the text, because npos + 1 would wrap to 0 and start the loop
            // again without end. For "A319,A320" the ends are 4 and 9; the next start, 10, lies
            // past the end and stops it.
            const size_t end = std::min(list.find(',', start), list.size());
            codes.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    return codes;
}

class SampleTree : public LiveriesTest {
protected:
    void SetUp() override
    {
        LiveriesTest::SetUp();
        // Known codes come from the sample database and not from a list in the test, so the
        // results below change with that file.
        useKnownCodes(sampleDbaseCodes("aircrafts", "aircraft", "types"),
                      sampleDbaseCodes("ICAO_airlines", "ICAO", "codes"));
        fs::create_directories("input");
        // gf_readFixes takes the file from input/ below the working directory, so the copy has to
        // come first.
        fs::copy_file(fs::path(APX_SOURCE_DIR) / "sample/work/input/fixes.xml", "input/fixes.xml");
        gf_readFixes();
        // Set directly, as no AIG data is read here. It keeps one livery of AI_A320 out of the
        // results.
        dontUseTitles = {"Apronix A320 easyJet Old Colours"};
    }

    std::vector<std::string> readPack(const std::string& file) { return describe(lf_searchLiveriesinFile(1, pack / file)); }
};

} // namespace

TEST_F(SampleTree, EveryFileGivesItsLiveries)
{
    // The fields are airline, type, title, in-line code (empty if there is none), the number
    // passed to the reader, and pax or cargo.
    EXPECT_THAT(readPack("AI_A319/aircraft.cfg"),
                ElementsAre("BAW|A319|Apronix A319 British Airways|G-EUPA|1|pax", "DLH|A319|Apronix A319 Lufthansa|D-AILA|1|pax",
                            "EZY|A319|Apronix A319 easyJet|G-EZAA|1|pax"));
    // The barred easyJet title is missing from this list.
    EXPECT_THAT(readPack("AI_A320/Aircraft.CFG"),
                ElementsAre("AFR|A320|Apronix A320 Air France|F-GKXA|1|pax", "DLH|A320|Apronix A320 Lufthansa||1|pax",
                            "ZZZ|A320|Apronix A320 Generic White||1|pax"));
    // The type is written A321-200 in the file; the sample fixes turn it into A321 before it is
    // judged, which the fix report below shows.
    EXPECT_THAT(readPack("AI_A321/aircraft.cfg"),
                ElementsAre("AAL|A321|Apronix A321 American|N101NN|1|pax", "DAL|A321|Apronix A321 Delta||1|pax",
                            "DLH|A321|Apronix A321 Lufthansa||1|pax", "DLH|A321|Apronix A321 Lufthansa K\xc3\xb6ln|D-AISQ|1|pax"));
    // Section 2 has the unknown airline QQQ and gives no livery, just a report line.
    EXPECT_THAT(readPack("AI_A388/aircraft.cfg"),
                ElementsAre("AFR|A388|Apronix A388 Air France|F-HPJA|1|pax", "BAW|A388|Apronix A388 British Airways||1|pax"));
    EXPECT_THAT(readPack("AI_AT76/aircraft.cfg"),
                ElementsAre("AFR|AT76|Apronix AT76 Air France Hop|F-HOPA|1|pax", "ZZZ|AT76|Apronix AT76 Generic||1|pax"));
    EXPECT_THAT(readPack("AI_B738/aircraft.cfg"),
                ElementsAre("AAL|B738|Apronix B738 American||1|pax", "KLM|B738|Apronix B738 KLM|PH-BXA|1|pax",
                            "PVT|B738|Apronix B738 Private Jet|N738PJ|1|pax", "RYR|B738|Apronix B738 Ryanair|EI-DCL|1|pax",
                            "UAL|B738|Apronix B738 United|N77510|1|pax"));
    // One title under two airlines gives two liveries; the title alone does not make an entry
    // unique. This file is also a sim.cfg, the other name for an aircraft configuration.
    EXPECT_THAT(readPack("AI_B739/sim.cfg"),
                ElementsAre("DAL|B739|Apronix B739 Delta||1|pax", "DLH|B739|Apronix B739 Star Alliance||1|pax",
                            "UAL|B739|Apronix B739 Star Alliance||1|pax", "UAL|B739|Apronix B739 United|N38451|1|pax"));
    EXPECT_THAT(readPack("AI_B744/aircraft.cfg"),
                ElementsAre("BAW|B744|Apronix B744 British Airways|G-CIVA|1|pax",
                            "DLH|B744|Apronix B744 Lufthansa Cargo||1|cargo", "KLM|B744|Apronix B744 KLM Cargo|PH-CKA|1|cargo"));
    EXPECT_THAT(readPack("AI_B77W/aircraft.cfg"),
                ElementsAre("AAL|B77W|Apronix B77W American||1|pax", "AFR|B77W|Apronix B77W Air France|F-GSQA|1|pax",
                            "BAW|B77W|Apronix B77W British Airways||1|pax", "UAL|B77W|Apronix B77W United||1|pax"));
    // A gap in the section numbers discards the whole file, including the sections before the gap.
    EXPECT_THAT(readPack("AI_Broken/aircraft.cfg"), IsEmpty());
    EXPECT_THAT(readPack("AI_CRJ9/aircraft.cfg"),
                ElementsAre("DAL|CRJ9|Apronix CRJ9 Delta Connection|N901XJ|1|pax",
                            "DLH|CRJ9|Apronix CRJ9 Lufthansa CityLine||1|pax"));
    EXPECT_THAT(readPack("AI_DH8D/aircraft.cfg"), ElementsAre("ZZZ|DH8D|Apronix DH8D Generic||1|pax"));
    EXPECT_THAT(readPack("AI_EC35/aircraft.cfg"), ElementsAre("PVT|EC35|Apronix EC35 Private||1|pax"));
    EXPECT_THAT(readPack("AI_E190/aircraft.cfg"),
                ElementsAre("BAW|E190|Apronix E190 British Airways||1|pax", "KLM|E190|Apronix E190 KLM Cityhopper|PH-EZA|1|pax"));
    // A file with no fltsim section gives nothing either, but it goes into a report of its own.
    EXPECT_THAT(readPack("AI_Static/aircraft.cfg"), IsEmpty());
    // The IVAO set has its own reader; the 2 passed here comes back in the fifth field.
    EXPECT_THAT(describe(lf_searchIvaoLiveriesinFile(2, ivaoSet / "IVAO_B738w/aircraft.cfg")),
                ElementsAre("KLM|B738|B738 KLM Royal Dutch Airlines IVAO|PH-BXB|2|pax", "RYR|B738|B738 RYR Ryanair IVAO||2|pax"));
    // The airline GAF of this file has become PVT through the fixes. The in-line code 1601 shows
    // that a code need not look like a civil registration.
    EXPECT_THAT(describe(lf_searchLiveriesinFile(3, simAiTraffic / "AI_B350/Sim.cfg")),
                ElementsAre("PVT|B350|Apronix B350 Government|1601|3|pax", "PVT|B350|Apronix B350 Private|N350AP|3|pax"));
    EXPECT_THAT(describe(lf_searchLiveriesinFile(3, simAiTraffic / "AI_C172/aircraft.cfg")),
                ElementsAre("PVT|C172|Apronix C172 Private N172AP|N172AP|3|pax", "ZZZ|C172|Apronix C172 Generic||3|pax"));

    // The report lists collect over all the reads above, so their lines follow the order of those
    // reads, and another read put in between would change them. The code is filled with blanks to
    // 12 columns, here 3 letters and 9 blanks.
    EXPECT_THAT(asVector(invalidAirlineCodeLines.lines),
                ElementsAre("QQQ" + std::string(9, ' ') + " in " + (pack / "AI_A388/aircraft.cfg").string() + " [fltsim.2]"));
    // Stays empty because the one type that is not known as written, A321-200, was replaced first.
    EXPECT_THAT(asVector(invalidModelCodeLines.lines), IsEmpty());
    EXPECT_THAT(asVector(codeFixLines.lines),
                ElementsAre("Fix: A321-200 found in " + (pack / "AI_A321/aircraft.cfg").string() + " changed into A321",
                            "Fix: NJE found in " + (pack / "AI_B738/aircraft.cfg").string() + " changed into PVT",
                            "Fix: GAF found in " + (simAiTraffic / "AI_B350/Sim.cfg").string() + " changed into PVT"));
    EXPECT_THAT(asVector(invalidCfgFileLines.lines),
                ElementsAre((pack / "AI_Broken/aircraft.cfg").string() + " contains non-consecutive [fltsim.x] numbers at .x=2"));
    // A missing texture or model folder is named itself, while a missing title is reported with
    // the aircraft's folder. The number in brackets is the section.
    EXPECT_THAT(asVector(incompleteSectionLines.lines),
                ElementsAre((pack / "AI_B738/texture.DAL").string() + " [fltsim.4] does not exist",
                            (pack / "AI_B738").string() + " [fltsim.5] misses title",
                            (pack / "AI_DH8D/model.Q400").string() + " [fltsim.1] does not exist"));
    EXPECT_THAT(asVector(noFltsimSectionLines.lines), ElementsAre((pack / "AI_Static/aircraft.cfg").string()));
}

TEST_F(SampleTree, PathTextOfWindowsInAnotherCaseFindsTheFile)
{
    fs::create_directories("drives");
    // The link x takes the part of drive X:, whose letter is a capital in the path text below.
    fs::create_directory_symlink(sampleSim, "drives/x");
    setenv("APX_DRIVES", (dir / "drives").c_str(), 1);
    // Two steps: foreignPath turns drive letter and backslashes into a path below APX_DRIVES, and
    // findWithoutCase then looks for the names as they are really written on disk.
    const fs::path path = sys::findWithoutCase(
        sys::foreignPath("X:\\Addons\\Apronix AI Traffic\\simobjects\\AIRPLANES\\ai_a320\\AIRCRAFT.cfg"));
    // The link stays in the result; only the case of the names is put right.
    EXPECT_EQ(path, dir / "drives/x/Addons/Apronix AI Traffic/SimObjects/Airplanes/AI_A320/Aircraft.CFG");
    EXPECT_THAT(describe(lf_searchLiveriesinFile(1, path)),
                ElementsAre("AFR|A320|Apronix A320 Air France|F-GKXA|1|pax", "DLH|A320|Apronix A320 Lufthansa||1|pax",
                            "ZZZ|A320|Apronix A320 Generic White||1|pax"));
    // The texture and model folders are found through the link as well, or their sections would be
    // listed here.
    EXPECT_THAT(asVector(incompleteSectionLines.lines), IsEmpty());
}

TEST_F(SampleTree, SampleFixesAreRead)
{
    EXPECT_EQ(modelFixes.size(), 3u);
    EXPECT_THAT(pvtFixCodes, ElementsAre("NJE", "VJT"));
    EXPECT_THAT(govFixCodes, ElementsAre("GAF", "RRR"));
    // SetUp has already read the fixes, and this must be the one line in the log, so any further
    // message while reading would fail the test.
    EXPECT_THAT(logLines(), ElementsAre("\"input/fixes.xml\" read"));
}
