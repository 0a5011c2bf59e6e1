/*
 * Turns the words of a BGL file into codes, names, altitudes and stands. Indexes count 32-bit
 * words, while sizes and offsets stored in the file count bytes, hence the many divisions by 4.
 * The two stand decoders append to the BglAirport handed in and use its helipads and ids to
 * recognise repeats. Unusable positions and radii cost one stand and leave a scan message, whereas
 * a word read past the end raises an exception that the stand decoders let through to their
 * caller.
 */
#include "airports/bgl_records.h"

#include "airports/addon_airport_scan.h"
#include "core/log.h"
#include "core/text_helpers.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <fstream>
#include <stdexcept>

namespace apx {

namespace {

constexpr uint64_t headerBytes = 56;
constexpr uint64_t sectionEntryBytes = 20;
constexpr uint32_t airportSectionType = 3;
constexpr size_t maxNameBytes = 45;
constexpr std::array<const char*, 12> namePrefixes = {"",   "r",  "p",  "np",  "ep", "sep",
                                                      "sp", "swp", "wp", "nwp", "g",  ""};
constexpr std::array<const char*, 6> uniqueSuffixes = {"a", "b", "c", "d", "e", "f"};

uint32_t lf_littleEndian(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The byte at a byte offset from the start of the record.
unsigned char lf_recordByte(const BglWords& words, uint64_t recordIndex, uint64_t offset)
{
    // Offset 6 lies in word 1 of the record at bits 16 to 23, as 6 / 4 is 1 and 8 * (6 % 4) is 16.
    return static_cast<unsigned char>(gf_bglWord(words, recordIndex + offset / 4) >> (8 * (offset % 4)));
}

// The file stores longitude first and latitude in the next word, the reverse of LatLon.
LatLon lf_position(const BglWords& words, uint64_t lonIndex)
{
    return {gf_bglLatitude(gf_bglWord(words, lonIndex + 1)), gf_bglLongitude(gf_bglWord(words, lonIndex))};
}

// Inserts the id, or the first of id+"a".."f" that is free; empty when all are taken.
std::string lf_uniqueId(std::set<std::string>& ids, const std::string& id)
{
    if (ids.insert(id).second)
        return id;
    // With the plain id this allows seven stands per id: A12, then A12a to A12f.
    for (const char* suffix : uniqueSuffixes)
        if (std::string candidate = id + suffix; ids.insert(candidate).second)
            return candidate;
    return {};
}

} // namespace

bool gf_readBglWords(const std::filesystem::path& path, BglWords& words)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    // Rounds up to whole words: 10 bytes become 3 words, the last padded with two zero bytes.
    words.assign((bytes.size() + 3) / 4, 0);
    // Assembling by shifts gives the same words whatever the byte order of the machine.
    for (size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * (i % 4));
    return true;
}

bool gf_hasAirportSection(const std::filesystem::path& path)
{
    // Opened at the end so that tellg gives the file size; the read position is set back before
    // the header is read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const auto end = file.tellg();
    if (end < 0)
        return false;
    const uint64_t size = static_cast<uint64_t>(end);
    // The section count lies at offset 20: a shorter file has none.
    if (size < 24)
        return false;
    std::array<unsigned char, 24> header{};
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size()))
        return false;
    const uint64_t sections = lf_littleEndian(header.data() + 20);
    // At least one byte must follow the section table: with 3 sections it ends at 56 + 60 = 116,
    // so the file needs 117 bytes. This also bounds the loop below by the file size.
    if (sections == 0 || headerBytes + sectionEntryBytes * sections >= size)
        return false;
    std::array<unsigned char, sectionEntryBytes> entry{};
    file.seekg(headerBytes);
    for (uint64_t i = 0; i < sections; ++i) {
        if (!file.read(reinterpret_cast<char*>(entry.data()), entry.size()))
            return false;
        if (lf_littleEndian(entry.data()) == airportSectionType)
            return true;
    }
    return false;
}

bool gf_isBglExtension(std::string_view extension)
{
    return extension == ".BGL" || extension == ".bgl";
}

uint32_t gf_bglWord(const BglWords& words, uint64_t index)
{
    // The index often comes from offsets in the file itself, so it may be any value.
    if (index >= words.size())
        throw std::out_of_range(fmt::format("BGL word {} beyond the end of the file ({} words)", index, words.size()));
    return words[index];
}

