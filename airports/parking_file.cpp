#include "airports/parking_file.h"

#include "airports/parking_file_keys.h"
#include "core/dbase_lookups.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_file.h"
#include "core/text_helpers.h"
#include "core/xml_helpers.h"
#include "core/xml_meta.h"

#include <fmt/format.h>
#include <set>

namespace apx {

namespace {

pugi::xml_attribute parameterValue(const pugi::xml_document& document, const std::string& name, bool& present)
{
    const pugi::xpath_node found = document.select_node(gf_parameterXPath(name).c_str());
    present = static_cast<bool>(found);
    return found.node().attribute("value");
}

bool writeParameters(pugi::xml_node parameters, const AirportParkingFile& file, bool withSettings, bool handmade)
{
    bool ok = gf_appendStringParameter(parameters, keyAirportName, file.airportName) &&
              gf_appendStringParameter(parameters, keyPublisher, file.publisher);
    if (ok && handmade)
        ok = gf_appendStringParameter(parameters, keyHandmade, "true");
    if (ok && (!withSettings || handmade))
        ok = gf_appendIntParameter(parameters, keyAltitude, file.altitude);
    if (ok)
        ok = gf_appendIntParameter(parameters, keyNumParkpos, static_cast<int32_t>(file.stands.size()));
    if (ok && handmade)
        ok = gf_appendIntParameter(parameters, keyQfReal, file.qualityReal) &&
             gf_appendIntParameter(parameters, keyQfSoft, file.qualitySoft);
    if (ok && file.publisher == "unknown")
        ok = gf_appendStringParameter(parameters, "BGLpath", file.bglPath);
    if (!ok || !withSettings)
        return ok;
    ok = gf_appendIntParameter(parameters, LATERAL_RANGE.name, LATERAL_RANGE.value) &&
         gf_appendBoolParameter(parameters, AUTO_RANGE.name, AUTO_RANGE.value) &&
         gf_appendBoolParameter(parameters, WEEK.name, WEEK.value) &&
         gf_appendBoolParameter(parameters, PARK_FAKE.name, PARK_FAKE.value) &&
         gf_appendBoolParameter(parameters, PARK_SOFT.name, PARK_SOFT.value) &&
         gf_appendIntParameter(parameters, parking_percentage.name, parking_percentage.value) &&
         gf_appendBoolParameter(parameters, INITIAL_LOAD_ONLY.name, INITIAL_LOAD_ONLY.value) &&
         gf_appendIntParameter(parameters, MAX_FIT.name, MAX_FIT.value);
    if (ok && MAX_LIVE.value >= 0)
        ok = gf_appendIntParameter(parameters, MAX_LIVE.name, MAX_LIVE.value);
    return ok && gf_appendBoolParameter(parameters, LEARN_SOFT.name, LEARN_SOFT.value);
}

void writeFullForm(pugi::xml_node parkpos, const Stand& stand)
{
    parkpos.append_attribute("latitude") = fmt::format("{:.6f}", stand.position.lat).c_str();
    parkpos.append_attribute("longitude") = fmt::format("{:.6f}", stand.position.lon).c_str();
    parkpos.append_attribute("heading") = fmt::format("{:.1F}", stand.heading * radToDeg).c_str();
    parkpos.append_attribute("radius") = fmt::format("{:.1F}", stand.radius * metresPerNm).c_str();
    if (stand.heli)
        parkpos.append_attribute("heli") = "true";
    else
        parkpos.append_attribute("cargo") = stand.cargo ? "true" : "false";
    parkpos.append_attribute("ramp") = stand.ramp ? "true" : "false";
    if (stand.manual)
        parkpos.append_attribute("manual") = "true";
}

void writeChangeForm(pugi::xml_node parkpos, const Stand& stand)
{
    if (stand.radiusChanged) {
        parkpos.append_attribute("radius_change") = "true";
        parkpos.append_attribute("radius") = fmt::format("{:.1F}", stand.radius * metresPerNm).c_str();
    }
    if (stand.cargoChanged) {
        parkpos.append_attribute("cargo_change") = "true";
        parkpos.append_attribute("cargo") = stand.cargo ? "true" : "false";
    }
}

void writeOpt(pugi::xml_node opt, const StandOption& option)
{
    opt.append_attribute("reg") = option.registration.c_str();
    if (!gf_firstKnownSpelling(option.registration)) {
        opt.append_attribute("airl") = option.airline.c_str();
        opt.append_attribute("type") = option.type.c_str();
    }
    if (option.soft)
        opt.append_attribute("soft") = "true";
    opt.append_attribute("day") = option.day;
    opt.append_attribute("hh") = lf_bitset2hours(option.hours).c_str();
    const std::string callsigns =
        option.secondCallsign.empty() ? option.callsign : option.callsign + callsignSeparator + option.secondCallsign;
    if (!callsigns.empty())
        opt.append_attribute("cs") = callsigns.c_str();
}

void writeParkPos(pugi::xml_node parkpos, const Stand& stand, bool withSettings, bool handmade)
{
    parkpos.append_attribute("id") = stand.id.c_str();
    if (!withSettings) {
        writeFullForm(parkpos, stand);
        return;
    }
    // A hand-made file replaces every stand when it is read back, so it must keep each stand
    // whole, also one whose radius or cargo flag changed.
    if (stand.manual || handmade)
        writeFullForm(parkpos, stand);
    else if (stand.radiusChanged || stand.cargoChanged)
        writeChangeForm(parkpos, stand);
    for (const StandOption& option : stand.options)
        if (option.sequence != 0)
            writeOpt(parkpos.append_child("opt"), option);
}

} // namespace

bool AirportParkingFile::save(const std::filesystem::path& path, bool withSettings) const
{
    pugi::xml_document document;
    if (!gf_writeMeta(document))
        return false;
    const bool handmade = parkAirport.handmade;
    pugi::xml_node parameters = document.append_child("parameters");
    if (!parameters || !writeParameters(parameters, *this, withSettings, handmade))
        return false;
    pugi::xml_node parkpositions = document.append_child("parkpositions");
    if (!parkpositions)
        return false;
    for (const Stand& stand : stands)
        writeParkPos(parkpositions.append_child("parkpos"), stand, withSettings, handmade);
    return gf_saveXml(document, path);
}

std::pair<std::string, std::string> lf_readOptAirlineType(const pugi::xml_node& opt)
{
    return {opt.attribute("airl").value(), opt.attribute("type").value()};
}

std::optional<StandOption> lf_readOption(const pugi::xml_node& opt, bool skipTowing)
{
    StandOption option;
    std::string second;
    option.callsign = gf_splitAtColon(opt.attribute("cs").value(), second);
    option.secondCallsign = std::move(second);
    if (skipTowing && option.callsign.starts_with(towingCallsignPrefix))
        return std::nullopt;
    option.registration = opt.attribute("reg").value();
    if (const std::optional<DbaseRegistration> known = gf_firstKnownSpelling(option.registration)) {
        option.airline = known->operatorCode.empty() ? known->airline : known->operatorCode;
        option.type = known->type;
    } else {
        std::tie(option.airline, option.type) = lf_readOptAirlineType(opt);
    }
    option.soft = opt.attribute("soft").as_bool();
    option.day = opt.attribute("day").as_int();
    option.hours = lf_hours2bitset(opt.attribute("hh").value());
    return option;
}

void lf_readParkPositions(const pugi::xml_document& document)
{
    const pugi::xml_node parkpositions = document.child("parkpositions");
    if (!parkpositions)
        return;
    std::set<std::string> ids;
    for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
        std::string id = parkpos.attribute("id").value();
        if (!ids.insert(id).second)
            throw UserErrorException(94, "Parking position " + id + " appears more than once?");
        const LatLon position{gf_attributeAsDouble(parkpos, "latitude"), gf_attributeAsDouble(parkpos, "longitude")};
        const double radiusMetres = gf_attributeAsDouble(parkpos, "radius");
        std::vector<StandOption> options;
        options.reserve(128);
        int32_t sequence = 0;
        for (const pugi::xml_node opt : parkpos.children("opt")) {
            std::optional<StandOption> option = lf_readOption(opt, true);
            if (!option)
                continue;
            option->sequence = ++sequence;
            options.push_back(std::move(*option));
        }
        options.shrink_to_fit();
        const bool heli = gf_attributeAsBool(parkpos, "heli");
        const bool ramp = gf_attributeAsBool(parkpos, "ramp");
        const bool cargo = gf_attributeAsBool(parkpos, "cargo");
        const double heading = gf_attributeAsDouble(parkpos, "heading") * degToRad;
        parkAirport.stands.emplace_back(std::move(id), std::move(options), position, heading, radiusMetres, cargo,
                                        ramp, heli);
    }
}

std::optional<bool> lf_readBoolParameter(const pugi::xml_document& document, const std::string& name)
{
    bool present = false;
    const pugi::xml_attribute value = parameterValue(document, name, present);
    if (!present)
        return std::nullopt;
    return value.as_bool();
}

std::optional<int32_t> lf_readIntParameter(const pugi::xml_document& document, const std::string& name)
{
    bool present = false;
    const pugi::xml_attribute value = parameterValue(document, name, present);
    if (!present)
        return std::nullopt;
    return value.as_int();
}

std::optional<std::string> lf_readStringParameter(const pugi::xml_document& document, const std::string& name)
{
    bool present = false;
    const pugi::xml_attribute value = parameterValue(document, name, present);
    if (!present)
        return std::nullopt;
    return std::string(value.value());
}

} // namespace apx
