// Decoding of the airport records of a BGL scenery file: whether a file holds an airport
// section, the ICAO code, name and altitude of an airport record, and one stand per usable
// taxi parking and helipad. The file is foreign binary input: every read of a word goes
// through a checked access that raises std::out_of_range past the end.
#pragma once
#include "core/geometry.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

// The file as little-endian 32-bit words; a last partial word is padded with zero bytes.
using BglWords = std::vector<uint32_t>;

// One stand decoded from a taxi parking or a helipad.
struct BglStand {
    std::string id;
    LatLon position;
    double heading = 0.0; // radians
    double radiusMetres = 0.0;
    bool cargo = false;
    bool ramp = false;
    bool heli = false;
    // The id got a letter to make it unique; the duplicates are renamed by radius later.
    bool renameMark = false;
};

// One airport record while it is decoded: its stands and the helipads seen so far.
struct BglAirport {
    std::string icao;
    std::string airportName;
    int32_t altitude = 0; // feet
    std::vector<BglStand> stands;
    std::vector<LatLon> helipads;
    int32_t helipadCounter = 1;
    std::set<std::string> ids;
};

inline constexpr uint16_t bglAirportId = 0x3C;
inline constexpr uint16_t bglAirportExtendedId = 0xAB;
inline constexpr uint16_t bglNameId = 0x19;
inline constexpr uint16_t bglHelipadId = 0x26;
inline constexpr uint16_t bglTaxiParkingId = 0x3D;
inline constexpr uint16_t bglTaxiParkingExtendedId = 0xAD;

// False when the file cannot be opened or read.
bool gf_readBglWords(const std::filesystem::path& path, BglWords& words);

// Reads only the file header and the section table.
bool gf_hasAirportSection(const std::filesystem::path& path);
// Exactly ".BGL" or ".bgl".
bool gf_isBglExtension(std::string_view extension);

// The checked accesses: std::out_of_range past the end of the words.
uint32_t gf_bglWord(const BglWords& words, uint64_t index);
float gf_bglFloat(const BglWords& words, uint64_t index);
uint16_t gf_bglRecordId(const BglWords& words, uint64_t index);
// The 32-bit size at byte offset 2 of the record.
uint32_t gf_bglRecordSize(const BglWords& words, uint64_t index);

double gf_bglLatitude(uint32_t raw);
double gf_bglLongitude(uint32_t raw);
// Feet, 0 outside -20..10000.
int32_t gf_bglAltitudeFeet(int32_t rawMillimetres);
// Radians; 0 (and a heading that is no number) becomes 2 pi.
double gf_bglHeading(float degrees);
bool gf_bglPositionUsable(LatLon position);

std::string lf_decodeIdentifierOrRegionCode(uint32_t value, bool& valid);
// The name of the name subrecord at recordIndex, at most 45 bytes, trailing NULs removed.
std::string lf_decodeAirportNAME(const BglWords& words, uint64_t recordIndex, uint64_t wordCount);
std::string lf_parkingNamePrefix(uint32_t nameCode);

// The helipad subrecord at recordIndex as a stand of the airport.
void lf_addHelipadStand(const BglWords& words, uint64_t recordIndex, BglAirport& airport);
// One stand per usable parking entry of the taxi parking subrecord at recordIndex; duplicates
// is set when an id had to be made unique.
void lf_addTaxiParkingStands(const BglWords& words, uint64_t recordIndex, BglAirport& airport, bool& duplicates,
                             bool extended, const std::string& path);

} // namespace apx
