/*
 * Collects what a livery scan finds wrong or notable, decides which liveries get a title that
 * occurs more than once, and writes the report files. Scan tasks may work at the same time, so the
 * title set locks itself, and a task with an active ScanTaskNotes scope has its title claims noted
 * and settled later by apply. The scan empties the lists, deletes old reports, fills the lists,
 * writes them out and empties them again. Writing and emptying reach into the lists directly and
 * therefore belong after the tasks have ended.
 */
#include "liveries/scan_reports.h"

#include "core/data_folders.h"
#include "core/log.h"
#include "core/text_files.h"
#include "liveries/dont_use_titles.h"

#include <filesystem>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

GuardedLines<std::list<std::string>> invalidAirlineCodeLines;
GuardedLines<std::list<std::string>> invalidModelCodeLines;
// A vector, written in order of arrival; the error lists of list type are sorted before they are
// written.
GuardedLines<std::vector<std::string>> codeFixLines;
GuardedLines<std::list<std::string>> invalidCfgFileLines;
GuardedLines<std::list<std::string>> incompleteSectionLines;
GuardedLines<std::list<std::string>> noFltsimSectionLines;
// Has no lock: lf_correctLiveryFromDbase fills it after the walk, when the scan tasks have ended.
std::vector<std::string> dbaseCorrectionLines;
CountedLines priorityDropLines;
TitleSet scannedTitles;

// Test and entry happen under one lock, so of two tasks bringing the same title exactly one gets
// true.
bool TitleSet::insert(const std::string& title)
{
    std::lock_guard lock(mutex_);
    return titles_.insert(title).second;
}

// The answer may be outdated once the lock is released, so a title has to be claimed with insert,
// not with this test followed by insert.
bool TitleSet::contains(const std::string& title)
{
    std::lock_guard lock(mutex_);
    return titles_.count(title) > 0;
}

void TitleSet::clear()
{
    std::lock_guard lock(mutex_);
    titles_.clear();
}

namespace {
// One pointer per thread: a scope opened on one task thread leaves the claims of other threads
// alone. Null means that claims are settled at once.
thread_local ScanTaskNotes* currentNotes = nullptr;
}

// Remembers the notes active before it, so scopes can nest; each has to end on the thread that
// opened it, the inner one first.
ScanTaskNotes::Scope::Scope(ScanTaskNotes& notes) : previous_(currentNotes) { currentNotes = &notes; }
ScanTaskNotes::Scope::~Scope() { currentNotes = previous_; }

ScanTaskNotes* ScanTaskNotes::current() { return currentNotes; }

void ScanTaskNotes::addClaim(std::list<LiveryData> liveries, std::string refusal, size_t refusals)
{
    // The null function marks the step as a claim, which is how apply tells it from a noted report
    // line. The refusal text travels in the step's line.
    steps_.push_back({nullptr, nullptr, std::move(refusal), std::move(liveries), refusals});
}

// Replays the steps in the order noted. No scope may be active on the calling thread:
// gf_claimTitle would then note the claim again instead of settling it, and with these same notes
// would add to steps_ during the loop. Between tasks, the order of the apply calls decides who
// gets a title, not which task finished first.
void ScanTaskNotes::apply(std::list<LiveryData>& found)
{
    std::list<LiveryData> won;
    for (auto& step : steps_) {
        if (step.addTo)
            step.addTo(step.list, step.line);
        else
            won.splice(won.end(), gf_claimTitle(std::move(step.liveries), std::move(step.line), step.refusals));
    }
    // The steps have given up their texts and records, so they must not be replayed.
    steps_.clear();
    // The file's sections in order: the sort of their runs is the merge the reader makes.
    won.sort();
    // merge expects both lists sorted, so found has to be in order already; it takes over the
    // records and leaves won empty.
    found.merge(won);
}