float gf_bglFloat(const BglWords& words, uint64_t index)
{
    return std::bit_cast<float>(gf_bglWord(words, index));
}

uint16_t gf_bglRecordId(const BglWords& words, uint64_t index)
{
    return static_cast<uint16_t>(gf_bglWord(words, index) & 0xFFFF);
}

uint32_t gf_bglRecordSize(const BglWords& words, uint64_t index)
{
    // The size straddles two words: its low half is the upper half of the first word, its high
    // half the lower half of the second. A first word of 0x0040003C and a second with a zero lower
    // half give 0x40, or 64 bytes.
    return (gf_bglWord(words, index) >> 16) | (gf_bglWord(words, index + 1) << 16);
}

double gf_bglLatitude(uint32_t raw)
{
    // The raw value counts southwards from the north pole: 0 is 90 degrees and 0x10000000 is the
    // equator. Large values fall below -90 and are left to gf_bglPositionUsable.
    return 90.0 - raw * 3.3527612686157227e-7;
}

double gf_bglLongitude(uint32_t raw)
{
    // Counts eastwards from -180 degrees; 0x18000000 is the zero meridian.
    return raw * 4.470348358154297e-7 - 180.0;
}

int32_t gf_bglAltitudeFeet(int32_t rawMillimetres)
{
    // 111000 mm give 364.17 and thus 364 feet. The range is tested after rounding, so 10000.4 feet
    // still passes as 10000.
    const double feet = std::round(rawMillimetres * 3.2808399 / 1000.0);
    return feet >= -20.0 && feet <= 10000.0 ? static_cast<int32_t>(feet) : 0;
}

double gf_bglHeading(float degrees)
{
    // A heading that is no number would reach the simulator as one; it counts as north.
    if (degrees == 0.0f || !std::isfinite(degrees))
        return twoPi;
    return degrees * degToRad;
}

bool gf_bglPositionUsable(LatLon position)
{
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    if (!(position.lat >= -90.0 && position.lat <= 90.0 && position.lon >= -180.0 && position.lon <= 180.0))
        return false;
    // A small box at latitude 0, longitude 0 is refused as well; it reaches only north and east of
    // that point.
    const bool nearZero = position.lat >= 0.0 && position.lat <= 0.0009 && position.lon >= 0.0 && position.lon <= 0.05;
    return !nearZero;
}

std::string lf_decodeIdentifierOrRegionCode(uint32_t value, bool& valid)
{
    std::string code;
    // The low five bits are not part of the code. What remains is a number in base 38, with 0 for
    // a blank, 2 to 11 for the digits and 12 to 37 for A to Z.
    uint32_t rest = value >> 5;
    if (rest >= 38) {
        for (; rest != 0; rest /= 38) {
            const uint32_t digit = rest % 38;
            char character = ' ';
            if (digit == 1)
                character = '6';
            else if (digit >= 2 && digit <= 11)
                character = static_cast<char>('0' + digit - 2);
            else if (digit >= 12)
                character = static_cast<char>('A' + digit - 12);
            // The last character comes out first, so each one goes to the front. For EDDF the
            // number is 900199, whose remainders are 17, 15, 15 and 16: F, D, D, E.
            code.insert(code.begin(), character);
        }
    }
    // Codes of three letters, or with a blank in them, come back as text but not as valid.
    valid = code.size() == 4 && code.find(' ') == std::string::npos;
    return code;
}

std::string lf_decodeAirportNAME(const BglWords& words, uint64_t recordIndex, uint64_t wordCount)
{
    std::string name;
    try {
        const uint64_t length = (gf_bglWord(words, recordIndex) >> 16) & 0xFFFF;
        // A length of 6 or less holds no name bytes.
        const uint64_t count = length > 6 ? std::min<uint64_t>(length - 6, maxNameBytes) : 0;
        for (uint64_t i = 0; i < count; ++i) {
            if (recordIndex + (6 + i) / 4 >= wordCount)
                throw std::out_of_range("name beyond the end of the file");
            name.push_back(static_cast<char>(lf_recordByte(words, recordIndex, 6 + i)));
        }
    } catch (const std::exception& e) {
        // What was read before the end of the file is kept as the name; the caller gets no error.
        gf_logLine(fmt::format("{}EXCEPTION {}", "lf_decodeAirportNAME", e.what()));
    }
    while (!name.empty() && name.back() == '\0')
        name.pop_back();
    return name;
}

