// Where an airport's parking file is: the user's airport folders (a file, or a redirect file
// naming another), or the stock archive of the download server; fetching a remote file; the
// learned file that belongs to a parking file; the nearest stand of an airport's file; and
// whether the server's stock file of an airport suits offline learning.
//
// Paths are texts with "/" between the parts; a path is local when it begins with "airports",
// else it is relative to the server's P3D/ folder (archive/stock/EGLL.xml).
#pragma once
#include "airports/airport_list.h"
#include "core/geometry.h"

#include <filesystem>
#include <string>

namespace apx {

extern const std::filesystem::path airportsFolder;     // "airports"
extern const std::filesystem::path myThirdpartyFolder; // "airports/my_thirdparty"
extern const std::filesystem::path myOrbxFolder;       // "airports/my_ORBX"
extern const std::filesystem::path learnedAirportsFolder; // "airports/learned"
extern const std::filesystem::path parkAirportFile;    // "airports/park_airport.xml"
extern const std::filesystem::path nearestStandFile;   // "airport.xml"

// A text that may stand as one file or folder name: not empty, at most 64 bytes, no separator,
// colon or control character, not "." or "..".
bool gf_isSafeFileStem(const std::string& text);
// An airport code that may name a parking file and a download: a safe stem of letters, digits,
// '-', '_' and '.'.
bool gf_isSafeAirportCode(const std::string& icao);

std::string gf_parkingFileName(const std::string& icao);  // "<ICAO>.xml"
std::string gf_redirectFileName(const std::string& icao); // "<ICAO>.txt"
bool lf_isLocalPath(const std::string& path);

// The parking file to use, or the empty text when there is none.
std::string gf_locateParkingFile(const std::string& icao);
// A parking file exists locally (a redirect file is not read) or on the server.
bool gf_parkingFileAvailable(const std::string& icao);
// The server's stock archive holds the airport's file.
bool lf_probeStockFile(const std::string& icao);
// The first line of the redirect file, cut after its last 'l'; false when the file cannot be
// read or has no line.
bool lf_readRedirectFile(const std::filesystem::path& redirect, std::string& path);
// The server's P3D/ + remote path into the local file; "" or "error downloading from online".
std::string lf_readFileFromOnline(const std::string& remotePath, const std::filesystem::path& localPath);
// airports/learned/... for a parking file's path.
std::string lf_learnedFilePath(const std::string& path, const std::string& publisher);
// Nautical miles from the position to the nearest stand of the airport's file, with its id; 100
// when there is none.
double gf_readDestApfForClosestStand(const Airport& airport, LatLon position, std::string& standId);
bool gf_suitableForOfflineLearning(const std::string& icao);

} // namespace apx
