/*
 * Feeds the lines of one [fltsim.n] section to lf_procesFltSimSection and checks the livery
 * records that come back, together with the report lists it fills. The fixture lays out a small
 * aircraft folder, because the model, texture and sim keys are tested against entries on disk.
 * Reports, scanned titles and fix codes are shared state that outlives a call, so loops over cases
 * clear what they depend on before each read.
 */
#include "liveries/fltsim_section.h"

#include "liveries/code_fixes.h"
#include "liveries/dont_use_titles.h"
#include "liveries/scan_reports.h"
#include "tests/liveries/liveries_fixture.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class FltsimSection : public LiveriesTest {
protected:
    void SetUp() override
    {
        LiveriesTest::SetUp();
        folder = dir / "AI_B738";
        // The sections refer to these names: model=800 leads to model.800, texture=AAL to
        // texture.AAL and sim=B738 to B738.air.
        makeEntries(folder, {"model/", "model.800/", "texture.AAL/", "B738.air"});
        cfgPath = folder / "aircraft.cfg";
    }

    std::list<LiveryData> read(std::vector<std::string> lines, int32_t folderNumber = 2)
    {
        return lf_procesFltSimSection(folderNumber, lines, "B738", cfgPath, folder);
    }

    // A section that passes every rule, with the lines given added at its end.
    std::list<LiveryData> readComplete(const std::vector<std::string>& extra, const std::string& codes = "AAL")
    {
        // The extra lines come after these six, so a key repeated there is the second of its kind,
        // and a comment passed as the last extra line ends the section.
        std::vector<std::string> lines = {"[fltsim.0]", "title=AI B738 Test", "sim=B738", "model=",
                                          "texture=AAL", "atc_parking_codes=" + codes};
        lines.insert(lines.end(), extra.begin(), extra.end());
        return read(lines);
    }

    // Start of the usual report line. The message for a doubled atc_id has commas around the
    // section name and is written out in its case.
    std::string where(const std::string& text) const { return folder.string() + " [fltsim.0] " + text; }

    fs::path folder;
    fs::path cfgPath;
};

} // namespace

TEST_F(FltsimSection, CompleteSectionGivesOneRecordPerAirlineCodeInCodeOrder)
{
    // BAW is listed twice but gives one record, and AAL comes first although it is listed later.
    // Blanks around the title and the text after the semicolon in atc_id are dropped, and cargo is
    // recognised in lower case next to GATE.
    const auto liveries = read({"[fltsim.0]", "Title = AI B738 Test ", "sim=B738", "model=800", "texture=AAL",
                                "atc_id=N12345;old", "atc_parking_types=GATE, cargo", "atc_parking_codes=BAW, AAL,BAW",
                                "ui_variation=x", "", "// end"},
                               3);
    EXPECT_THAT(describe(liveries), ElementsAre("AAL|B738|AI B738 Test|N12345|3|cargo", "BAW|B738|AI B738 Test|N12345|3|cargo"));
    EXPECT_THAT(asVector(incompleteSectionLines.lines), IsEmpty());
    EXPECT_THAT(asVector(invalidAirlineCodeLines.lines), IsEmpty());
}

TEST_F(FltsimSection, KeyLinesTwiceRefuseTheSection)
{
    struct Case {
        std::vector<std::string> extra;
        std::string line; // empty: the section is read
    };
    const std::string twoCodes = where("has more than one atc_parking_codes key");
    // Keys are recognised inside other text: //atc_parking_codes counts when another line follows
    // it, and xatc_id counts as a second atc_id. N1,N2 leaves no registration, so the N3 after it
    // is the first one held.
    const Case cases[] = {
        {{"title=AI B738 Test"}, where("has more than one title key")},
        {{"//atc_parking_codes=XYZ", "sim=x"}, twoCodes},
        {{"//atc_parking_codes=XYZ"}, ""}, // a trailing comment is not part of the section
        {{"atc_parking_types=GATE", "atc_parking_types=CARGO"}, where("has more than one atc_parking_types key")},
        {{"atc_id=N1", "xatc_id=N2"}, folder.string() + ", [fltsim.0], has more than one atc_id key"},
        {{"atc_id=N1,N2", "atc_id=N3"}, ""}, // an emptied registration is not held
    };
    for (const auto& c : cases) {
        incompleteSectionLines.lines.clear();
        // The cases share one title, which would be refused as already existing if the earlier
        // read still held it.
        scannedTitles.clear();
        const auto liveries = readComplete(c.extra);
        if (c.line.empty()) {
            EXPECT_EQ(liveries.size(), 1u) << c.extra.front();
            EXPECT_THAT(asVector(incompleteSectionLines.lines), IsEmpty()) << c.extra.front();
        } else {
            EXPECT_THAT(liveries, IsEmpty()) << c.extra.front();
            EXPECT_THAT(asVector(incompleteSectionLines.lines), ElementsAre(c.line));
        }
    }
}

