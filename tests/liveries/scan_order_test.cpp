// The steps after the walk: the correction by registration, the priority drop, and the sort
// with the removal of equal neighbours.
#include "core/dbase.h"
#include "liveries/livery_order.h"
#include "liveries/livery_scan.h"
#include "liveries/scan_reports.h"
#include "liveries/scanned_liveries.h"
#include "tests/liveries/liveries_fixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Takes the fields in the order in which they are compared, with the folder near the end, unlike
// the constructor of LiveryData, which has the folder first. Tests can thus leave out
// registration, folder 1 and passenger.
LiveryData livery(std::string airline, std::string type, std::string title, std::string regcode = "", int32_t folder = 1,
                  bool cargo = false)
{
    return LiveryData(folder, std::move(airline), std::move(type), cargo, std::move(title), std::move(regcode), false);
}

class ScanOrder : public LiveriesTest {
protected:
    // The values are airline, type, operator and cargo. N901XJ alone has an operator that differs
    // from its airline, and PH-CKA alone is cargo, so each rule of the correction has its own
    // registration.
    void SetUp() override
    {
        LiveriesTest::SetUp();
        dbase.dbRegistrations = {{"D-AIAB", {"DLH", "A320", "", false}},
                                 {"N901XJ", {"DAL", "CRJ9", "EDV", false}},
                                 {"PH-CKA", {"KLM", "B744", "", true}},
                                 {"N100AA", {"AAL", "B738", "", false}}};
        scannedLiveries.clear();
    }
    // Both containers are global and would otherwise carry over into other tests.
    void TearDown() override
    {
        scannedLiveries.clear();
        dbase.dbRegistrations.clear();
        LiveriesTest::TearDown();
    }
};

TEST_F(ScanOrder, CorrectionByRegistration)
{
    // after is the record as describe() prints it, lines the report lines in the order in which
    // the correction adds them, one for each field changed.
    struct Case {
        LiveryData before;
        std::string after;
        std::vector<std::string> lines;
    };
    // The report pads the title to 80 characters: these 10 are followed by 70 blanks and then the
    // separating blank.
    const std::string title = "Some title";
    const Case cases[] = {
        // No registration, or one the database does not know: nothing changes.
        {livery("BAW", "A320", title), "BAW|A320|Some title||1|pax", {}},
        {livery("BAW", "A320", title, "G-XXXX"), "BAW|A320|Some title|G-XXXX|1|pax", {}},
        // Known only in another spelling (a dash inserted).
        {livery("BAW", "A320", title, "DAIAB"), "DLH|A320|Some title|DAIAB|1|pax",
         {fmt::format("{:80} DAIAB airl BAW => DLH", title)}},
        // The operator wins over the airline code, even when the airline code would match.
        {livery("DAL", "CRJ9", title, "N901XJ"), "EDV|CRJ9|Some title|N901XJ|1|pax",
         {fmt::format("{:80} N901XJ airl DAL => EDV", title)}},
        // All three, in the order cargo, airline, model.
        {livery("BAW", "B748", title, "PH-CKA"), "KLM|B744|Some title|PH-CKA|1|cargo",
         {fmt::format("{:80} PH-CKA cargo false => true", title), fmt::format("{:80} PH-CKA airl BAW => KLM", title),
          fmt::format("{:80} PH-CKA model B748 => B744", title)}},
    };
    for (const auto& c : cases) {
        // The correction appends to this global list, so without clearing it each case would also
        // see the lines of the cases before.
        dbaseCorrectionLines.clear();
        LiveryData record = c.before;
        lf_correctLiveryFromDbase(record);
        EXPECT_EQ(describe(record), c.after);
        EXPECT_EQ(dbaseCorrectionLines, c.lines) << c.after;
    }
}

// A lower folder number is better, judged for each pair of airline and type. For AAL B738 the best
// is 1, so both records of folder 1 stay and those of 2 and 3 go. AAL A321 keeps folder 2 and BAW
// B738 folder 3, as nothing better exists for those pairs.
TEST_F(ScanOrder, PriorityDropKeepsTheBestFolderOfEachAirlineAndType)
{
    // The folder 2 record stands before those of folder 1 and must still go, so the best folder
    // can't be judged from the records passed so far.
    scannedLiveries = {livery("AAL", "B738", "AAL 738 two", "", 2), livery("AAL", "B738", "AAL 738 one", "", 1),
                       livery("AAL", "B738", "AAL 738 one more", "", 1), livery("AAL", "A321", "AAL 321 two", "", 2),
                       livery("AAL", "B738", "AAL 738 three", "", 3), livery("BAW", "B738", "BAW 738 three", "", 3)};
    EXPECT_EQ(gf_dropLiveriesOnPriority(), 2);
    EXPECT_THAT(describe(scannedLiveries),
                ElementsAre("AAL|B738|AAL 738 one||1|pax", "AAL|B738|AAL 738 one more||1|pax", "AAL|A321|AAL 321 two||2|pax",
                            "BAW|B738|BAW 738 three||3|pax"));
    // Dropped records are reported in list order, and the count agrees with the returned number.
    EXPECT_THAT(asVector(priorityDropLines.lines), ElementsAre("AAL B738 \"AAL 738 two\"", "AAL B738 \"AAL 738 three\""));
    EXPECT_EQ(priorityDropLines.count, 2);
}