std::string lf_parkingNamePrefix(uint32_t nameCode)
{
    if (nameCode < namePrefixes.size())
        return namePrefixes[nameCode];
    // Continues the table with letters: code 12 gives 'A' (65), code 13 gives 'B'.
    return std::string(1, static_cast<char>(nameCode + 53));
}

void lf_addHelipadStand(const BglWords& words, uint64_t recordIndex, BglAirport& airport)
{
    const LatLon position = lf_position(words, recordIndex + 3);
    if (!gf_bglPositionUsable(position)) {
        gf_addScanMessage("lat/lon helipad incorrect (skipped): " + gf_latLonToText(position));
        return;
    }
    // Exact comparison is enough, since equal raw words decode to equal doubles.
    for (const LatLon& seen : airport.helipads)
        if (seen.lat == position.lat && seen.lon == position.lon) {
            gf_addScanMessage("double helipad " + airport.airportName + " (skipped) " + gf_latLonToText(position));
            return;
        }
    airport.helipads.push_back(position);
    BglStand stand;
    stand.id = fmt::format("helipad{}", airport.helipadCounter);
    stand.position = position;
    stand.heading = gf_bglHeading(gf_bglFloat(words, recordIndex + 8));
    // The file gives the full extent here, while a stand holds the radius.
    stand.radiusMetres = gf_bglFloat(words, recordIndex + 7) / 2.0;
    stand.heli = true;
    airport.stands.push_back(std::move(stand));
    // Counts kept helipads only, so the numbers in the ids have no gaps and the counter stays one
    // above the number of helipads.
    ++airport.helipadCounter;
}

void lf_addTaxiParkingStands(const BglWords& words, uint64_t recordIndex, BglAirport& airport, bool& duplicates,
                             bool extended, const std::string& path)
{
    const uint32_t count = gf_bglWord(words, recordIndex + 1) >> 16;
    uint64_t entry = recordIndex + 2;
    for (uint32_t n = 0; n < count; ++n) {
        // Name code in bits 0 to 5, type in 8 to 11, number in 12 to 23 and a count of extra words
        // in 24 to 31. For example, 0x0200C10C is A12 of type 1 with 2 extra words.
        const uint32_t packed = gf_bglWord(words, entry);
        // Entries vary in length: 2 extra words make 11 words, or 12 in the extended form. Worked
        // out before the checks so that a skipped entry still leads to the next one.
        const uint64_t next = entry + 9 + (packed >> 24) + (extended ? 1 : 0);
        const float radius = gf_bglFloat(words, entry + 1);
        const uint32_t type = (packed >> 8) & 0xF;
        // The negated form also skips a NaN radius.
        if (!(radius > 1.0f && radius < 200.0f)) {
            gf_addScanMessage(fmt::format("skipped position with radius {:.1F} meters, in {}", radius, path));
        } else if (type >= 1 && type <= 11) {
            const std::string id = lf_parkingNamePrefix(packed & 0x3F) + fmt::format("{}", (packed >> 12) & 0xFFF);
            const LatLon position = lf_position(words, entry + 7);
            if (!gf_bglPositionUsable(position)) {
                gf_addScanMessage(fmt::format("lat/lon: {}, incorrect (skipped) ", gf_latLonToText(position)));
            } else if (const std::string unique = lf_uniqueId(airport.ids, id); unique.empty()) {
                duplicates = true;
                gf_addScanMessage(fmt::format("{}Warning more then 6 the same ids {}, in {}", "===> ", id, path));
            } else {
                BglStand stand;
                stand.id = unique;
                stand.position = position;
                stand.heading = gf_bglHeading(gf_bglFloat(words, entry + 2));
                stand.radiusMetres = radius;
                stand.cargo = type == 5;
                // True for types 1 to 7, false for 8 to 11.
                stand.ramp = (type & 0x8) == 0;
                // Marks the stand for lf_renameDuplicateStandIds, which relies on the id then
                // ending in exactly one added letter.
                stand.renameMark = unique != id;
                duplicates = duplicates || stand.renameMark;
                airport.stands.push_back(std::move(stand));
            }
        }
        entry = next;
    }
}

} // namespace apx