TEST_F(FltsimSection, RegistrationIsOneCleanCodeOrNone)
{
    struct Case {
        std::vector<std::string> atcIds;
        std::string regcode;
        std::string logLine; // empty: nothing logged
    };
    // Twelve characters are the limit: ABCDEFGHIJKL is kept and the same text with M added is
    // refused. N1,N2 gives no registration and no message, while an empty part between commas is
    // logged. After N1,,N2 has been dropped, a later atc_id can still supply N3.
    const Case cases[] = {
        {{"atc_id=N12345;old"}, "N12345", ""},
        {{"atc_id = N1 "}, "N1", ""},
        {{"atc_id=N1,N2"}, "", ""},
        {{"atc_id=N1, ,N2"}, "", "empty regcode in AI B738 Test N1, ,N2"},
        {{"atc_id=ABCDEFGHIJKLM"}, "", "regcode: ABCDEFGHIJKLM, has more than 12 chars or contains UTF16 chars in \"AI B738 Test\"?"},
        {{"atc_id=ABCDEFGHIJKL"}, "ABCDEFGHIJKL", ""},
        {{"atc_id=N12*"}, "", "===> AI B738 Test N12* wild cards no longer supported, atc_id skipped "},
        {{"atc_id=;x"}, "", "invalid atc_id= ==> in: AI B738 Test"},
        {{"atc_id=N1,,N2", "atc_id=N3"}, "N3", "empty regcode in AI B738 Test N1,,N2"},
    };
    for (const auto& c : cases) {
        scannedTitles.clear();
        // The log keeps growing over the cases, so only the lines past this count belong to the
        // current one.
        const size_t logged = logLines().size();
        const auto liveries = readComplete(c.atcIds);
        ASSERT_EQ(liveries.size(), 1u) << c.atcIds.front();
        EXPECT_EQ(liveries.front().regcode, c.regcode) << c.atcIds.front();
        const auto lines = logLines();
        const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end());
        if (c.logLine.empty())
            EXPECT_THAT(added, IsEmpty()) << c.atcIds.front();
        else
            EXPECT_THAT(added, ElementsAre(c.logLine));
    }
    // A bad registration costs only the registration; the section is still read and not reported
    // as incomplete.
    EXPECT_THAT(asVector(incompleteSectionLines.lines), IsEmpty());
}

TEST_F(FltsimSection, AirlineCodeRules)
{
    pvtFixCodes = {"NJE", "FLJ"};
    govFixCodes = {"GAF"};
    const std::string path = cfgPath.string();
    struct Case {
        std::string codes;
        std::vector<std::string> liveries; // airline|regcode
        std::vector<std::string> invalid;
        std::vector<std::string> fixes;
    };
    // A fourth letter X or C is cut off, so AALX gives AAL, but AALA is invalid, as is lower-case
    // aal. Invalid codes are padded to twelve characters: AALA gets eight blanks and an empty code
    // twelve. ZZZ gives a record without the registration and sorts behind the others, wherever it
    // is listed.
    const Case cases[] = {
        {"AAL,,BAW", {"AAL|N1", "BAW|N1"}, {std::string(12, ' ') + " in " + path + " [fltsim.0]"}, {}},
        {"AALX,DLHC", {"AAL|N1", "DLH|N1"}, {}, {}},
        {"AALA,aal", {}, {"AALA" + std::string(8, ' ') + " in " + path + " [fltsim.0]", "aal" + std::string(9, ' ') + " in " + path + " [fltsim.0]"}, {}},
        {"NJE", {"PVT|N1"}, {}, {"Fix: NJE found in " + path + " changed into PVT"}},
        {"GAF,FLJ", {"PVT|N1", "PVT|N1"}, {},
         {"Fix: FLJ found in " + path + " changed into PVT", "Fix: GAF found in " + path + " changed into PVT"}},
        {"ZZZ,AAL", {"AAL|N1", "ZZZ|"}, {}, {}},
        {"AAL,ZZZ,BAW", {"AAL|N1", "BAW|N1", "ZZZ|"}, {}, {}},
    };
    for (const auto& c : cases) {
        resetLiveryState();
        // Set after the reset, so that each case begins with these codes whatever the reset
        // leaves.
        pvtFixCodes = {"NJE", "FLJ"};
        govFixCodes = {"GAF"};
        std::vector<std::string> found;
        for (const auto& livery : readComplete({"atc_id=N1"}, c.codes))
            found.push_back(livery.airline + "|" + livery.regcode);
        EXPECT_EQ(found, c.liveries) << c.codes;
        EXPECT_EQ(asVector(invalidAirlineCodeLines.lines), c.invalid) << c.codes;
        EXPECT_EQ(asVector(codeFixLines.lines), c.fixes) << c.codes;
    }
}

