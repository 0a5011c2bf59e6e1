// The scan driver and the folder walk: folder numbers, the files the walk reads, the order
// that makes every run equal to a run on one thread, and the ends of a scan.
#include "core/errors.h"
#include "core/task_limiter.h"
#include "liveries/code_fixes.h"
#include "liveries/livery_index.h"
#include "liveries/livery_scan.h"
#include "liveries/scan_reports.h"
#include "liveries/scanned_cache.h"
#include "liveries/scanned_liveries.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/liveries/scan_fixture.h"
#include "tests/liveries/thread_start_faults.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <regex>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

class ScanWalk : public ScanTest {
protected:
    void TearDown() override
    {
        g_exiting = false;
        scannedLiveries.clear();
        ScanTest::TearDown();
    }

    // A folder of the D: drive with one aircraft of n sections.
    std::string liveryFolder(const std::string& name, int sections)
    {
        std::vector<SectionDraft> drafts;
        for (int i = 0; i < sections; ++i)
            drafts.push_back({fmt::format("{} livery {}", name, i), "AAL"});
        writeAircraft(drive('d') / name / "AI_B738", "B738", drafts);
        return "D:\\" + name;
    }

    std::vector<int32_t> folderNumbers()
    {
        std::vector<int32_t> numbers;
        for (const auto& livery : scannedLiveries)
            numbers.push_back(livery.folderNumber);
        return numbers;
    }

    std::vector<std::string> titles()
    {
        std::vector<std::string> texts;
        for (const auto& livery : scannedLiveries)
            texts.push_back(livery.title);
        return texts;
    }
};

TEST_F(ScanWalk, FolderNumbersAndCountLines)
{
    const std::string b = liveryFolder("B", 1), c = liveryFolder("C", 2);
    fs::create_directories(drive('d') / "E");
    writeFile(drive('d') / "F.txt", "");
    LiveryScanCounters counters;
    for (const std::string folder : {"", "D:\\A", b.c_str(), c.c_str(), "D:\\E", "D:\\F.txt"})
        lf_scanLiveryFolder(counters, folder);
    EXPECT_EQ(counters.folderNumber, 3);
    EXPECT_EQ(counters.total, 3);
    EXPECT_THAT(folderNumbers(), ElementsAre(1, 2, 2));
    EXPECT_THAT(logLines(), ElementsAre("D:\\A does not exist, skipped!", "1 liverie found in D:\\B",
                                        "2 liveries found in D:\\C", "No liveries found in D:\\E",
                                        "D:\\F.txt is not a folder name, skipped!"));
}

TEST_F(ScanWalk, TheTenthAndEveryLaterFolderIsNumberTen)
{
    LiveryScanCounters counters;
    for (int i = 0; i < 12; ++i)
        lf_scanLiveryFolder(counters, liveryFolder(fmt::format("F{:02}", i), 1));
    EXPECT_THAT(folderNumbers(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10));
}

TEST_F(ScanWalk, WhichFilesAreReadAndWhereTheWalkDoesNotGo)
{
    const fs::path b = drive('d') / "B";
    for (const std::string name : {"x/aircraft.cfg", "y/SIM.CFG", "z/Aircraft.Cfg", "w/aircraft.cfg.bak", "w/aircraft.txt",
                                   "airports/x/aircraft.cfg", "deep/airport_gates/aircraft.cfg"}) {
        const fs::path file = b / name;
        writeAircraft(file.parent_path(), "B738", {{"B " + name, "AAL"}}, file.filename().string());
    }
    // Scanned folders named like that, or below such a folder: only the folders below them
    // count, so everything is walked but their own airport folders.
    for (const std::string root : {"airports", "airports_backup/SimObjects"}) {
        writeAircraft(drive('d') / root, "B738", {{root + " root", "AAL"}});
        writeAircraft(drive('d') / root / "sub", "B738", {{root + " sub", "AAL"}});
        writeAircraft(drive('d') / root / "sub/deeper", "B738", {{root + " deeper", "AAL"}});
        writeAircraft(drive('d') / root / "sub/my_airports/x", "B738", {{root + " airport", "AAL"}});
    }
    for (int32_t threads : {1, 4}) {
        taskLimiter.limit = threads;
        scannedLiveries.clear();
        gf_resetScanLists();
        LiveryScanCounters counters;
        for (const char* folder : {"D:\\B", "D:\\airports", "D:\\airports_backup\\SimObjects"})
            lf_scanLiveryFolder(counters, folder);
        EXPECT_THAT(titles(), ElementsAre("B x/aircraft.cfg", "B y/SIM.CFG", "B z/Aircraft.Cfg", "airports deeper",
                                          "airports root", "airports sub", "airports_backup/SimObjects deeper",
                                          "airports_backup/SimObjects root", "airports_backup/SimObjects sub"))
            << threads << " threads";
    }
}