// The first record's title is claimed for the whole list. With notes active the result is empty
// because the claim is still open, so a caller must not take an empty list for a refusal.
std::list<LiveryData> gf_claimTitle(std::list<LiveryData> liveries, std::string refusal, size_t refusals)
{
    if (liveries.empty())
        return liveries;
    if (ScanTaskNotes* notes = ScanTaskNotes::current()) {
        notes->addClaim(std::move(liveries), std::move(refusal), refusals);
        return {};
    }
    if (scannedTitles.insert(liveries.front().title))
        return liveries;
    // With refusals at 3, the same line is added three times, and the report counts it as three
    // incomplete sections.
    for (size_t i = 0; i < refusals; ++i)
        incompleteSectionLines.add(refusal);
    return {};
}

void gf_addCodeFixLine(std::string line) { codeFixLines.add(std::move(line)); }
void gf_addInvalidCfgFileLine(std::string line) { invalidCfgFileLines.add(std::move(line)); }
void gf_addIncompleteSectionLine(std::string line) { incompleteSectionLines.add(std::move(line)); }

namespace {

// Built on use: the folder names are globals of another file.
fs::path errorsPath() { return outputFolder / errorsFolder; }
fs::path infoPath() { return outputFolder / infoFolder; }

fs::path invalidAirlineCodesFile() { return errorsPath() / "InvalidAirlineCodes.txt"; }
fs::path invalidAircraftCodesFile() { return errorsPath() / "InvalidAircraftCodes.txt"; }
fs::path fixesFile() { return errorsPath() / "Fixes.txt"; }
fs::path invalidCfgFilesFile() { return errorsPath() / "InvalidAircraftCfgFiles.txt"; }
fs::path incompleteSectionsFile() { return errorsPath() / "IncompleFltsimSections.txt"; }
fs::path inlineRegcodesFile() { return errorsPath() / "InlineRegcodes.txt"; }
fs::path noFltsimSectionFile() { return infoPath() / "AircraftCfgWithNoFltsimSection.txt"; }
fs::path dbaseCorrectionsFile() { return infoPath() / "AirlineModelConversions.txt"; }
fs::path priorityDropsFile() { return infoPath() / "LiveriesSkippedOnPriority.txt"; }

// create_directory makes one level only, so the output folder has to exist; if it does not, the
// exception ends the reports in gf_writeScanReports.
void createErrorsFolder()
{
    if (!fs::exists(errorsPath()))
        fs::create_directory(errorsPath());
}

const char* plural(size_t count) { return count == 1 ? "" : "s"; }

void writeList(std::list<std::string>& lines, const fs::path& file)
{
    // Sorts the caller's list in place, so the order of arrival is lost.
    lines.sort();
    gf_writeStringListToFile(lines, file);
}

// An error list: sorted into its file, which output/errors receives when it is missing.
void writeErrorList(std::list<std::string>& lines, const fs::path& file)
{
    createErrorsFolder();
    writeList(lines, file);
}

void writeErrorReports()
{
    // Has to name the same five lists as the blocks below, or the heading would contradict them.
    // Files without a fltsim section count as information, not as an error.
    const bool anyError = !invalidAirlineCodeLines.lines.empty() || !invalidModelCodeLines.lines.empty() ||
                          !codeFixLines.lines.empty() || !invalidCfgFileLines.lines.empty() ||
                          !incompleteSectionLines.lines.empty();
    gf_logText(anyError ? "\nErrors:" : "\nNo errors");
    if (auto& lines = invalidAirlineCodeLines.lines; !lines.empty()) {
        writeErrorList(lines, invalidAirlineCodesFile());
        gf_logText(fmt::format("{} invalid airline code{}, see {}", lines.size(), plural(lines.size()),
                               invalidAirlineCodesFile().string()));
    }
    if (auto& lines = invalidModelCodeLines.lines; !lines.empty()) {
        writeErrorList(lines, invalidAircraftCodesFile());
        gf_logText(fmt::format("{} invalid model code{}, see {}", lines.size(), plural(lines.size()),
                               invalidAircraftCodesFile().string()));
    }
    if (auto& lines = codeFixLines.lines; !lines.empty()) {
        // Writes the vector unsorted, so it makes the folder itself instead of going through
        // writeErrorList.
        createErrorsFolder();
        gf_writeStringVectorToFile(lines, fixesFile());
        gf_logText(fmt::format("{} code fixes, see {}", lines.size(), fixesFile().string()));
    }
    if (auto& lines = invalidCfgFileLines.lines; !lines.empty()) {
        writeErrorList(lines, invalidCfgFilesFile());
        gf_logText(fmt::format("{} invalid aircraft.cfg files, see {}", lines.size(), invalidCfgFilesFile().string()));
    }
    if (auto& lines = incompleteSectionLines.lines; !lines.empty()) {
        writeErrorList(lines, incompleteSectionsFile());
        gf_logText(fmt::format("{} incomplete [fltsim.x] sections, see {}", lines.size(), incompleteSectionsFile().string()));
    }
}

void writeInformationReports()
{
    gf_logText("\nInformation:");
    if (auto& lines = noFltsimSectionLines.lines; !lines.empty()) {
        writeList(lines, noFltsimSectionFile());
        gf_logText(fmt::format("{} empty aircraft.cfg files, see {}", lines.size(), noFltsimSectionFile().string()));
    }
    if (!dbaseCorrectionLines.empty()) {
        gf_writeStringVectorToFile(dbaseCorrectionLines, dbaseCorrectionsFile());
        gf_logText(fmt::format("{} liveries updated with real live data from dbase, see {}", dbaseCorrectionLines.size(),
                               dbaseCorrectionsFile().string()));
    }
    if (priorityDropLines.count >= 1) {
        gf_logText(fmt::format("{} liverie{} skipped on priority, see {}", priorityDropLines.count,
                               priorityDropLines.count >= 2 ? "s" : "", priorityDropsFile().string()));
        writeList(priorityDropLines.lines, priorityDropsFile());
    }
}

} // namespace