TEST_F(FltsimSection, NamedFoldersAndFlightModelMustExist)
{
    struct Case {
        std::vector<std::string> keys;
        std::string missing; // empty: the section is read
    };
    // Only the first name that fails is reported: model=800 with texture KLM and sim B739 names
    // texture.KLM, though B739.air is missing too. A section without a model key is accepted,
    // while an absent texture or sim key shows up as an incomplete name.
    const Case cases[] = {
        {{"model=", "texture=AAL", "sim=B738"}, ""},
        {{"texture=aal", "sim=b738"}, ""}, // names are found whatever their case
        {{"model=900", "texture=AAL", "sim=B738"}, "model.900"},
        {{"model=800", "texture=KLM", "sim=B739"}, "texture.KLM"}, // the texture folder is tested first
        {{"texture=AAL", "sim=B739"}, "B739.air"},
        {{"texture=AAL"}, ".air"},
        {{"sim=B738"}, "texture."},
    };
    for (const auto& c : cases) {
        resetLiveryState();
        std::vector<std::string> lines = {"[fltsim.0]", "title=AI B738 Test", "atc_parking_codes=AAL"};
        lines.insert(lines.end(), c.keys.begin(), c.keys.end());
        const auto liveries = read(lines);
        if (c.missing.empty()) {
            EXPECT_EQ(liveries.size(), 1u) << c.keys.front();
            EXPECT_THAT(asVector(incompleteSectionLines.lines), IsEmpty());
        } else {
            EXPECT_THAT(liveries, IsEmpty());
            EXPECT_THAT(asVector(incompleteSectionLines.lines),
                        ElementsAre((folder / c.missing).string() + " [fltsim.0] does not exist"));
        }
    }
}

TEST_F(FltsimSection, SectionsWithoutTitleOrCodesAndDontUseTitles)
{
    EXPECT_THAT(read({"[fltsim.0]", "sim=B738", "texture=AAL", "atc_parking_codes=AAL"}), IsEmpty());
    dontUseTitles = {"AI B738 Barred"};
    EXPECT_THAT(read({"[fltsim.0]", "title=AI B738 Barred", "sim=B738", "texture=AAL", "atc_parking_codes=AAL"}),
                IsEmpty());
    EXPECT_THAT(read({"[fltsim.0]", "title=AI B738 No Codes", "sim=B738", "texture=AAL", "atc_parking_codes= "}),
                IsEmpty());
    // Three sections were refused but only two are reported: a barred title is dropped without a
    // line.
    EXPECT_THAT(asVector(incompleteSectionLines.lines),
                ElementsAre(where("misses title"), where("empty atc_parking_codes=")));
    EXPECT_THAT(asVector(invalidAirlineCodeLines.lines), IsEmpty());
}

TEST_F(FltsimSection, TitleBelongsToTheFirstSectionThatClaimsIt)
{
    EXPECT_EQ(readComplete({}).size(), 1u);
    EXPECT_THAT(readComplete({}, "AAL,BAW,XXX"), IsEmpty());
    const std::string taken = where("title \"AI B738 Test\" already exists");
    // One refused section gives two lines, in step with its codes AAL and BAW; the third code,
    // XXX, accounts for the single invalid entry.
    EXPECT_THAT(asVector(incompleteSectionLines.lines), ElementsAre(taken, taken));
    EXPECT_EQ(invalidAirlineCodeLines.lines.size(), 1u);
}
