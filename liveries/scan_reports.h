// What one livery scan noted: the report lists that the scan tasks fill, the titles
// the scan has met, and the report files under output/errors and output/info.
#pragma once
#include "liveries/livery_data.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace apx {

// What one scan task adds to the report lists and which titles it claims, held back while
// tasks run side by side. The walking thread applies the notes of each task in the order the
// files were found, so the reports and the owner of a repeated title are those of a scan on
// one thread. Without notes on a thread, lines and claims take effect at once.
class ScanTaskNotes {
public:
    // The calling thread records into the notes until the scope ends.
    class Scope {
    public:
        explicit Scope(ScanTaskNotes& notes);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ScanTaskNotes* previous_;
    };

    static ScanTaskNotes* current();

    template <typename Target>
    void addLine(Target& target, std::string line)
    {
        steps_.push_back({[](void* list, std::string& text) { static_cast<Target*>(list)->addNow(std::move(text)); },
                          &target, std::move(line), {}, 0});
    }
    void addClaim(std::list<LiveryData> liveries, std::string refusal, size_t refusals);
    // Takes effect now; the liveries whose titles were won are merged into found.
    void apply(std::list<LiveryData>& found);

private:
    struct Step {
        void (*addTo)(void* list, std::string& line); // null for a title claim
        void* list;
        std::string line;
        std::list<LiveryData> liveries;
        size_t refusals;
    };
    std::vector<Step> steps_;
};

// A report list that the scan tasks append to, one line at a time under its own mutex.
template <typename Lines>
struct GuardedLines {
    std::mutex mutex;
    Lines lines;

    void add(std::string line)
    {
        if (ScanTaskNotes* notes = ScanTaskNotes::current())
            notes->addLine(*this, std::move(line));
        else
            addNow(std::move(line));
    }
    void addNow(std::string line)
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

// The liveries of one section, all of one title, claim it: when the scan has met the title
// before, they are dropped and the refusal line is reported refusals times.
std::list<LiveryData> gf_claimTitle(std::list<LiveryData> liveries, std::string refusal, size_t refusals);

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
