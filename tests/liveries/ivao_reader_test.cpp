/*
 * Checks how the IVAO reader turns an aircraft.cfg into livery records. The fixture lays out one
 * model folder, the tests write a configuration file into it or leave it out, and the records that
 * come back are compared as one-line texts. Whatever the reader turns down has to appear in one of
 * the report lists or in the log, so each test looks at both sides: what was returned and what was
 * reported.
 */
#include "liveries/ivao_reader.h"

#include "liveries/scan_reports.h"
#include "tests/liveries/liveries_fixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class IvaoReader : public LiveriesTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it resets the program state, sets the known codes and opens
        // the log that the tests read.
        LiveriesTest::SetUp();
        folder = dir / "AI/IVAO_MTL/IVAO_B738w";
        // Only B738.air and the textures AAL and KLM exist, so sections naming B739 or another
        // texture must fail. The aircraft.cfg itself is not made here; UnreadableFileIsWarned
        // depends on that.
        makeEntries(folder, {"model/", "texture.AAL/", "texture.KLM/", "B738.air"});
        cfgPath = folder / "aircraft.cfg";
    }

    std::string where(int section, const std::string& text) const
    {
        return fmt::format("{} [fltsim.{}] {}", folder.string(), section, text);
    }

    fs::path folder;
    fs::path cfgPath;
};

// Puts the header before the keys and a blank line after them: section(2, {"sim=B738"}) gives
// "[fltsim.2]", "sim=B738" and "".
std::vector<std::string> section(int number, std::vector<std::string> keys)
{
    keys.insert(keys.begin(), "[fltsim." + std::to_string(number) + "]");
    keys.emplace_back("");
    return keys;
}

} // namespace

TEST_F(IvaoReader, ModelCodeComesFromTheFolderName)
{
    struct Case {
        const char* path;
        const char* code;
    };
    // Four characters after "IVAO_" make the code, whatever follows: T154B2 and T154M both give
    // T154, GLID_KA8 gives GLID. The case of the parent folder and of the file name does not
    // matter.
    const Case cases[] = {
        {"AI/IVAO_MTL/IVAO_B738w/aircraft.cfg", "B738"}, {"AI/IVAO_MTL/IVAO_B744F/aircraft.cfg", "B744"},
        {"AI/IVAO_MTL/IVAO_T154B2/Aircraft.CFG", "T154"}, {"AI/IVAO_MTL/IVAO_T154M/aircraft.cfg", "T154"},
        {"AI/ivao_mtl/IVAO_GLID_KA8/aircraft.cfg", "GLID"}, {"AI/IVAO_MTL/IVAO_A320/aircraft.cfg", "A320"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lf_ivaoModelCode(dir / c.path), c.code) << c.path;
    EXPECT_THAT(asVector(invalidModelCodeLines.lines), IsEmpty());

    // Files that are not IVAO_MTL\IVAO_<code>\aircraft.cfg are not even opened.
    const fs::path simCfg = folder / "sim.cfg";
    // This file is written with a usable section, so an empty result can only come from its path.
    // The sim.cfg is not written at all: opening it would log the missing character set, and the
    // log is expected to stay empty.
    const fs::path outside = dir / "ivao_x-csl/B738/aircraft.cfg";
    writeCfgFile(outside, {"[fltsim.0]", "title=B738 AAL x"});
    EXPECT_THAT(lf_searchIvaoLiveriesinFile(1, simCfg), IsEmpty());
    EXPECT_THAT(lf_searchIvaoLiveriesinFile(1, outside), IsEmpty());
    // The report shows sixteen blanks in the place of a code when the path gives none.
    const std::string blanks(16, ' ');
    EXPECT_THAT(asVector(invalidModelCodeLines.lines),
                ElementsAre(blanks + " in " + simCfg.string(), blanks + " in " + outside.string()));
    EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(IvaoReader, AirlineComesFromTheTitleAndSectionsGiveOneRecordEach)
{
    std::vector<std::string> lines = {"[General]", "atc_model=X"};
    // Sections 0, 1, 4 and 6 give records; the others each fail for one reason. Section 2 has
    // another type in its title than the folder, 3 has its codes in lower case, 5 repeats the
    // title of 0, 7 names a missing air file and 8 a texture in brackets. Section 8 also has its
    // title last, so keys must be accepted in any order.
    const std::vector<std::vector<std::string>> sections = {
        section(0, {"title=B738 AAL American Airlines", "sim=B738", "texture=AAL", "atc_parking_codes=XXX",
                    "atc_id=N1;x"}),
        section(1, {"title=B738KLM", "sim=B738", "texture=KLM", "atc_id=ABCDEFGHIJKLM"}),
        section(2, {"title=A320 AAL", "sim=B738", "texture=AAL"}),
        section(3, {"title=b738 aal", "sim=B738", "texture=AAL"}),
        section(4, {"title=B738 ZZZ Generic", "sim=B738", "texture=AAL", "atc_id=N5"}),
        section(5, {"title=B738 AAL American Airlines", "sim=B738", "texture=AAL"}),
        section(6, {"title=B738 DLH Cargo", "sim=B738", "texture=KLM", "atc_parking_types=cargo", "atc_id=N6,,N7"}),
        section(7, {"title=B738 BAW", "sim=B739", "texture=BAW"}),
        section(8, {"sim=B738", "texture=[old]", "title=B738 EZY"}),
    };
    for (const auto& s : sections)
        lines.insert(lines.end(), s.begin(), s.end());
    writeCfgFile(cfgPath, lines, CfgEncoding::utf16Le);

    const auto liveries = lf_searchIvaoLiveriesinFile(5, cfgPath);
    // A record can survive without its registration code: the 13 characters of section 1 and the
    // list with a gap in section 6 are dropped and logged, and the ZZZ livery of section 4 comes
    // out without its N5. The 5 is the folder number handed to the call.
    EXPECT_THAT(describe(liveries), ElementsAre("AAL|B738|B738 AAL American Airlines|N1;x|5|pax", "KLM|B738|B738KLM||5|pax",
                                                "ZZZ|B738|B738 ZZZ Generic||5|pax", "DLH|B738|B738 DLH Cargo||5|cargo"));
    EXPECT_THAT(asVector(incompleteSectionLines.lines),
                ElementsAre(where(2, "misses airlinecode in title"),
                            where(5, "title already exists: B738 AAL American Airlines"),
                            (folder / "B739.air").string() + " [fltsim.7] does not exist",
                            (folder / "texture.").string() + " [fltsim.8] does not exist"));
    // The rejected code is padded to twelve characters, here "aal" and nine blanks.
    EXPECT_THAT(asVector(invalidAirlineCodeLines.lines),
                ElementsAre("aal" + std::string(9, ' ') + " in " + cfgPath.string() + " [fltsim.3]"));
    const auto log = logLines();
    EXPECT_THAT(log, Contains("regcode: 13, has more than 12 chars in title: B738KLM"));
    EXPECT_THAT(log, Contains(" empty regcode in: N6,,N7"));
}

TEST_F(IvaoReader, UnreadableFileIsWarned)
{
    EXPECT_THAT(lf_searchIvaoLiveriesinFile(1, cfgPath), IsEmpty());
    EXPECT_THAT(logLines(), Contains("===> no character set found for " + cfgPath.string()));
}
