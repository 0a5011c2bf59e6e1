// The livery index: the lookup tables over every installed livery that the matcher works
// from. Built by the worker thread after each scan or cache reload (the tables that come
// straight from the liveries on helper threads meanwhile) and only read afterwards, without a
// lock. The title texts live for the whole process, so every title view handed out
// (registration codes, aircraft records, caches, the reject list) stays valid, also when a
// rescan in the same process builds the tables afresh.
#pragma once
#include "liveries/scanned_liveries.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace apx {

struct LiveryEntry {
    std::string_view title;
    bool cargo = false;
};

template <typename Value>
using CodeMap = std::unordered_map<std::string, Value>;
using TitleViews = std::vector<std::string_view>;

// Index 0 of the pax-or-cargo tables is pax, 1 is cargo. Keys compare byte for byte.
struct LiveryIndex {
    // airline -> type -> liveries in scan order; no list and no type map is empty
    CodeMap<CodeMap<std::vector<LiveryEntry>>> airlineTypeLiveries;
    std::array<CodeMap<CodeMap<TitleViews>>, 2> airlineTypeTitles;
    // type -> titles of all airlines; a title under n airline codes stands n times
    std::array<CodeMap<TitleViews>, 2> typeTitles;
    // Filled by the registration-code processing during the build.
    CodeMap<std::string_view> regcodeTitles;
    // Titles shown only for their own registrations; the matcher never picks them otherwise.
    std::unordered_set<std::string_view> specialTitles;
    // Type codes with a livery of the categories Light, Buzjets and Rotorcraft.
    std::vector<std::string> lightTypes;
    std::vector<std::string> buzjetTypes;
    std::vector<std::string> rotorcraftTypes;
    // Every title of the index once.
    std::unordered_set<std::string_view> titles;
};

extern LiveryIndex liveryIndex;
// Set by the build; cleared by the window's rescan command before an in-process restart.
extern std::atomic<bool> liveryIndexBuilt;

class LiveryIndexStart;

// Builds the tables afresh from scannedLiveries (sorted by the livery order) with their
// statistics in the log, and switches off the options of the categories Light, HighPerf and
// Rotorcraft when none of their liveries is installed; scannedLiveries is empty afterwards.
// Once built, a further call only logs and empties the list.
void gf_buildLiveryIndex();
// The same, from a start made earlier; scannedLiveries must not change in between.
void gf_buildLiveryIndex(LiveryIndexStart& started);

// The tables of the previous build, taken out of the index unless it is built already, so that
// a scan can destroy them in small steps while it walks; what is left goes with the object.
class PreviousIndexDrop {
public:
    PreviousIndexDrop();
    // Destroys a few more entries; false once the tables are empty.
    bool step();
    // What is left, for a start to destroy.
    LiveryIndex rest();

private:
    LiveryIndex tables_;
};

// The part of the build that only reads scannedLiveries and logs nothing, begun on up to
// threads threads of its own (with none, done before the constructor returns), so that the
// caller can go on meanwhile. The previous tables go on one of those threads when there are
// two or more and the tables hold entries, else in the constructor. Nothing is begun when the
// index is built already. Destroying a start waits for its threads.
class LiveryIndexStart {
public:
    explicit LiveryIndexStart(int32_t threads);
    // The same from the records of scannedLiveries in list order, with the previous tables
    // already taken out of the index.
    LiveryIndexStart(int32_t threads, LiveryRecords records, LiveryIndex previous);
    ~LiveryIndexStart();
    LiveryIndexStart(const LiveryIndexStart&) = delete;
    LiveryIndexStart& operator=(const LiveryIndexStart&) = delete;

    struct Work;

private:
    friend void gf_buildLiveryIndex(LiveryIndexStart& started);
    std::unique_ptr<Work> work_;
};

// The stored title equal to the text; an empty view when the index has no such title.
std::string_view gf_liveryIndexTitle(std::string_view text);
bool gf_liveryIndexHasAirlineType(const std::string& airline, const std::string& type);
bool gf_liveryIndexHasType(const std::string& type);
// The installed types of Light, Buzjets or Rotorcraft; null for the other categories.
std::vector<std::string>* gf_categoryTypeList(int32_t category);
// The first three characters of every airline code of the index, in table order.
std::vector<std::string> gf_liveryIndexAirlineCodes();

} // namespace apx
