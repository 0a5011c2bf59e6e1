// Writes small BGL files with airport records for the tests and the sample data: one file
// header, a section table, one subsection entry per section and the records of each section.
// Every size field can be overridden, so that broken files can be made as well.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apx::test {

// The defaults describe a valid stand, so a test sets just the fields it is about. airlineCodes is
// a count; each code is written as four zero bytes.
struct BglParking {
    uint32_t nameCode = 0;
    uint32_t type = 9;
    uint32_t number = 1;
    float radius = 20.0f;
    float heading = 90.0f;
    double lat = 51.47;
    double lon = -0.45;
    uint32_t airlineCodes = 0;
};

struct BglHelipad {
    double lat = 51.46;
    double lon = -0.44;
    float size = 30.0f;
    float heading = 45.0f;
};

struct BglAirportDraft {
    bool extended = false;
    std::string icao = "EGLL";
    // Written as it is in place of the encoded icao, for codes that bglEncodeIcao cannot produce.
    std::optional<uint32_t> rawIcao;
    int32_t altitudeMm = 25298; // 83 ft
    std::vector<std::string> names;
    std::vector<BglHelipad> helipads;
    std::vector<BglParking> parkings;
    // Written before the parkings when set; a parking count beyond the entries when set.
    std::optional<uint32_t> parkingCount;
    // This and nameLength change the stored size alone; the bytes that follow keep their true
    // length.
    std::optional<uint32_t> taxiParkingSize;
    std::optional<uint32_t> nameLength;
    // Written after the name subrecords: (id, size) of records with zero bytes.
    std::vector<std::pair<uint16_t, uint32_t>> extraSubrecords;
};

struct BglSectionDraft {
    uint32_t type = 3;
    uint32_t sizeIndicator = 1;
    std::vector<BglAirportDraft> airports;
    // A filler record (id 1, 8 bytes) in front of the airports.
    bool filler = false;
    // Replaces the offset stored in the section table, while the subsection entry stays where it
    // is.
    std::optional<uint32_t> subsectionOffset;
};

struct BglFileDraft {
    std::vector<BglSectionDraft> sections;
    std::optional<uint32_t> sectionCount;
};

// Reads the code as a number in base 38, digits being 2 to 11 and letters 12 to 37, and shifts it
// left by five bits. EGLL is 16, 18, 23, 23, which gives 904841 and after the shift 28954912.
// Takes digits and capital letters; other characters give meaningless values.
inline uint32_t bglEncodeIcao(const std::string& icao)
{
    uint32_t v = 0;
    for (char c : icao)
        v = v * 38 + (c >= '0' && c <= '9' ? uint32_t(c - '0' + 2) : uint32_t(c - 'A' + 12));
    return v << 5;
}

// Latitude counts down from the north pole: 90 gives 0, the equator 268435456. Longitude counts up
// from -180, so 0 degrees gives 402653184.
inline uint32_t bglEncodeLat(double lat) { return uint32_t(std::llround((90.0 - lat) * 536870912.0 / 180.0)); }
inline uint32_t bglEncodeLon(double lon) { return uint32_t(std::llround((lon + 180.0) * 805306368.0 / 360.0)); }

class BglBytes {
public:
    std::string bytes;
    void u8(uint8_t v) { bytes.push_back(char(v)); }
    // Low byte first, and u32 builds on this, so the files are little-endian on whatever machine
    // runs the tests.
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void zeros(size_t n) { bytes.append(n, '\0'); }
    // Overwrites four bytes that must already be there; it is used for offsets and sizes known
    // only after later parts are written.
    void put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(v >> (8 * i));
    }
    // Six bytes in all. The size written into a record counts these six as well.
    void header(uint16_t id, uint32_t size) { u16(id); u32(size); }
};

