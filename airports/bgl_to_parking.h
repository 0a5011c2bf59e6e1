// From one BGL file to airport parking files: each airport record of the file is decoded and
// either linked to the archived parking file of its scenery publisher (a redirect file) or
// written as a generated parking file, or both when the BGL file has more stands.
#pragma once
#include "airports/bgl_records.h"
#include "airports/parking_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace apx {

// The task body of the scan: one call per BGL file. Gives the task slot back however it ends;
// an exception is logged and passed on.
void lf_toParkingPositions(std::filesystem::path path);

// Calls onAirport (record index, extended, ICAO) for every airport record with a valid ICAO
// code in the airport sections of the words. Raises std::out_of_range on a truncated file.
void gf_walkBglAirportRecords(const BglWords& words,
                              const std::function<void(uint64_t, bool, const std::string&)>& onAirport);
// The ICAO code, name, altitude and stands of the airport record at recordIndex.
BglAirport lf_decodeAirportRecord(const BglWords& words, uint64_t recordIndex, bool extended, const std::string& icao,
                                  const std::string& path);
// Decodes one airport record and produces its files.
void lf_readAirportRecord(const BglWords& words, uint64_t recordIndex, bool extended, const std::string& icao,
                          const std::string& path);

// The publisher of the BGL file and, under the link lock, its redirect file; true when linked.
bool lf_decidePublisherAndLink(const std::string& icao, const std::string& path, std::string& publisher,
                               int32_t& archivedCount);
bool lf_linkOrbxAirport(const std::string& icao);
bool lf_linkThirdPartyAirport(const std::string& publisher, const std::string& icao, int32_t& archivedCount);
// "archive/thirdparty/<publisher, blanks as %20>/<ICAO>.xml"
std::string gf_thirdPartyArchiveEntry(const std::string& publisher, const std::string& icao);

// The airport as a generated parking file: its stands in full, sorted by id in byte order.
AirportParkingFile gf_parkingFileOf(const BglAirport& airport, const std::string& publisher, const std::string& path);
// Writes airports/my_ORBX or airports/my_thirdparty/<ICAO>.xml when the airport has stands.
void lf_writeGeneratedParkingFile(const BglAirport& airport, const std::string& publisher, const std::string& path);

// Ids base, base+"a".."f" of the marked stands given again by radius, largest first.
void lf_renameDuplicateStandIds(BglAirport& airport);
// The scan message of a generated file: "Generated EGLL.xml: 3 positions, of which 1 helipad".
std::string gf_generatedFileMessage(const BglAirport& airport);

} // namespace apx
