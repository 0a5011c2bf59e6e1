/*
 * Keeps one process-wide airport list and answers lookups from it by linear search.
 * gf_readAirportList has to run first, as the lookups find nothing until then. It sets listRead
 * only after loading and sorting, so a failed read is tried again at the next call, while a
 * successful one lasts until gf_forgetAirportList. Where two airports compete for a position,
 * gf_closestAirport lets the distance to their parking stands decide.
 */
#include "airports/airport_list.h"

#include "airports/parking_file_location.h"
#include "core/data_folders.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/xml_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>
#include <pugixml.hpp>
#include <stdexcept>

namespace apx {

namespace {

std::vector<Airport> airports;
bool listRead = false;

constexpr double atAirportNm = 5.0;

// The leading number of the text as strtod reads it; a text without one, or out of range,
// is an error.
template <typename Number>
Number numberAttribute(const pugi::xml_node& node, const char* name, Number (*parse)(const char*, char**))
{
    // A missing attribute yields an empty text in pugixml and so ends in the "no number" error
    // below.
    const char* text = node.attribute(name).value();
    char* end = nullptr;
    // The parse functions set errno on a range error but do not reset it, so an older value would
    // be mistaken for one.
    errno = 0;
    const Number value = parse(text, &end);
    // Text after the number is ignored: "364.5 ft" gives 364.5.
    if (end == text)
        throw std::invalid_argument(fmt::format("attribute {} of airport {}: no number", name,
                                                node.attribute("code").value()));
    if (errno == ERANGE)
        throw std::out_of_range(fmt::format("attribute {} of airport {}: out of range", name,
                                            node.attribute("code").value()));
    return value;
}

double numberAttribute(const pugi::xml_node& node, const char* name) { return numberAttribute(node, name, std::strtod); }
float floatAttribute(const pugi::xml_node& node, const char* name) { return numberAttribute(node, name, std::strtof); }

void loadAirports(const std::filesystem::path& path)
{
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = gf_loadXmlFile(document, path);
    if (!loaded)
        throw std::runtime_error(fmt::format("{} not loaded {}", path.string(), loaded.description()));
    const pugi::xml_node root = document.child("airports");
    if (!root)
        throw std::runtime_error(fmt::format("{} not found", path.string()));
    // One airport with an unusable number ends the whole load, since the exception leaves this
    // loop.
    for (const pugi::xml_node node : root.children("airport")) {
        Airport airport;
        airport.icao = node.attribute("code").value();
        airport.iata = node.attribute("iata").value();
        airport.latitude = numberAttribute(node, "lat");
        airport.longitude = numberAttribute(node, "lon");
        airport.elevation = floatAttribute(node, "alt");
        airports.push_back(std::move(airport));
    }
}

} // namespace

std::string Airport::displayName() const
{
    std::string name = icao.empty() ? "?" : icao;
    if (!iata.empty())
        name += " (" + iata + ")";
    return name;
}

std::filesystem::path gf_airportListPath()
{
    return input / "airports_p3d.xml";
}

bool gf_readAirportList()
{
    // A file without airports also counts as read: later calls return false without opening it
    // again.
    if (listRead)
        return !airports.empty();
    const std::filesystem::path path = gf_airportListPath();
    try {
        airports.clear();
        airports.reserve(44000);
        loadAirports(path);
        // Puts airports with the same code side by side; their order among themselves is not
        // defined.
        std::sort(airports.begin(), airports.end(),
                  [](const Airport& a, const Airport& b) { return a.icao < b.icao; });
        gf_logText(fmt::format("{} airports read from \"{}\"", airports.size(), path.string()));
        airports.shrink_to_fit();
        listRead = true;
        return !airports.empty();
    } catch (const std::exception& e) {
        // A failed read leaves nothing half-read behind for the lookups.
        airports.clear();
        throw UserErrorException(88, e.what());
    }
}

void gf_forgetAirportList()
{
    airports.clear();
    listRead = false;
}

const std::vector<Airport>& gf_airportList()
{
    // A reference to the live list, so a later read or gf_forgetAirportList changes what the
    // caller sees and invalidates iterators into it.
    return airports;
}

std::optional<Airport> gf_findAirport(const std::string& icao)
{
    for (const Airport& airport : airports)
        if (airport.icao == icao)
            return airport;
    return std::nullopt;
}

std::optional<Airport> gf_closestAirport(LatLon position)
{
    const Airport* best = nullptr;
    const Airport* neighbour = nullptr;
    // Any start value above atAirportNm works, because it must let the first airport in range
    // become best.
    double bestDistance = 100.0;
    for (const Airport& airport : airports) {
        const double distance = gf_distanceNm(position, airport.position());
        if (distance <= atAirportNm && distance < bestDistance) {
            // The airport displaced last becomes the neighbour. With distances 4, 3 and 2 nm in
            // list order, the one at 3 nm ends up there.
            if (best)
                neighbour = best;
            best = &airport;
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    if (!neighbour)
        return *best;
    gf_logText(fmt::format("Airport {} is closest, neighbour is {}", best->icao, neighbour->icao));
    std::string bestStand;
    std::string neighbourStand;
    const double bestStandNm = gf_readDestApfForClosestStand(*best, position, bestStand);
    const double neighbourStandNm = gf_readDestApfForClosestStand(*neighbour, position, neighbourStand);
    // Equal stand distances favour the airport whose own position is closer.
    if (bestStandNm <= neighbourStandNm)
        return *best;
    // A nautical mile has 1852 metres: 0.05 nm is logged as 93 meters.
    gf_logText(fmt::format("Airport {} is closest, but stand {} at neighbouring airport {} is closest at {:.0F} meters ...",
                           best->icao, neighbourStand, neighbour->icao, neighbourStandNm * 1852));
    return *neighbour;
}

} // namespace apx