inline std::string bglAirportRecord(const BglAirportDraft& a)
{
    BglBytes r;
    // The size stays zero until the whole record is built and is filled in at the end. The
    // altitude lands at byte 20 and the code at byte 40; subrecords start at byte 56, or 60 in the
    // extended form.
    r.header(a.extended ? 0xAB : 0x3C, 0);
    r.zeros(14);
    r.u32(uint32_t(a.altitudeMm));
    r.zeros(16);
    r.u32(a.rawIcao ? *a.rawIcao : bglEncodeIcao(a.icao));
    r.zeros(a.extended ? 16 : 12);
    for (const std::string& name : a.names) {
        // Rounded up to a multiple of four: a name of 8 letters needs 14 bytes and gets 16, the
        // last two being zeros.
        const uint32_t size = uint32_t((6 + name.size() + 3) / 4 * 4);
        r.header(0x19, a.nameLength ? *a.nameLength : size);
        r.bytes += name;
        r.zeros(size - 6 - name.size());
    }
    for (const auto& [id, size] : a.extraSubrecords) {
        r.header(id, size);
        // A stated size of 6 or less still gets two zero bytes, so a record with size 0 takes 8
        // bytes in the file.
        r.zeros(size > 6 ? size - 6 : 2);
    }
    for (const BglHelipad& h : a.helipads) {
        // 36 is the true length: 6 for the header, 6 zeros, 8 for the position, 8 zeros and 8 for
        // size and heading.
        r.header(0x26, 36);
        r.zeros(6);
        r.u32(bglEncodeLon(h.lon));
        r.u32(bglEncodeLat(h.lat));
        r.zeros(8);
        r.f32(h.size);
        r.f32(h.heading);
    }
    // A set parkingCount is enough to write the subrecord, which then states a count without
    // having entries.
    if (!a.parkings.empty() || a.parkingCount) {
        const size_t start = r.bytes.size();
        r.header(a.extended ? 0xAD : 0x3D, 0);
        r.u16(uint16_t(a.parkingCount ? *a.parkingCount : a.parkings.size()));
        for (const BglParking& p : a.parkings) {
            // Name in bits 0 to 5, type in 8 to 11, number in 12 to 23, count of airline codes
            // from 24 up. The defaults, type 9 and number 1, give 0x1900.
            r.u32((p.nameCode & 0x3F) | (p.type & 0xF) << 8 | (p.number & 0xFFF) << 12 | p.airlineCodes << 24);
            r.f32(p.radius);
            r.f32(p.heading);
            r.zeros(16);
            r.u32(bglEncodeLon(p.lon));
            r.u32(bglEncodeLat(p.lat));
            // An entry is 36 bytes, plus 4 for each airline code and 4 more in the extended form.
            r.zeros(4 * p.airlineCodes + (a.extended ? 4 : 0));
        }
        const uint32_t size = a.taxiParkingSize ? *a.taxiParkingSize : uint32_t(r.bytes.size() - start);
        // The size field follows the two bytes of the id, low byte first.
        r.bytes[start + 2] = char(size);
        r.bytes[start + 3] = char(size >> 8);
        r.bytes[start + 4] = char(size >> 16);
        r.bytes[start + 5] = char(size >> 24);
    }
    const uint32_t size = uint32_t(r.bytes.size());
    for (int i = 0; i < 4; ++i)
        r.bytes[2 + i] = char(size >> (8 * i));
    return r.bytes;
}

inline std::string bglFile(const BglFileDraft& draft)
{
    const size_t n = draft.sections.size();
    BglBytes f;
    // The header is 56 bytes long, the number stored in its second field, so the section table
    // starts at byte 56.
    f.u32(0x19920201);
    f.u32(56);
    f.zeros(12);
    f.u32(draft.sectionCount ? *draft.sectionCount : uint32_t(n));
    f.zeros(32);
    const size_t table = f.bytes.size();
    // Reserved now and filled in the loop, since the offsets are known only once the earlier
    // sections are written.
    f.zeros(20 * n);
    for (size_t i = 0; i < n; ++i) {
        const BglSectionDraft& s = draft.sections[i];
        const size_t subsection = f.bytes.size();
        // The subsection entry comes directly before its records. With a single section the table
        // is at 56, this entry at 76 and the first record at 92.
        f.zeros(16);
        std::string records;
        if (s.filler) {
            BglBytes filler;
            filler.header(1, 8);
            filler.zeros(2);
            records += filler.bytes;
        }
        for (const BglAirportDraft& a : s.airports)
            records += bglAirportRecord(a);
        const size_t recordStart = f.bytes.size();
        f.bytes += records;
        f.put32(table + 20 * i, s.type);
        f.put32(table + 20 * i + 4, s.sizeIndicator);
        f.put32(table + 20 * i + 8, 1);
        f.put32(table + 20 * i + 12, s.subsectionOffset ? *s.subsectionOffset : uint32_t(subsection));
        // Counts the 16 bytes of the subsection entry together with the records, unlike the size
        // in the entry itself.
        f.put32(table + 20 * i + 16, uint32_t(16 + records.size()));
        f.put32(subsection + 8, uint32_t(recordStart));
        f.put32(subsection + 12, uint32_t(records.size()));
    }
    return f.bytes;
}

} // namespace apx::test
