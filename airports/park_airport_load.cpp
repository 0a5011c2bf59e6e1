#include "airports/park_airport_load.h"

#include "airports/parking_file.h"
#include "airports/parking_file_location.h"
#include "airports/parking_file_keys.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_file.h"
#include "core/text_helpers.h"
#include "core/xml_helpers.h"
#include "core/xml_meta.h"
#include "shell/auto_range.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "airports/parking_services.h"

#include <algorithm>
#include <fmt/format.h>
#include <system_error>

namespace fs = std::filesystem;

namespace apx {

namespace {

void logSetting(const std::string& name, const auto& value)
{
    gf_logIndented(fmt::format("{:24}: {}", name, value));
}

void applyBool(const pugi::xml_document& document, CheckBoxParameter& parameter)
{
    if (const std::optional<bool> value = lf_readBoolParameter(document, parameter.name)) {
        parameter.value = *value;
        parameter.setCheckMark();
        logSetting(parameter.name, *value);
    }
}

void applyAutoRangeSteps()
{
    if (AUTO_RANGE.value) {
        g_manualRange = LATERAL_RANGE.value.load();
        gf_setAutoRange();
        LATERAL_RANGE.enable(false);
    } else {
        LATERAL_RANGE.enable(true);
        gf_setLateralRange(g_manualRange);
        mainWindow.clearStatus();
    }
    LATERAL_RANGE.showValue();
    g_tenMileRange = AUTO_RANGE.value && lateralRangeNm == 10.0;
}

void applySettings(const pugi::xml_document& document)
{
    applyBool(document, LEARN_SOFT);
    if (const std::optional<int32_t> maxLive = lf_readIntParameter(document, MAX_LIVE.name)) {
        MAX_LIVE.value = std::clamp(*maxLive, -1, 300);
        logSetting(MAX_LIVE.name, MAX_LIVE.value.load());
    } else {
        MAX_LIVE.value = -1;
    }
    MAX_LIVE.showValue();
    if (const std::optional<int32_t> range = lf_readIntParameter(document, LATERAL_RANGE.name)) {
        gf_setLateralRange(*range);
        LATERAL_RANGE.showValue();
        LATERAL_RANGE.enable(true);
        logSetting(LATERAL_RANGE.name, LATERAL_RANGE.value.load());
    }
    if (const std::optional<bool> autoRange = lf_readBoolParameter(document, AUTO_RANGE.name)) {
        AUTO_RANGE.value = *autoRange;
        AUTO_RANGE.setCheckMark();
        logSetting(AUTO_RANGE.name, *autoRange);
        applyAutoRangeSteps();
    }
    applyBool(document, PARK_FAKE);
    applyBool(document, WEEK);
    applyBool(document, PARK_SOFT);
    if (const std::optional<int32_t> percentage = lf_readIntParameter(document, parking_percentage.name)) {
        parking_percentage.value = *percentage;
        logSetting(parking_percentage.name, *percentage);
    } else {
        parking_percentage.value = 30;
    }
    parking_percentage.showValue();
    applyBool(document, INITIAL_LOAD_ONLY);
    if (const std::optional<int32_t> maxFit = lf_readIntParameter(document, MAX_FIT.name))
        lf_setMaxFit(*maxFit);
    else if (const std::optional<int32_t> older = lf_readIntParameter(document, "MAX_FIT_WEEK"))
        lf_setMaxFit(*older);
}

bool hasStand(const std::string& id)
{
    return std::any_of(parkAirport.stands.begin(), parkAirport.stands.end(),
                       [&](const Stand& stand) { return stand.id == id; });
}

std::vector<StandOption> learnedOptions(const pugi::xml_node& parkpos, int32_t sequence)
{
    std::vector<StandOption> options;
    for (const pugi::xml_node opt : parkpos.children("opt")) {
        StandOption option = *lf_readOption(opt, false);
        option.learned = true;
        option.sequence = ++sequence;
        options.push_back(std::move(option));
    }
    return options;
}

void addManualStand(const pugi::xml_node& parkpos, const std::string& id, const std::string& learnedPath)
{
    if (hasStand(id)) {
        gf_logWarning(fmt::format("manually created standid {} already exists in {}", id, learnedPath));
        parkAirport.learnedFileIncomplete = true;
        return;
    }
    const LatLon position{gf_attributeAsDouble(parkpos, "latitude"), gf_attributeAsDouble(parkpos, "longitude")};
    const double radiusMetres = gf_attributeAsDouble(parkpos, "radius");
    if (!lf_positionIsSet(position) || radiusMetres == 0.0) {
        gf_logWarning(fmt::format("manually created standid {} misses correct attributes in {}", id, learnedPath));
        parkAirport.learnedFileIncomplete = true;
        return;
    }
    lf_addManualStand(id, learnedOptions(parkpos, 0), position, gf_attributeAsDouble(parkpos, "heading") * degToRad,
                      radiusMetres, gf_attributeAsBool(parkpos, "cargo"), gf_attributeAsBool(parkpos, "ramp"),
                      gf_attributeAsBool(parkpos, "heli"));
    parkAirport.stands.back().manual = true;
}

void mergeLearnedStands(const pugi::xml_document& document, const std::string& learnedPath)
{
    for (const pugi::xml_node parkpos : document.child("parkpositions").children("parkpos")) {
        const std::string id = parkpos.attribute("id").value();
        if (gf_attributeAsBool(parkpos, "manual")) {
            addManualStand(parkpos, id, learnedPath);
            continue;
        }
        const bool merged = std::any_of(parkAirport.stands.begin(), parkAirport.stands.end(),
                                        [&](Stand& stand) { return lf_mergeLearnedStand(parkpos, stand); });
        if (!merged) {
            gf_logText(fmt::format("learned stand {} in {} not found?", id, learnedPath));
            parkAirport.learnedFileIncomplete = true;
        }
    }
}

void showPanel(const ParkFileInfo& info, const QualityFactors& factors, int32_t standCount)
{
    mainWindow.standCount = standCount;
    mainWindow.parkAirportName.set(info.airportName);
    mainWindow.parkPublisher.set(info.publisher);
    mainWindow.parkFileHandmade = parkAirport.handmade;
    mainWindow.parkQualityText.set(lf_qualityFactorText(factors.real, factors.soft));
    mainWindow.parkFileRead = true;
    mainWindow.invalidate(parkingBand);
}

void readParameters(const pugi::xml_document& document, ParkFileInfo& info)
{
    parkAirport.trafficWeek = lf_readIntParameter(document, keyTrafficWeek).value_or(0);
    info.publisher = lf_readStringParameter(document, keyPublisher).value_or("");
    const std::optional<int32_t> altitude = lf_readIntParameter(document, keyAltitude);
    if (!altitude)
        throw UserErrorException(65, fmt::format("Parameter {} not found", keyAltitude));
    info.altitude = *altitude;
    parkAirport.altitude.store(*altitude);
    info.airportName = lf_readStringParameter(document, keyAirportName).value_or("");
}

std::string loadParkAirport(const std::string& path, const fs::path& localPath, ParkFileInfo& info,
                            QualityFactors& factors)
{
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = gf_loadXmlFile(document, localPath);
    if (!loaded)
        return fmt::format("{} could not be loaded: {}", path, loaded.description());
    if (!gf_readMeta(document))
        return fmt::format("{} but refused to load, copyright problem", path);
    readParameters(document, info);
    lf_readParkPositions(document);
    factors.real = lf_readIntParameter(document, keyQfReal).value_or(-1);
    factors.soft = lf_readIntParameter(document, keyQfSoft).value_or(-1);

    const std::string learnedPath = lf_learnedFilePath(path, info.publisher);
    parkAirport.learnedPath = learnedPath;
    if (!fs::exists(learnedPath)) {
        parking_percentage.value = 30;
        parking_percentage.enable(false);
        parking_percentage.showValue();
        gf_logIndented(fmt::format("{:24}: {}%", parking_percentage.name, 30));
    } else {
        lf_readLearned(learnedPath, info);
        factors = lf_QualityFactor();
        if (parkAirport.handmade)
            gf_logText("A handmade airport file overruled the archived file!");
    }
    const auto standCount = static_cast<int32_t>(parkAirport.stands.size());
    lf_numberStands();
    lf_findNeighbourStands();
    parkAirport.qualityReal = factors.real;
    parkAirport.qualitySoft = factors.soft;
    gf_logText(fmt::format("Airport file read from \"{}\" for {}", parkAirport.handmade ? learnedPath : path,
                           info.airportName));
    const std::string factorText = lf_qualityFactorText(factors.real, factors.soft);
    gf_logIndented(fmt::format("{:24}: {}", keyPublisher, info.publisher));
    gf_logIndented(fmt::format("{:24}: {} ft", keyAltitude, info.altitude));
    gf_logIndented(fmt::format("{:24}: {}", keyNumParkpos, standCount));
    gf_logIndented(fmt::format("{:24}: {}", "quality factor", factorText));
    gf_logIndented(fmt::format("{:24}: {}", "RT traffic week", parkAirport.trafficWeek));
    showPanel(info, factors, standCount);
    parkAirport.standsLoaded.store(true, std::memory_order_release);
    flushStaticButton.enable();
    parkChangesPending = false;
    return standCount > 0 ? std::string() : std::string("no stands found");
}

} // namespace

fs::path lf_learnedBackupPath(const fs::path& learnedPath)
{
    fs::path backup = learnedPath;
    backup.replace_extension();
    backup += ".0";
    backup += learnedPath.extension();
    return backup;
}

bool lf_backupLearnedFile(const fs::path& learnedPath)
{
    std::error_code error;
    fs::copy_file(learnedPath, lf_learnedBackupPath(learnedPath), fs::copy_options::overwrite_existing, error);
    return !error;
}

std::string gf_readApf(const std::string& path, ParkFileInfo& info, QualityFactors& factors)
{
    if (parkAirport.airport.icao.empty())
        return "gf_readApf, no park airport set";
    fs::path localPath = path;
    if (!lf_isLocalPath(path)) {
        std::string error = lf_readFileFromOnline(path, parkAirportFile);
        if (!error.empty())
            return error;
        localPath = parkAirportFile;
    }
    parkAirport.handmade = false;
    parkAirport.learnedFileIncomplete = false;
    try {
        return loadParkAirport(path, localPath, info, factors);
    } catch (const UserErrorException&) {
        throw;
    } catch (const std::exception& e) {
        return fmt::format("exception in readApf: {}", e.what());
    }
}

void lf_readLearned(const std::string& learnedPath, ParkFileInfo& info)
{
    try {
        pugi::xml_document document;
        const pugi::xml_parse_result loaded = gf_loadXmlFile(document, learnedPath);
        if (!loaded) {
            std::error_code error;
            fs::copy_file(learnedPath, lf_learnedBackupPath(learnedPath), fs::copy_options::overwrite_existing, error);
            gf_logText(fmt::format("{} found, but could not be loaded, saved as *.0.xml: {}", learnedPath,
                                   loaded.description()));
            return;
        }
        gf_logText(fmt::format("Read from learned airport file: \"{}\"", learnedPath));
        // From here on, a file that is not applied whole must not be overwritten by a save.
        parkAirport.learnedFileIncomplete = true;
        if (!gf_readMeta(document))
            return;
        const std::string learnedName = lf_readStringParameter(document, keyAirportName).value_or("");
        if (learnedName != info.airportName)
            mainWindow.showStatus(
                fmt::format("Warning: learned file airport name: \"{}\" differs from archived file airport name: \"{}\"",
                            learnedName, info.airportName),
                true);
        applySettings(document);
        if (const std::optional<std::string> handmade = lf_readStringParameter(document, keyHandmade)) {
            parkAirport.handmade = true;
            lf_clearStandTable();
            lf_readParkPositions(document);
            logSetting(keyHandmade, *handmade);
            parkAirport.learnedFileIncomplete = false;
            return;
        }
        parkAirport.handmade = false;
        parkAirport.learnedFileIncomplete = false;
        mergeLearnedStands(document, learnedPath);
    } catch (const std::exception& e) {
        parkAirport.learnedFileIncomplete = true;
        gf_logText(fmt::format("exception in lf_readLearned: {}", e.what()));
    }
}

bool lf_mergeLearnedStand(const pugi::xml_node& parkpos, Stand& stand)
{
    if (stand.id != parkpos.attribute("id").value())
        return false;
    if (gf_attributeAsBool(parkpos, "radius_change")) {
        stand.radius = gf_attributeAsDouble(parkpos, "radius") / metresPerNm;
        stand.radiusChanged = true;
    }
    if (gf_attributeAsBool(parkpos, "cargo_change")) {
        stand.cargo = gf_attributeAsBool(parkpos, "cargo");
        stand.cargoChanged = true;
    }
    int32_t next = stand.options.empty() ? 1 : stand.options.back().sequence + 1;
    for (const pugi::xml_node opt : parkpos.children("opt")) {
        StandOption option = *lf_readOption(opt, false);
        const bool known = std::any_of(stand.options.begin(), stand.options.end(),
                                       [&](const StandOption& existing) { return lf_sameOption(existing, option); });
        if (known)
            continue;
        option.learned = true;
        option.sequence = next++;
        stand.options.push_back(std::move(option));
    }
    return true;
}

bool lf_sameOption(const StandOption& a, const StandOption& b)
{
    return a.day == b.day && a.soft == b.soft && a.registration == b.registration && a.airline == b.airline &&
           a.type == b.type && (a.hours & b.hours).any();
}

void lf_setMaxFit(int32_t halfHours)
{
    MAX_FIT.value = std::clamp(halfHours, 0, 47);
    const float hours = static_cast<float>(MAX_FIT.value) * 0.5f + 0.5f;
    MAX_FIT_FL.value = hours;
    MAX_FIT_FL.showValue();
    gf_logIndented(fmt::format("{:24}: {} (max number of half hours, is {} hrs decimal)", MAX_FIT.name,
                               MAX_FIT.value.load(), gf_floatToText(hours)));
}

} // namespace apx
