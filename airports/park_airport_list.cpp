/*
 * Holds the park airports in a list whose front entry is the current one, and keeps that entry's
 * line in a text file up to date. Reading fills the list from the file and then from the
 * third-party folder; loading an airport or sorting by distance changes which entry is in front.
 * Saving merges the front entry alone into the lines on disk and leaves the other lines' contents
 * as they are. Public functions take the list lock themselves and hand out copies, so callers
 * never hold references into the list.
 */
#include "airports/park_airport_list.h"

#include "airports/airport_list.h"
#include "airports/park_step.h"
#include "airports/parking_file_location.h"
#include "airports/stand_search.h"
#include "airports/stand_table.h"
#include "core/log.h"
#include "core/text_files.h"
#include "core/text_helpers.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <fmt/format.h>
#include <list>
#include <mutex>

namespace fs = std::filesystem;

namespace apx {

const fs::path parkAirportsFile{"airports/my_park_airports.txt"};

namespace {

const std::string fileName = "my_park_airports.txt";
// More entries than this make the distance sort of every park step costly.
constexpr size_t manyParkAirports = 3000;

// Not recursive: helpers ending in Locked, and readParkAirportLine, expect the caller to hold it,
// and code holding it must not call the public functions that lock it again.
std::mutex listMutex;
// Under listMutex; entries keep their place when others are inserted or removed.
std::list<ParkAirportEntry> parkAirports;

const char* plural(size_t count)
{
    return count > 1 ? "s" : "";
}

bool isParkAirportLocked(const std::string& icao)
{
    return std::any_of(parkAirports.begin(), parkAirports.end(),
                       [&](const ParkAirportEntry& entry) { return entry.icao == icao; });
}

// False when the line names an unknown airport.
bool readParkAirportLine(const std::string& line)
{
    // "EGLL,A12" gives the airport EGLL with the reserved stand A12, and "EGLL" alone leaves the
    // stand empty. The distance stays 0 until gf_refreshParkAirportDistances fills it in.
    const std::vector<std::string> items = gf_commaListToVector(line);
    // A line of blanks is as empty as an empty one.
    if (items.empty() || (items.size() == 1 && items[0].empty()))
        return true;
    // Returns true because the result reports unknown airports only; a malformed or repeated line
    // is logged and does not make the read fail.
    if (items.size() > 2) {
        gf_logWarning(fmt::format("{}:{} wrong syntax, skipped", fileName, line));
        return true;
    }
    const std::optional<Airport> airport = gf_findAirport(items[0]);
    if (!airport) {
        mainWindow.showStatus(fmt::format("airport {} is unknown", items[0]), true);
        return false;
    }
    if (isParkAirportLocked(items[0])) {
        gf_logWarning(fmt::format("{}:{} double, skipped", fileName, items[0]));
        return true;
    }
    parkAirports.push_back({items[0], items.size() == 2 ? items[1] : std::string(), airport->position(), 0.0});
    return true;
}

// A file directly in airports/my_thirdparty names its airport by its name without the last
// extension, so an airport file and its redirect file give the code once.
void addThirdPartyParkAirportsLocked()
{
    // Entries from the file are already in the list, so an airport found in both places keeps the
    // reserved stand given in the file. A file name that is no known airport is passed over
    // silently.
    const size_t before = parkAirports.size();
    for (const fs::directory_entry& entry : fs::directory_iterator(myThirdpartyFolder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string icao = entry.path().stem().string();
        if (isParkAirportLocked(icao))
            continue;
        if (const std::optional<Airport> airport = gf_findAirport(icao))
            parkAirports.push_back({icao, {}, airport->position(), 0.0});
    }
    if (const size_t added = parkAirports.size() - before; added > 0)
        gf_logText(fmt::format("{} park airport{} added from my_thirdparty folder(-s) ", added, plural(added)));
}

std::string entryLine(const ParkAirportEntry& entry)
{
    return entry.reservedStand.empty() ? entry.icao : entry.icao + "," + entry.reservedStand;
}

// The line of the first entry's airport takes its reserved stand; false for another line.
bool updateParkAirportLine(std::string& line, const ParkAirportEntry& first)
{
    // The whole line is rebuilt from the entry, so a stand written there before is replaced.
    const std::vector<std::string> items = gf_commaListToVector(line);
    if (items.empty() || items[0] != first.icao)
        return false;
    line = first.icao + "," + first.reservedStand;
    gf_logText(fmt::format("{}:{},{} updated stand", fileName, first.icao, first.reservedStand));
    return true;
}

// Needs listMutex held. Only the front entry reaches the file, so airports taken from the
// third-party folder are not written merely because they are in the list.
void saveFirstEntryLocked()
{
    if (parkAirports.empty())
        return;
    const ParkAirportEntry& first = parkAirports.front();
    std::vector<std::string> lines;
    TextFileReader reader;
    if (reader.open(parkAirportsFile)) {
        reader.readLinesToVector(lines);
        reader.close();
        // The predicate also edits: none_of stops at the first line it has updated, so a later
        // line for the same airport stays as it was. Only when no line matched is a new one added.
        if (std::none_of(lines.begin(), lines.end(), [&](std::string& line) { return updateParkAirportLine(line, first); })) {
            lines.insert(lines.begin(), entryLine(first));
            gf_logText(fmt::format("{}:{} new entry", fileName, entryLine(first)));
        }
    } else {
        lines.push_back(entryLine(first));
        gf_logText(fmt::format("{} created with {}", fileName, entryLine(first)));
    }
    // Sorting the lines makes the insertion place above irrelevant, and the order in the file says
    // nothing about which airport is current.
    std::stable_sort(lines.begin(), lines.end());
    gf_writeStringVectorToFile(lines, parkAirportsFile);
}

// The user edited the park airport's reserved stand in the file while not standing at a stand.
void takeOverReservedStand(std::string& message)
{
    // Must be called without listMutex, which gf_firstParkAirport takes itself. The message stays
    // untouched unless the front entry is the loaded park airport and names a different, non-empty
    // stand.
    const std::optional<ParkAirportEntry> first = gf_firstParkAirport();
    if (!g_groundStateKnown || parkingBusy || !first || first->icao != parkAirport.airport.icao ||
        !mainWindow.userStand.empty() || first->reservedStand.empty() ||
        first->reservedStand == parkAirport.reservedStand)
        return;
    message = fmt::format("reserved stand changed from \"{}\" to \"{}\"", parkAirport.reservedStand,
                          first->reservedStand);
    // The old stand's mark has to be cleared before the name is overwritten below, because the
    // name is what finds it.
    if (const auto old = gf_findStand(parkAirport.reservedStand);
        !parkAirport.reservedStand.empty() && old != parkAirport.stands.end())
        old->reserved = false;
    parkAirport.reservedStand = first->reservedStand;
    gf_freeReservedStand();
    const auto reserved = gf_findStand(parkAirport.reservedStand);
    // A name that is not in the stand table is still taken over, but with the found flag false and
    // no stand marked.
    parkAirport.reservedStandFound = reserved != parkAirport.stands.end();
    if (parkAirport.reservedStandFound)
        reserved->reserved = true;
    mainWindow.reservedStandTaken = parkAirport.reservedStandFound;
    mainWindow.invalidate(parkingBand);
    gf_publishParkAirportDisplay();
}

} // namespace

bool gf_readParkAirports()
{
    std::lock_guard lock(listMutex);
    parkAirports.clear();
    bool allKnown = true;
    TextFileReader reader;
    if (reader.open(parkAirportsFile)) {
        std::vector<std::string> lines;
        reader.readLinesToVector(lines);
        reader.close();
        for (const std::string& line : lines)
            allKnown = readParkAirportLine(line) && allKnown;
    } else {
        gf_logText(fmt::format("{} not found", parkAirportsFile.generic_string()));
    }
    if (const size_t count = parkAirports.size(); count > 0) {
        gf_logText(fmt::format("{} park airport{} read from \"{}\"", count, plural(count), fileName));
        if (count > manyParkAirports)
            mainWindow.showStatus(fmt::format("Warning: There are a lot of airports ({}) in {}, that will cost APRX "
                                              "much cpu time, and may give stutters",
                                              count, fileName),
                                  true);
    }
    // Comes after the count above, so the message and the size warning cover the file's entries
    // only.
    addThirdPartyParkAirportsLocked();
    return allKnown;
}

void gf_saveParkAirports()
{
    std::lock_guard lock(listMutex);
    saveFirstEntryLocked();
}

bool gf_rereadParkAirports(bool check, std::string& message)
{
    // The list lock is released again when this returns, which takeOverReservedStand relies on. On
    // an unknown airport the message is left as the caller passed it, though the known airports
    // are in the list.
    if (!gf_readParkAirports())
        return false;
    if (check)
        takeOverReservedStand(message);
    if (message.empty())
        message = "park airports and stands are okay";
    return true;
}

void gf_putParkAirportFirst(const std::string& icao, LatLon position)
{
    std::lock_guard lock(listMutex);
    const auto found = std::find_if(parkAirports.begin(), parkAirports.end(),
                                    [&](const ParkAirportEntry& entry) { return entry.icao == icao; });
    if (found != parkAirports.end()) {
        // Splicing relinks the node within the list, keeping its reserved stand and stored
        // position; the position argument serves new entries only. Nothing in the file changes, so
        // nothing is saved.
        parkAirports.splice(parkAirports.begin(), parkAirports, found);
        return;
    }
    parkAirports.push_front({icao, {}, position, 0.0});
    saveFirstEntryLocked();
}

void gf_reserveUserStand(const std::string& stand)
{
    if (stand.empty())
        return;
    // Fetched before the lock is taken, so the display call does not run under listMutex.
    const std::string parkAirportIcao = gf_parkAirportDisplay().icao;
    std::lock_guard lock(listMutex);
    // The stand belongs to the park airport on display, so it is stored only if that airport is in
    // front. An unchanged stand returns early and spares rewriting the file.
    if (parkAirportIcao.empty() || parkAirports.empty() || parkAirports.front().icao != parkAirportIcao ||
        parkAirports.front().reservedStand == stand)
        return;
    parkAirports.front().reservedStand = stand;
    saveFirstEntryLocked();
}

std::optional<LatLon> gf_firstParkAirportPosition()
{
    std::lock_guard lock(listMutex);
    if (parkAirports.empty())
        return std::nullopt;
    return parkAirports.front().position;
}

std::optional<ParkAirportEntry> gf_firstParkAirport()
{
    std::lock_guard lock(listMutex);
    if (parkAirports.empty())
        return std::nullopt;
    return parkAirports.front();
}

void gf_refreshParkAirportDistances(LatLon position, bool resort)
{
    std::lock_guard lock(listMutex);
    if (parkAirports.empty())
        return;
    // Without a resort only the front entry is measured; the other entries keep the distances of
    // the last full pass.
    if (!resort) {
        parkAirports.front().distanceNm = gf_distanceNm(position, parkAirports.front().position);
        return;
    }
    // Distances of 12, 3 and 7 become the order 3, 7, 12, so the nearest airport moves to the
    // front and becomes the one the other functions treat as first. Entries at equal distance keep
    // their order.
    for (ParkAirportEntry& entry : parkAirports)
        entry.distanceNm = gf_distanceNm(position, entry.position);
    // std::list::sort is stable.
    parkAirports.sort([](const ParkAirportEntry& a, const ParkAirportEntry& b) { return a.distanceNm < b.distanceNm; });
}

void gf_registerLoadedParkAirport(const std::string& icao, LatLon position, const std::string& userStand)
{
    std::lock_guard lock(listMutex);
    const auto found = std::find_if(parkAirports.begin(), parkAirports.end(),
                                    [&](const ParkAirportEntry& entry) { return entry.icao == icao; });
    if (found == parkAirports.end()) {
        parkAirports.push_front({icao, userStand, position, 0.0});
        saveFirstEntryLocked();
        return;
    }
    // An entry further down comes first with its reserved stand: a second entry without one would
    // blank it in the file.
    parkAirports.splice(parkAirports.begin(), parkAirports, found);
    ParkAirportEntry& first = parkAirports.front();
    // With A12 stored, an empty user stand or A12 again leaves the file alone, while B4 replaces
    // it and is saved.
    if (userStand.empty() || userStand == first.reservedStand)
        return;
    first.reservedStand = userStand;
    saveFirstEntryLocked();
}

std::vector<ParkAirportEntry> gf_parkAirportEntries()
{
    std::lock_guard lock(listMutex);
    return {parkAirports.begin(), parkAirports.end()};
}

// Empties the list in memory only; the text file keeps its lines for the next read.
void gf_clearParkAirportList()
{
    std::lock_guard lock(listMutex);
    parkAirports.clear();
}

} // namespace apx