TEST_F(ScanWalk, ModelSetFoldersGoToTheIvaoReaderByTheirExactName)
{
    for (const std::string set : {"IVAO_MTL", "ivao_mtl"}) {
        const fs::path folder = drive('d') / "I" / set / "IVAO_B738w";
        writeCfgFile(folder / "aircraft.cfg", {"[fltsim.0]", "title=B738 KLM " + set, "sim=AI", "model=", "texture=T0"});
        fs::create_directories(folder / "model"), fs::create_directories(folder / "texture.T0");
        writeFile(folder / "AI.air", "");
    }
    LiveryScanCounters counters;
    lf_scanLiveryFolder(counters, "D:\\I");
    EXPECT_THAT(describe(scannedLiveries), ElementsAre("KLM|B738|B738 KLM IVAO_MTL||1|pax"));
    EXPECT_THAT(asVector(invalidCfgFileLines.lines), Contains(HasSubstr("ivao_mtl/IVAO_B738w/aircraft.cfg")));
}

// Many files, one title in all of them, each with a code fix: the owner of the title and the
// order of every report are those of the walk's name order, on any number of threads.
TEST_F(ScanWalk, RepeatedTitleAndReportOrderDoNotDependOnTheThreads)
{
    modelFixes = {{"B737-800", "B738"}};
    std::vector<std::string> names{"aa", "AB", "ac"};
    for (int i = 0; i < 60; ++i)
        names.push_back(fmt::format("f{:02}", 59 - i));
    for (size_t i = 0; i < names.size(); ++i)
        writeAircraft(drive('d') / "T" / names[i], "B737-800",
                      {{"Shared", "AAL", "N" + names[i]}, {"Own " + names[i], "BAW,DLH,QQQ"}});
    const auto scanOn = [&](int32_t threads) {
        taskLimiter.limit = threads;
        std::vector<std::string> folders{"D:\\T"};
        EXPECT_TRUE(gf_scanLiveries(true, false, false, folders));
        EXPECT_EQ(taskLimiter.count.load(), 0);
        std::vector<std::string> files;
        for (const char* file : {"output/errors/Fixes.txt", "output/errors/IncompleFltsimSections.txt",
                                 "output/errors/InvalidAirlineCodes.txt"})
            files.push_back(readFile(file));
        files.push_back(std::regex_replace(readFile(gf_scannedLiveriesFile()), std::regex("value=\"[^\"]*\""), ""));
        return files;
    };
    const auto onOneThread = scanOn(1);
    EXPECT_THAT(onOneThread[3], HasSubstr("<liv airl=\"AAL\" type=\"B738\" title=\"Shared\" atcid=\"Naa\" />"));
    EXPECT_EQ(onOneThread[0].find(fmt::format("Fix: B737-800 found in {} changed into B738",
                                              (drive('d') / "T/aa/aircraft.cfg").string())),
              0u);
    // Case-blind name order, as Windows lists a folder.
    EXPECT_LT(onOneThread[0].find("/T/AB/"), onOneThread[0].find("/T/ac/"));
    EXPECT_LT(onOneThread[0].find("/T/f00/"), onOneThread[0].find("/T/f01/"));
    for (int32_t threads : {8, 3, 8})
        EXPECT_EQ(scanOn(threads), onOneThread) << threads << " threads";
}

TEST_F(ScanWalk, AFailingReaderCostsOnlyItsFile)
{
    for (const std::string name : {"a", "b", "c", "d"}) {
        const fs::path folder = drive('d') / "R" / name;
        writeAircraft(folder, "B738", {{"Title " + name, "AAL"}});
        if (name == "b" || name == "d") // a name longer than the file system allows: the reader throws
            writeCfgFile(folder / "aircraft.cfg", {"[fltsim.0]", "title=Title " + name, "sim=AI", "model=",
                                                   "texture=" + std::string(300, 'x'), "atc_parking_codes=AAL",
                                                   "[General]", "atc_model=B738"});
    }
    taskLimiter.limit = 1;
    LiveryScanCounters counters;
    lf_scanLiveryFolder(counters, "D:\\R");
    EXPECT_THAT(titles(), ElementsAre("Title a", "Title c"));
    EXPECT_EQ(taskLimiter.count.load(), 0);
    const auto log = logLines();
    EXPECT_THAT(log, Contains(HasSubstr("===> liveries search aborted, futs inner, ")));
    EXPECT_THAT(log, Contains(HasSubstr("===> liveries search aborted, futs outer, ")));
    EXPECT_THAT(log, Contains("2 liveries found in D:\\R"));
}