void gf_deleteOldReports()
{
    // The cache output/LiveriesScanned.xml is not among them: it stays until a new one replaces it whole.
    const fs::path oldReports[] = {noFltsimSectionFile(),     priorityDropsFile(),        inlineRegcodesFile(),
                                   invalidAirlineCodesFile(), invalidAircraftCodesFile(), fixesFile(),
                                   invalidCfgFilesFile(),     incompleteSectionsFile()};
    // A file that cannot be removed ends the deletion and is logged, but does not stop the scan.
    try {
        for (const auto& file : oldReports)
            if (fs::exists(file))
                fs::remove(file);
        // Comes last because remove takes a folder only when it is empty; any other file left in
        // it raises an exception, logged below. createErrorsFolder makes the folder again when an
        // error list needs it.
        if (fs::exists(errorsPath()))
            fs::remove(errorsPath());
    } catch (const std::exception& e) {
        gf_logText(fmt::format("problems with removing previous files: {}", e.what()));
    }
}

// Has to run before gf_resetScanLists, which empties the lists the reports are made from.
void gf_writeScanReports()
{
    try {
        writeErrorReports();
        writeInformationReports();
    } catch (...) {
        // A report that cannot be written costs only the reports after it; the scan's result stands.
    }
}

void gf_resetScanLists()
{
    dbaseCorrectionLines.clear();
    invalidAirlineCodeLines.lines.clear();
    invalidModelCodeLines.lines.clear();
    codeFixLines.lines.clear();
    incompleteSectionLines.lines.clear();
    noFltsimSectionLines.lines.clear();
    invalidCfgFileLines.lines.clear();
    // Without this, a title claimed in one scan would be refused in the next.
    scannedTitles.clear();
    // The don't-use titles go too, so they have to be loaded after this call, as gf_scanLiveries
    // does.
    dontUseTitles.clear();
    priorityDropLines.lines.clear();
    // The count is a field of its own that clearing the lines leaves alone; kept, it would make
    // the next scan report old drops.
    priorityDropLines.count = 0;
}

} // namespace apx
