// bglgen SOURCE TARGET: writes the BGL airport file described by SOURCE, a text file of lines
//   airport ICAO ALTITUDE_FT NAME...
//   parking ID TYPE LATITUDE LONGITUDE HEADING RADIUS_M
//   helipad LATITUDE LONGITUDE HEADING SIZE_M
// where ID is digits (no prefix) or one capital letter followed by digits; '#' starts a comment.
#include "tests/airports/bgl_builder.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using apx::test::BglAirportDraft;

// Splits a parking ID into an optional capital letter and a number. The letter becomes a code
// counted from 12 for A, so "B12" gives nameCode 13 and number 12; without a letter nameCode keeps
// the default of BglParking. Numbers from 4096 up are refused.
bool parseId(const std::string& id, apx::test::BglParking& parking)
{
    size_t digits = 0;
    if (!id.empty() && std::isupper(static_cast<unsigned char>(id[0]))) {
        parking.nameCode = uint32_t(id[0] - 'A' + 12);
        digits = 1;
    }
    // The first test refuses an empty ID and a lone letter, so the conversion below has at least
    // one digit to work on.
    if (digits >= id.size() || id.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    parking.number = uint32_t(std::stoul(id.substr(digits)));
    return parking.number < 4096;
}

// Adds what one line describes to the airport. Blank and comment lines count as read; false makes
// main stop and name the line.
bool parseLine(const std::string& line, BglAirportDraft& airport)
{
    std::istringstream in(line);
    // The classic locale fixes the dot as the decimal sign, whatever locale the process uses.
    in.imbue(std::locale::classic());
    std::string kind;
    if (!(in >> kind) || kind[0] == '#')
        return true;
    if (kind == "airport") {
        double feet = 0;
        in >> airport.icao >> feet;
        std::string name;
        std::getline(in >> std::ws, name);
        // One foot is 304.8 mm, so 1000 ft is stored as 304800.
        airport.altitudeMm = int32_t(std::lround(feet * 304.8));
        airport.names = {name};
        // Reaching the end of the line counts as success, so a line that ends after the altitude
        // is accepted with an empty name.
        return bool(in) || in.eof();
    }
    if (kind == "parking") {
        apx::test::BglParking parking;
        std::string id;
        in >> id >> parking.type >> parking.lat >> parking.lon >> parking.heading >> parking.radius;
        // The entry is stored before its ID is parsed, because parseId fills the stored copy in
        // place. On failure main returns without writing the airport.
        airport.parkings.push_back(parking);
        return !in.fail() && parseId(id, airport.parkings.back());
    }
    if (kind == "helipad") {
        apx::test::BglHelipad pad;
        in >> pad.lat >> pad.lon >> pad.heading >> pad.size;
        airport.helipads.push_back(pad);
        return !in.fail();
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bglgen SOURCE TARGET\n";
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::cerr << "bglgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    BglAirportDraft airport;
    std::string line;
    // Comment and blank lines are counted too, so the number in the message matches the one a text
    // editor shows.
    for (int number = 1; std::getline(source, line); ++number)
        if (!parseLine(line, airport)) {
            std::cerr << "bglgen: " << argv[1] << ":" << number << ": cannot read the line\n";
            return 1;
        }
    apx::test::BglSectionDraft section;
    section.airports = {airport};
    apx::test::BglFileDraft file;
    file.sections = {section};
    const std::filesystem::path target = argv[2];
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << apx::test::bglFile(file);
    return out.good() ? 0 : 1;
}
