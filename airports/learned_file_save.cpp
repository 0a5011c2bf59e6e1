#include "airports/learned_file_save.h"

#include "airports/park_airport_load.h"
#include "airports/parking_file.h"
#include "airports/parking_services.h"
#include "airports/quality_factor.h"
#include "airports/stand_table.h"
#include "airports/stand_use.h"
#include "core/time.h"
#include "shell/main_window.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

namespace {

// A stand with only its learned uses; none when it has nothing of its own to keep.
std::optional<Stand> learnedPartOf(const Stand& stand)
{
    Stand kept = stand;
    std::erase_if(kept.options, [](const StandOption& option) { return !option.learned; });
    if (kept.options.empty() && !kept.manual && !kept.radiusChanged && !kept.cargoChanged)
        return std::nullopt;
    return kept;
}

AirportParkingFile learnedFile()
{
    AirportParkingFile file;
    file.icao = parkAirport.airport.icao;
    file.airportName = parkAirport.fileInfo.airportName;
    file.publisher = parkAirport.fileInfo.publisher;
    file.altitude = parkAirport.fileInfo.altitude;
    file.trafficWeek = 0;
    if (parkAirport.handmade) {
        const QualityFactors factors = lf_QualityFactor();
        file.qualityReal = factors.real;
        file.qualitySoft = factors.soft;
        file.stands = parkAirport.stands;
        return file;
    }
    file.qualityReal = 0;
    file.qualitySoft = 0;
    for (const Stand& stand : parkAirport.stands)
        if (std::optional<Stand> kept = learnedPartOf(stand))
            file.stands.push_back(std::move(*kept));
    return file;
}

} // namespace

void gf_saveLearnedFile()
{
    // An option left out of the last computation is as much part of what was learned as any
    // other; the stand table is emptied after the save.
    for (Stand& stand : parkAirport.stands)
        gf_numberOptions(stand);
    const AirportParkingFile file = learnedFile();
    // The load chose this path by the parking file and its publisher; saving there again makes
    // the next load find what was learned.
    const fs::path path = parkAirport.learnedPath;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    // A learned file that was not applied whole keeps its .0 copy, so nothing of it is lost.
    if (parkAirport.learnedFileIncomplete && fs::exists(path))
        lf_backupLearnedFile(path);
    const int32_t updates = parkAirport.standUpdateCount;
    if (file.save(path, true))
        mainWindow.showStatus(fmt::format("{}{} \"{}\" saved with {} update{} {}", gf_utcClockText(),
                                          parkAirport.handmade ? " handmade" : "", path.generic_string(), updates,
                                          updates == 1 || updates < 0 ? "" : "s",
                                          parkChangesPending ? "and one or more parameter changes" : ""),
                              true);
    else
        mainWindow.showStatus(
            fmt::format("{} saving \"{}\" did not succeed", gf_utcClockText(), path.generic_string()), true);
    parkAirport.standUpdateCount = 0;
    parkChangesPending = false;
}

} // namespace apx
