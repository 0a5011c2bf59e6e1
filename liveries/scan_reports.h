// What one livery scan noted: the report lists that the scan tasks fill, the titles
// the scan has met, and the report files under output/errors and output/info.
#pragma once
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace apx {

// A report list that the scan tasks append to, one line at a time under its own mutex.
template <typename Lines>
struct GuardedLines {
    std::mutex mutex;
    Lines lines;

    void add(std::string line)
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
};

struct CountedLines {
    std::list<std::string> lines;
    int64_t count = 0;

    void add(std::string line)
    {
        lines.push_back(std::move(line));
        ++count;
    }
};

// The titles met in one scan: a title belongs to the first livery that claims it.
class TitleSet {
public:
    // False when the title was already there.
    bool insert(const std::string& title);
    bool contains(const std::string& title);
    void clear();

private:
    std::mutex mutex_;
    std::unordered_set<std::string> titles_;
};

extern GuardedLines<std::list<std::string>> invalidAirlineCodeLines; // output/errors/InvalidAirlineCodes.txt
extern GuardedLines<std::list<std::string>> invalidModelCodeLines;   // output/errors/InvalidAircraftCodes.txt
extern GuardedLines<std::vector<std::string>> codeFixLines;          // output/errors/Fixes.txt, kept in order
extern GuardedLines<std::list<std::string>> invalidCfgFileLines;     // output/errors/InvalidAircraftCfgFiles.txt
extern GuardedLines<std::list<std::string>> incompleteSectionLines;  // output/errors/IncompleFltsimSections.txt
extern GuardedLines<std::list<std::string>> noFltsimSectionLines;    // output/info/AircraftCfgWithNoFltsimSection.txt
// Filled on the worker thread after the scan tasks have ended, so without a lock.
extern std::vector<std::string> dbaseCorrectionLines; // output/info/AirlineModelConversions.txt, kept in order
extern CountedLines priorityDropLines;                // output/info/LiveriesSkippedOnPriority.txt
extern TitleSet scannedTitles;

void gf_addCodeFixLine(std::string line);
void gf_addInvalidCfgFileLine(std::string line);
void gf_addIncompleteSectionLine(std::string line);

// Before a scan: the report files of the previous scan go.
void gf_deleteOldReports();
// After the scan tasks have ended: every non-empty list to its file, and a count line to the log.
void gf_writeScanReports();
// Empties every list, the scanned titles and the don't-use titles.
void gf_resetScanLists();

} // namespace apx