// A folder with a file at its top, one narrow level, failing readers at the start, in the
// middle and at the end, an entry whose type cannot be read, and readers that log what they
// meet. On any number of threads the liveries and the log are those of one thread, and the
// warnings of failed readers come as a walk with that many tasks pending gives them: a failed
// file's warning when the file limit places later is started ("inner"), the last limit files'
// after the walk ("outer").
class MixedTreeWalk : public ScanWalk {
protected:
    // The files in walk order: W itself, Narrow/Pack/a to e, then Wide/w00 to w39 after Wide/loop.
    const std::vector<int> failedFiles{0, 2, 10, 19, 28, 37, 45};
    static constexpr int fileCount = 46, filesBeforeLoop = 6;

    struct Walked {
        std::vector<std::string> titles;
        std::vector<std::string> log;            // without the failed readers' warnings
        std::vector<std::string> readerWarnings; // those, without inner or outer
        int outer = 0;
        int beforeLoop = -1; // reader warnings before the one of the loop
    };

    void SetUp() override
    {
        ScanWalk::SetUp();
        const fs::path top = drive('d') / "W";
        const auto aircraft = [](const fs::path& folder, bool failing) {
            const std::string title = "Title " + folder.filename().string();
            // A wild card in the registration: the reader logs it.
            writeAircraft(folder, "B738", {{title, "AAL", "N*" + folder.filename().string()}});
            if (failing) // a name longer than the file system allows: the reader throws
                writeCfgFile(folder / "aircraft.cfg", {"[fltsim.0]", "title=" + title, "sim=AI", "model=",
                                                       "texture=" + std::string(300, 'x'), "atc_parking_codes=AAL",
                                                       "[General]", "atc_model=B738"});
        };
        aircraft(top, true);
        for (const std::string name : {"a", "b", "c", "d", "e"})
            aircraft(top / "Narrow/Pack" / name, name == "b");
        for (int i = 0; i < 40; ++i)
            aircraft(top / "Wide" / fmt::format("w{:02}", i), i % 9 == 4 || i == 39);
        fs::create_directory_symlink("loop", top / "Wide/loop");
    }

    Walked walkOn(int32_t threads, const SpareWork& spare = {})
    {
        taskLimiter.limit = threads;
        scannedLiveries.clear();
        gf_resetScanLists();
        const size_t logged = logLines().size();
        LiveryScanCounters counters;
        lf_scanLiveryFolder(counters, "D:\\W", spare);
        EXPECT_EQ(taskLimiter.count.load(), 0);
        Walked walked;
        walked.titles = titles();
        const auto log = logLines();
        for (auto line = log.begin() + static_cast<std::ptrdiff_t>(logged); line != log.end(); ++line) {
            if (line->find("/W/Wide/loop aborted, cause: ") != std::string::npos)
                walked.beforeLoop = static_cast<int>(walked.readerWarnings.size());
            bool failedReader = false;
            for (const char* label : {"futs inner, ", "futs outer, "})
                if (const size_t at = line->find(label); at != std::string::npos) {
                    walked.readerWarnings.push_back(line->substr(at + 11));
                    walked.outer += label[5] == 'o';
                    failedReader = true;
                }
            if (!failedReader)
                walked.log.push_back(*line);
        }
        return walked;
    }
};