// Seven records become six. The two "A" records with G-B differ in folder alone, which does not
// make them different, so the first, from folder 1, stays. The two "C" records differ in cargo and
// both stay, in the order they had.
TEST_F(ScanOrder, SortKeepsTheFirstOfEqualRecordsAndBothCargoFlags)
{
    scannedLiveries = {livery("BAW", "B744", "Z", "G-B"),          livery("BAW", "B744", "A", "G-B"),
                       livery("BAW", "B744", "M"),                 livery("BAW", "B744", "C", "", 2, true),
                       livery("BAW", "B744", "C", "", 1, false),   livery("BAW", "B744", "A", "G-B", 3),
                       livery("AAL", "B744", "Q")};
    lf_sortScannedLiveries();
    // Registration is compared before title: C and M have none and come before A and Z with G-B.
    EXPECT_THAT(describe(scannedLiveries),
                ElementsAre("AAL|B744|Q||1|pax", "BAW|B744|C||2|cargo", "BAW|B744|C||1|pax", "BAW|B744|M||1|pax",
                            "BAW|B744|A|G-B|1|pax", "BAW|B744|Z|G-B|1|pax"));
}

TEST_F(ScanOrder, DuplicatesGoAlsoWhenTheListTurnsOutOfOrderLate)
{
    // In order as it stands, and in order until a late record that sorts before its neighbour.
    const std::vector<std::vector<LiveryData>> lists = {
        {livery("AAL", "A320", "X", "", 1), livery("AAL", "A320", "X", "", 2), livery("BAW", "A320", "Y", "", 1),
         livery("BAW", "A320", "Y", "", 2), livery("CCA", "A320", "Z", "", 1)},
        {livery("AAL", "A320", "X", "", 1), livery("AAL", "A320", "X", "", 2), livery("BAW", "A320", "Y", "", 1),
         livery("AAL", "A320", "X", "", 3), livery("CCA", "A320", "Z", "", 1), livery("BAW", "A320", "Y", "", 2)},
    };
    // Both lists must end the same. In the second, the X of folder 3 and the Y of folder 2 become
    // neighbours of their equals only through sorting, so removing duplicates in the original
    // order alone would leave them in. The record of folder 1 stays each time, as it came first.
    for (const auto& list : lists) {
        scannedLiveries.assign(list.begin(), list.end());
        lf_sortScannedLiveries();
        EXPECT_THAT(describe(scannedLiveries), ElementsAre("AAL|A320|X||1|pax", "BAW|A320|Y||1|pax", "CCA|A320|Z||1|pax"));
    }
}

// In the second list BAW with DAIAB is corrected to DLH and then equals the record after it, so
// one of the two goes. In the last, P becomes KLM B744 and has to move behind BAW, while the CCA
// record becomes DLH and merges with its neighbour: four records end as BAW, DLH, KLM.
TEST_F(ScanOrder, TheScanOrdersAsItsStepsOneAfterAnother)
{
    // In order; duplicates that only the correction makes; a correction that puts the list out
    // of order, early and late.
    const std::vector<std::vector<LiveryData>> lists = {
        {livery("AAL", "A320", "X"), livery("AAL", "A320", "X"), livery("BAW", "A320", "Y", "G-B")},
        {livery("BAW", "A320", "D", "DAIAB"), livery("DLH", "A320", "D", "DAIAB"), livery("DLH", "A320", "E")},
        {livery("BAW", "B748", "P", "PH-CKA"), livery("BAW", "B748", "Q"), livery("BAW", "B748", "Q")},
        {livery("AAL", "A320", "X"), livery("AAL", "A320", "X"), livery("BAW", "B738", "Z", "N100AA"),
         livery("CCA", "A320", "Z"), livery("CCA", "A320", "Z")},
        {livery("BAW", "B748", "P", "PH-CKA"), livery("BAW", "B748", "Q"), livery("CCA", "A320", "D", "DAIAB"),
         livery("DLH", "A320", "D", "DAIAB")},
    };
    // The separate steps give the expected result, and the combined function then has to match it
    // from the same input.
    for (const auto& list : lists) {
        scannedLiveries.assign(list.begin(), list.end());
        dbaseCorrectionLines.clear();
        lf_correctScannedLiveries();
        lf_sortScannedLiveries();
        const auto expected = describe(scannedLiveries);
        // A copy, because the list is cleared for the second run.
        const auto lines = dbaseCorrectionLines;

        // The first run changed the records in place, so the second starts again from the
        // untouched list.
        scannedLiveries.assign(list.begin(), list.end());
        dbaseCorrectionLines.clear();
        const LiveryRecords records = lf_orderScannedLiveries(false);
        EXPECT_EQ(describe(scannedLiveries), expected);
        // The report lines must match in order too, hence corrections have to be reported in the
        // order of the unsorted list.
        EXPECT_EQ(dbaseCorrectionLines, lines);
        // The returned records have to equal those made from the finished list, so a caller can
        // use either.
        EXPECT_EQ(records, gf_scannedLiveryRecords());
    }
}

} // namespace
