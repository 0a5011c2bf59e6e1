/*
 * Writes small AceXML flight plans that give an aircraft's origin, destination and flight rules,
 * and manages the folder that holds them. gf_createFlightPlanFolder must run first, because it
 * sets flightPlanFolder, and gf_writeFlightPlan refuses paths while that is empty. The text is put
 * together in memory, with the feed's strings escaped, and then written in one go.
 * gf_removeFlightPlanFolder deletes the folder with its contents.
 */
#include "traffic/flight_plan.h"

#include "core/data_folders.h"
#include "core/log.h"
#include "core/text_file_format.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

#include <fstream>

namespace apx {

namespace fs = std::filesystem;

fs::path flightPlanFolder;

namespace {

// Origin and destination come from the feed: markup and control characters must not change
// the document the simulator parses.
std::string lf_xmlText(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default:
            // The cast keeps bytes from 0x80 up, such as UTF-8 sequences: where char is signed
            // they are negative and would be dropped as control characters.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                escaped += c;
        }
    }
    return escaped;
}

std::string_view lf_flightType(int32_t category)
{
    return category == Buzjets || category == Large || category == Heavy ? "IFR" : "VFR";
}

std::string lf_flightPlanText(const LiveAircraft& aircraft)
{
    return fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>{0}"
                       "<SimBase.Document Type=\"AceXML\" version=\"4,3\">{0}"
                       "<FlightPlan.FlightPlan>{0}"
                       "<FPType>{1}</FPType>{0}"
                       "<DepartureID>{2}</DepartureID>{0}"
                       "<DestinationID>{3}</DestinationID>{0}"
                       "</FlightPlan.FlightPlan>{0}"
                       "</SimBase.Document>{0}",
                       lineEnd, lf_flightType(aircraft.category), lf_xmlText(aircraft.origin),
                       lf_xmlText(aircraft.destination));
}

// Normalizing comes before the comparison, so orig_dest/../x.pln does not count as inside. Files
// in subfolders are refused too, since the parent must be the folder itself.
bool lf_insideFlightPlanFolder(const fs::path& path)
{
    return !flightPlanFolder.empty() && path.has_filename() &&
           path.lexically_normal().parent_path() == flightPlanFolder.lexically_normal();
}

} // namespace

fs::path gf_flightPlanFileName(uint32_t objectId)
{
    return fmt::format("{}.pln", objectId);
}

bool gf_writeFlightPlan(const fs::path& path, const LiveAircraft& aircraft)
{
    if (!lf_insideFlightPlanFolder(path))
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file << lf_flightPlanText(aircraft);
    file.flush();
    file.close();
    // Closing can still fail to write buffered data, so the stream is checked only afterwards.
    return !file.fail();
}

bool gf_createFlightPlanFolder()
{
    flightPlanFolder = dataFolder / "orig_dest";
    // create_directory makes one level only, so the parent has to exist before the plan folder.
    if (!fs::exists(dataFolder))
        fs::create_directory(dataFolder);
    if (!fs::exists(flightPlanFolder))
        fs::create_directory(flightPlanFolder);
    return fs::exists(flightPlanFolder);
}

bool gf_removeFlightPlanFolder()
{
    try {
        if (!flightPlanFolder.empty() && fs::exists(flightPlanFolder))
            fs::remove_all(flightPlanFolder);
    } catch (const std::exception& e) {
        gf_logText(fmt::format("gf_removeFlightPlanFolder: {}", e.what()));
    }
    // The disk decides the result: a removal that failed halfway leaves the folder and returns
    // false.
    return flightPlanFolder.empty() || !fs::exists(flightPlanFolder);
}

} // namespace apx