TEST_F(MixedTreeWalk, WarningsResultsAndLogComeInWalkOrderOnAnyThreads)
{
    const Walked onOneThread = walkOn(1);
    EXPECT_EQ(onOneThread.readerWarnings.size(), failedFiles.size());
    EXPECT_THAT(onOneThread.log, Contains(HasSubstr("Title w17 N*w17 wild cards no longer supported")));
    EXPECT_THAT(onOneThread.log, Contains(HasSubstr("exception in lf_searchLiveriesinFile ")));
    EXPECT_EQ(onOneThread.log.back(), "39 liveries found in D:\\W");
    for (int32_t threads : {1, 2, 3, 8, 50}) {
        const Walked walked = walkOn(threads);
        EXPECT_EQ(walked.titles, onOneThread.titles) << threads << " threads";
        EXPECT_EQ(walked.log, onOneThread.log) << threads << " threads";
        EXPECT_EQ(walked.readerWarnings, onOneThread.readerWarnings) << threads << " threads";
        const auto failedFrom = [&](int first) {
            return std::count_if(failedFiles.begin(), failedFiles.end(), [first](int file) { return file >= first; });
        };
        EXPECT_EQ(walked.outer, failedFrom(fileCount - threads)) << threads << " threads";
        EXPECT_EQ(walked.beforeLoop, static_cast<int>(failedFiles.size() - failedFrom(filesBeforeLoop - threads)))
            << threads << " threads";
    }
}

// A scan thread that cannot be started: a warning, and the walk goes on with the threads that
// did start, or on the walking thread alone, giving all that one thread gives.
TEST_F(MixedTreeWalk, AThreadThatCannotBeStartedCostsNothingOfTheWalk)
{
    const Walked onOneThread = walkOn(1);
    for (int started : {0, 1, 3}) {
        Walked walked;
        {
            const FailingThreadStarts failing(started);
            walked = walkOn(4);
        }
        ASSERT_FALSE(walked.log.empty());
        EXPECT_THAT(walked.log.front(),
                    AllOf(StartsWith("===> liveries search in "), HasSubstr("/W: thread cannot be started, cause: "),
                          EndsWith(fmt::format(", {} of 4 scan threads run", started))));
        walked.log.erase(walked.log.begin());
        EXPECT_EQ(walked.log, onOneThread.log) << started << " started";
        EXPECT_EQ(walked.titles, onOneThread.titles) << started << " started";
        EXPECT_EQ(walked.readerWarnings, onOneThread.readerWarnings) << started << " started";
    }
}

// An exit while the walking thread waits: what the log has of the walk is the start of the
// one-thread log, nothing of the files after the stop.
TEST_F(MixedTreeWalk, AnExitDropsTheLogOfTheRestOfTheWalk)
{
    std::vector<std::string> onOneThread = walkOn(1).log;
    onOneThread.pop_back(); // the count line
    for (int32_t threads : {2, 8}) {
        const auto exit = [] {
            g_exiting = true;
            return false;
        };
        std::vector<std::string> log = walkOn(threads, exit).log;
        g_exiting = false;
        log.pop_back();
        ASSERT_LE(log.size(), onOneThread.size()) << threads << " threads";
        EXPECT_TRUE(std::equal(log.begin(), log.end(), onOneThread.begin())) << threads << " threads";
    }
}

TEST_F(ScanWalk, InTotalLineOnlyForTwoOrMoreEntries)
{
    std::vector<std::string> one{liveryFolder("B", 1)};
    gf_scanLiveries(true, false, false, one);
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr(" in total"))));
    liveryIndexBuilt = false;
    std::vector<std::string> two{"", liveryFolder("C", 2)};
    gf_scanLiveries(true, false, false, two);
    EXPECT_THAT(logLines(), Contains("2 in total"));
}

TEST_F(ScanWalk, AnExitDuringTheScanLeavesNoReportsNoCacheAndNoIndex)
{
    std::vector<std::string> folders{liveryFolder("B", 1), liveryFolder("C", 1)};
    g_exiting = true;
    EXPECT_TRUE(gf_scanLiveries(true, false, false, folders));
    EXPECT_FALSE(fs::exists(gf_scannedLiveriesFile()));
    EXPECT_FALSE(liveryIndexBuilt.load());
    // Only the don't-use step ran; no folder was walked.
    EXPECT_THAT(logLines(), ElementsAre("===> downloading AIG-regcodes failed?", "===> reading AIG-regcodes failed?"));
}

TEST_F(ScanWalk, AutomaticScanWithNothingRegisteredFindsNoLiveries)
{
    liveryFolder("B", 1);
    mainWindow.liveryCount = 7;
    std::vector<std::string> folders;
    try {
        gf_scanLiveries(true, true, false, folders);
        FAIL() << "no error";
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(), "53: no liveries found");
    }
    EXPECT_THAT(folders, IsEmpty());
    EXPECT_EQ(mainWindow.liveryCount.load(), 0);
}

} // namespace
