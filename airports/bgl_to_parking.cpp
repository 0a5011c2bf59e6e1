/*
 * Runs as one task per BGL file: lf_toParkingPositions loads the words, the record walk finds
 * airports with a valid code, and lf_readAirportRecord handles each in turn. For each it first
 * tries to link the airport to an archived parking file, then decodes the stands, and writes a
 * generated file if there was no link or the archive holds fewer stands. Tasks share the two
 * output folders, so linking and writing each take linkMutex. An exception ends the rest of the
 * file, but records handled before it keep their results.
 */
#include "airports/bgl_to_parking.h"

#include "airports/addon_airport_scan.h"
#include "airports/parking_file.h"
#include "airports/parking_file_location.h"
#include "airports/publisher_recognition.h"
#include "core/dbase.h"
#include "core/log.h"
#include "core/task_limiter.h"
#include "core/text_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace fs = std::filesystem;

namespace apx {

namespace {

constexpr uint32_t airportSectionType = 3;
constexpr uint32_t wideSubsectionBit = 1u << 16;

// One lock for the publisher decision, the redirect files and the generated files of all tasks.
std::mutex linkMutex;

bool lf_isValidIcaoRecord(const BglWords& words, uint64_t index, std::string& icao)
{
    bool valid = false;
    // Also filters the walk: a record with an airport id but no valid four-character code is
    // passed over.
    icao = lf_decodeIdentifierOrRegionCode(gf_bglWord(words, index + 10), valid);
    return valid;
}

bool lf_writeRedirectFile(const fs::path& folder, const std::string& icao, const std::string& entry)
{
    std::error_code error;
    // A failure here is not examined, because writing the file then fails and is reported.
    fs::create_directories(folder, error);
    const fs::path file = folder / gf_redirectFileName(icao);
    if (gf_writeStringVectorToFile({entry}, file))
        return true;
    gf_addScanMessage(fmt::format("{}writing {} did not succeed", "===> ", file.string()));
    return false;
}

} // namespace

void gf_walkBglAirportRecords(const BglWords& words,
                              const std::function<void(uint64_t, bool, const std::string&)>& onAirport)
{
    if (words.size() < 2)
        throw std::out_of_range("BGL file shorter than two words");
    // Word 1 must give a header of 56 bytes, since the section table is expected at word 14; 15
    // words hold the first word of that table.
    if (words[1] != 56 || words.size() < 15)
        return;
    const uint64_t sections = gf_bglWord(words, 5);
    for (uint64_t i = 0; i < sections; ++i) {
        // Each table entry takes five words, so section 2 starts at word 24.
        const uint64_t header = 14 + 5 * i;
        if (gf_bglWord(words, header) != airportSectionType || (gf_bglWord(words, header + 1) & wideSubsectionBit))
            continue;
        // Offsets in the file count bytes from its start, so they are divided by 4 to index words.
        const uint64_t subsection = gf_bglWord(words, header + 3) / 4;
        uint64_t record = gf_bglWord(words, subsection + 2) / 4;
        // The walk follows record sizes until the end of the file or a step of zero; no record
        // count is consulted.
        while (record < words.size()) {
            const uint16_t id = gf_bglRecordId(words, record);
            std::string icao;
            if ((id == bglAirportId || id == bglAirportExtendedId) && lf_isValidIcaoRecord(words, record, icao))
                onAirport(record, id == bglAirportExtendedId, icao);
            // A size below 4 bytes gives no step and would repeat this record for ever.
            const uint64_t step = gf_bglRecordSize(words, record) / 4;
            if (step == 0)
                break;
            record += step;
        }
    }
}

BglAirport lf_decodeAirportRecord(const BglWords& words, uint64_t recordIndex, bool extended, const std::string& icao,
                                  const std::string& path)
{
    BglAirport airport;
    airport.icao = icao;
    airport.altitude = gf_bglAltitudeFeet(static_cast<int32_t>(gf_bglWord(words, recordIndex + 5)));
    const uint64_t end = recordIndex + gf_bglRecordSize(words, recordIndex) / 4;
    const uint16_t parkingId = extended ? bglTaxiParkingExtendedId : bglTaxiParkingId;
    // Subrecords begin after the fixed part of the record, which is one word longer in the
    // extended form.
    for (uint64_t sub = recordIndex + (extended ? 15 : 14); sub < end;) {
        const uint16_t id = gf_bglRecordId(words, sub);
        if (id == bglNameId) {
            const std::string name = lf_decodeAirportNAME(words, sub, words.size());
            if (airport.airportName.empty())
                airport.airportName = name;
            else if (airport.airportName != name)
                airport.airportName.clear();
        } else if (id == bglHelipadId) {
            lf_addHelipadStand(words, sub, airport);
        } else if (id == parkingId) {
            bool duplicates = false;
            lf_addTaxiParkingStands(words, sub, airport, duplicates, extended, path);
            // Has to wait until all parking entries are read, because the radii of a whole group
            // decide who gets which id.
            if (duplicates)
                lf_renameDuplicateStandIds(airport);
            // The taxi parking ends the walk; subrecords behind it are not decoded.
            break;
        }
        // A subrecord that claims no size would hold the walk in place.
        const uint64_t step = gf_bglRecordSize(words, sub) / 4;
        if (step == 0)
            break;
        sub += step;
    }
    return airport;
}

// Gives stands that shared an id their letters by size, the widest keeping the plain id. With
// radii A12 = 18, A12a = 25 and A12b = 20, the stand of 25 becomes A12, that of 20 A12a and that
// of 18 A12b. Each pass settles one group and clears its marks, so the loop ends when no mark is
// left.
void lf_renameDuplicateStandIds(BglAirport& airport)
{
    static constexpr std::array<const char*, 7> suffixes = {"", "a", "b", "c", "d", "e", "f"};
    for (;;) {
        const auto marked = std::find_if(airport.stands.begin(), airport.stands.end(),
                                         [](const BglStand& stand) { return stand.renameMark; });
        if (marked == airport.stands.end())
            return;
        // A marked id is the shared id plus one letter, so cutting the last character yields the
        // base.
        const std::string base = marked->id.substr(0, marked->id.size() - 1);
        std::vector<BglStand*> group;
        for (BglStand& stand : airport.stands)
            for (const char* suffix : suffixes)
                if (stand.id == base + suffix) {
                    group.push_back(&stand);
                    break;
                }
        for (size_t i = 0; i < group.size(); ++i) {
            group[i]->renameMark = false;
            group[i]->id = fmt::format("vorak{}", i + 1);
        }
        // Stable, so stands of equal radius keep the order in which they were decoded.
        std::stable_sort(group.begin(), group.end(),
                         [](const BglStand* a, const BglStand* b) { return a->radiusMetres > b->radiusMetres; });
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->id = i < suffixes.size() ? base + suffixes[i] : std::string();
    }
}

std::string gf_generatedFileMessage(const BglAirport& airport)
{
    // The counter starts at 1 and is raised after each helipad, so 3 means two helipads.
    const int32_t helipads = airport.helipadCounter - 1;
    const size_t n = airport.stands.size();
    std::string message = fmt::format("Generated {}: {} position{}", airport.icao + ".xml", n, n == 1 ? "" : "s");
    if (helipads > 0)
        message += fmt::format(", of which {} helipad{}", helipads, helipads == 1 ? "" : "s");
    return message;
}

std::string gf_thirdPartyArchiveEntry(const std::string& publisher, const std::string& icao)
{
    std::string segment;
    // Only blanks are encoded: "Some Publisher" becomes Some%20Publisher.
    for (char c : publisher)
        segment += c == ' ' ? std::string("%20") : std::string(1, c);
    return "archive/thirdparty/" + segment + "/" + icao + ".xml";
}

bool lf_linkOrbxAirport(const std::string& icao)
{
    // Leaves archivedCount alone, unlike the third-party way, which passes it on; it stays 0 for
    // these airports.
    if (!dbase.dbSimAddonAirports.contains(icao)) {
        gf_addScanMessage(fmt::format("{} does not exist as simaddon", icao));
        return false;
    }
    const std::string entry = "archive/ORBX/" + icao + ".xml";
    if (!lf_writeRedirectFile(myOrbxFolder, icao, entry))
        return false;
    gf_addScanMessage(fmt::format("{} airport {} linked to {}", "ORBX", icao, entry));
    return true;
}

bool lf_linkThirdPartyAirport(const std::string& publisher, const std::string& icao, int32_t& archivedCount)
{
    const std::string entry = gf_thirdPartyArchiveEntry(publisher, icao);
    bool found = false;
    for (const ThirdPartyAirports& list : dbase.dbThirdPartyAirports) {
        if (list.publisher != publisher)
            continue;
        for (const std::string& airport : list.airports)
            if (lf_matchThirdPartyEntry(publisher, icao, archivedCount, airport)) {
                found = true;
                break;
            }
        // The first match wins. Without one, a further list of the same publisher is still tried.
        if (found)
            break;
    }
    if (!found) {
        gf_addScanMessage(fmt::format("thirdparty {}{} does not exist", publisher, icao));
        return false;
    }
    if (!lf_writeRedirectFile(myThirdpartyFolder, icao, entry))
        return false;
    gf_addScanMessage(fmt::format("thirdparty airport {} linked to {}", icao, entry));
    return true;
}

bool lf_decidePublisherAndLink(const std::string& icao, const std::string& path, std::string& publisher,
                               int32_t& archivedCount)
{
    // Held through the linking functions, which therefore must not lock linkMutex themselves. Scan
    // messages are added meanwhile, so the order is linkMutex first, then the mutex of the message
    // list.
    const std::lock_guard lock(linkMutex);
    archivedCount = 0;
    publisher = gf_publisherFromFileName(path);
    // The publisher becomes a segment of the archive path, so a name that gf_isSafeFileStem
    // refuses is treated as unknown and leads to no link.
    if (publisher != "ORBX" && !gf_isSafeFileStem(publisher))
        publisher = "unknown";
    if (publisher == "unknown")
        return false;
    const bool linked =
        publisher == "ORBX" ? lf_linkOrbxAirport(icao) : lf_linkThirdPartyAirport(publisher, icao, archivedCount);
    if (linked)
        airportLinkedFlag = true;
    return linked;
}

AirportParkingFile gf_parkingFileOf(const BglAirport& airport, const std::string& publisher, const std::string& path)
{
    AirportParkingFile file;
    file.icao = airport.icao;
    file.airportName = airport.airportName;
    file.bglPath = path;
    file.publisher = publisher;
    file.altitude = airport.altitude;
    file.stands.reserve(airport.stands.size());
    for (const BglStand& stand : airport.stands)
        file.stands.emplace_back(stand.id, std::vector<StandOption>{}, stand.position, stand.heading,
                                 stand.radiusMetres, stand.cargo, stand.ramp, stand.heli);
    // Ids are compared as text, so A10 comes before A2.
    std::stable_sort(file.stands.begin(), file.stands.end(),
                     [](const Stand& a, const Stand& b) { return a.id < b.id; });
    return file;
}

void lf_writeGeneratedParkingFile(const BglAirport& airport, const std::string& publisher, const std::string& path)
{
    if (airport.stands.empty())
        return;
    gf_addScanMessage(gf_generatedFileMessage(airport));
    const AirportParkingFile file = gf_parkingFileOf(airport, publisher, path);
    const fs::path folder = publisher == "ORBX" ? myOrbxFolder : myThirdpartyFolder;
    // Taken only now, after the file is composed, so other tasks wait just for the folder check
    // and the save. lf_decidePublisherAndLink has released the same mutex by then.
    const std::lock_guard lock(linkMutex);
    // Both steps run under the lock, so no other task can create the folder between them and make
    // create_directories return false.
    if (!fs::exists(folder) && !fs::create_directories(folder))
        throw fs::filesystem_error("create_directory", folder, std::make_error_code(std::errc::io_error));
    const fs::path target = folder / gf_parkingFileName(airport.icao);
    if (file.save(target, false))
        airportLinkedFlag = true;
    else
        gf_addScanMessage(fmt::format("{}Generating {} did not succeed", "===> ", target.string()));
}

void lf_readAirportRecord(const BglWords& words, uint64_t recordIndex, bool extended, const std::string& icao,
                          const std::string& path)
{
    std::string publisher;
    int32_t archivedCount = 0;
    const bool linked = lf_decidePublisherAndLink(icao, path, publisher, archivedCount);
    const BglAirport airport = lf_decodeAirportRecord(words, recordIndex, extended, icao, path);
    const size_t n = airport.stands.size();
    // The cast lets the signed count be compared with the size without turning it unsigned.
    if (archivedCount < static_cast<int64_t>(n))
        gf_addScanMessage(fmt::format("{}{} has {} parkpos while archived one has {}", "===> ", icao, n, archivedCount));
    // With 40 archived stands and 55 found, the airport is linked and a file is generated too;
    // with 60 archived the link is enough. The publisher test is needed because archivedCount is 0
    // after lf_linkOrbxAirport and would otherwise force a file each time.
    if (!linked || (archivedCount < static_cast<int64_t>(n) && publisher != "ORBX"))
        lf_writeGeneratedParkingFile(airport, publisher, path);
}

// Takes the path by value, since the detached thread outlives the directory entry it came from.
void lf_toParkingPositions(fs::path path)
{
    // Declared first, so it is destroyed last on every way out, whether by return or by exception.
    const ActiveTaskEnd slot;
    try {
        BglWords words;
        if (!gf_readBglWords(path, words))
            return;
        const std::string pathText = path.string();
        gf_walkBglAirportRecords(words, [&](uint64_t record, bool extended, const std::string& icao) {
            lf_readAirportRecord(words, record, extended, icao, pathText);
        });
    } catch (...) {
        gf_logWarning(fmt::format("Exception in lf_toParkingPositions: {}", path.string()));
        // Passes the exception on to the future, from which the scan makes its message.
        throw;
    }
}

} // namespace apx
