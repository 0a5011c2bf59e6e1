/*
 * Aligns a livery's codes with the database entry of its registration and thins scannedLiveries by
 * folder priority. The correction has to run before the drop, because the drop groups by airline
 * and type, the very fields the correction may change. Both leave report lines for the scan
 * reports.
 */
#include "liveries/livery_order.h"

#include "core/dbase_lookups.h"
#include "liveries/scan_reports.h"
#include "liveries/scanned_liveries.h"
#include "traffic/aircraft.h"

#include <fmt/format.h>
#include <optional>
#include <unordered_map>

namespace apx {

namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

// The line break keeps pairs apart that would otherwise join to the same text, such as AB with C
// and A with BC.
std::string airlineTypeKey(const LiveryData& livery) { return livery.airline + '\n' + livery.type; }

} // namespace

// A livery without a registration code, or with one the database does not know, stays as it is.
void lf_correctLiveryFromDbase(LiveryData& livery)
{
    if (livery.regcode.empty())
        return;
    const auto entry = gf_firstKnownSpelling(livery.regcode);
    if (!entry)
        return;
    // In each of the three comparisons the report line is made before the assignment, as it shows
    // the old value beside the new.
    if (livery.cargo != entry->cargo) {
        dbaseCorrectionLines.push_back(fmt::format("{:80} {} cargo {} => {}", livery.title, livery.regcode,
                                                   boolText(livery.cargo), boolText(entry->cargo)));
        livery.cargo = entry->cargo;
    }
    // The operator, when known, outranks the entry's airline.
    const std::string& airline = entry->operatorCode.empty() ? entry->airline : entry->operatorCode;
    if (livery.airline != airline) {
        dbaseCorrectionLines.push_back(
            fmt::format("{:80} {} airl {} => {}", livery.title, livery.regcode, livery.airline, airline));
        livery.airline = airline;
    }
    if (livery.type != entry->type) {
        dbaseCorrectionLines.push_back(
            fmt::format("{:80} {} model {} => {}", livery.title, livery.regcode, livery.type, entry->type));
        livery.type = entry->type;
    }
}

int64_t gf_dropLiveriesOnPriority()
{
    // One pass for the best folder of each airline and type, one to drop the others in list order.
    std::unordered_map<std::string, int32_t> bestFolder;
    // Folders 3, 1 and 2 for one pair leave 1 here; the second pass then removes the liveries of 3
    // and 2 and keeps all those of 1.
    for (const auto& livery : scannedLiveries) {
        const auto [place, added] = bestFolder.try_emplace(airlineTypeKey(livery), livery.folderNumber);
        if (!added && livery.folderNumber < place->second)
            place->second = livery.folderNumber;
    }
    int64_t removed = 0;
    for (auto livery = scannedLiveries.begin(); livery != scannedLiveries.end();) {
        // The key is present, since the first pass went over the same list. Equal numbers stay,
        // and the scan stops counting at 10, so folders from the tenth on do not displace each
        // other.
        if (livery->folderNumber > bestFolder[airlineTypeKey(*livery)]) {
            // The report line reads the record, so it has to be made before the erase.
            priorityDropLines.add(fmt::format("{} \"{}\"", gf_airlineTypeText(*livery), livery->title));
            livery = scannedLiveries.erase(livery);
            ++removed;
        } else {
            ++livery;
        }
    }
    return removed;
}

} // namespace apx
