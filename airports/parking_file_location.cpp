/*
 * Finds the parking file that serves an airport by trying the third-party folder, then the ORBX
 * folder, then the server's stock archive. Codes are screened before a lookup because they become
 * parts of file names and URLs. Within a folder a readable redirect outranks the airport's own
 * file. The server is asked by downloading the file into the working directory and deleting it
 * again, so even a plain availability query can cost network and disk work. The nearest-stand
 * search builds on the same lookup and fetches remote files first.
 */
#include "airports/parking_file_location.h"

#include "airports/parking_file.h"
#include "airports/parking_file_keys.h"
#include "core/download.h"
#include "core/parameter_catalogue.h"
#include "core/log.h"
#include "core/text_files.h"
#include "core/xml_helpers.h"
#include "platform/system/foreign_path.h"

#include <algorithm>
#include <fmt/format.h>
#include <pugixml.hpp>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace apx {

const fs::path airportsFolder{airportsWord};
const fs::path myThirdpartyFolder{"airports/my_thirdparty"};
const fs::path myOrbxFolder{"airports/my_ORBX"};
const fs::path learnedAirportsFolder = fs::path(airportsWord) / learnedWord;
const fs::path parkAirportFile{"airports/park_airport.xml"};
const fs::path nearestStandFile{"airport.xml"};

namespace {

// Relative to the server's download folder and ending in a slash, so a file name can be appended
// directly: archive/stock/EGLL.xml.
const std::string stockArchive = fmt::format("archive/{}/", stockWord);

// The result tells whether anything was replaced, which lets callers try alternatives in order and
// stop at the first hit.
bool replaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at == std::string::npos)
        return false;
    text.replace(at, what.size(), with);
    return true;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

bool rejectedCode(const std::string& icao)
{
    if (gf_isSafeAirportCode(icao))
        return false;
    gf_logWarning(fmt::format("airport code \"{}\" cannot name a parking file", icao));
    return true;
}

// The redirect's path when the redirect file has a line.
bool redirectTarget(const fs::path& folder, const std::string& icao, std::string& path)
{
    // A missing redirect and one without a line both give false, and the caller then goes on to
    // the airport's own file in the same folder.
    const fs::path redirect = folder / gf_redirectFileName(icao);
    return fs::exists(redirect) && lf_readRedirectFile(redirect, path);
}

// Whether the loader may be handed the redirect's target: a text without NUL that, when local,
// names a regular file or nothing (a missing file is the loader's to report).
bool usableRedirectTarget(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        return false;
    // Only local targets are checked on disk; a remote one passes here and shows its state when it
    // is downloaded.
    return !lf_isLocalPath(path) || gf_mayLoadXmlFrom(path);
}

bool downloadTo(const std::string& url, const fs::path& localPath)
{
    CurlHandle handle;
    return gf_downloadToFile(handle.get(), url, localPath, false);
}

// The error code overload keeps a missing or locked file from throwing, so callers may clean up
// after a failed download too.
void removeQuietly(const fs::path& path)
{
    std::error_code error;
    fs::remove(path, error);
}

// Starts at 100 nautical miles, so stands at or beyond that distance are ignored and standId then
// keeps the caller's value. Of two equally near stands the first in the file wins.
double nearestStandIn(const pugi::xml_document& document, LatLon position, std::string& standId)
{
    double best = 100.0;
    for (const pugi::xml_node parkpos : document.child("parkpositions").children("parkpos")) {
        const LatLon stand{gf_attributeAsDouble(parkpos, "latitude"), gf_attributeAsDouble(parkpos, "longitude")};
        const double distance = gf_distanceNm(position, stand);
        if (distance < best) {
            best = distance;
            standId = parkpos.attribute("id").value();
        }
    }
    return best;
}

} // namespace

bool gf_isSafeFileStem(const std::string& text)
{
    if (text.empty() || text.size() > 64 || text == "." || text == "..")
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without this cast, rejecting UTF-8 names.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':';
    });
}

bool gf_isSafeAirportCode(const std::string& icao)
{
    // The narrower set also keeps out blanks, '%' and '?', which matters because the code is put
    // into the download URL without escaping.
    return gf_isSafeFileStem(icao) && std::all_of(icao.begin(), icao.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
           });
}

std::string gf_parkingFileName(const std::string& icao)
{
    return icao + ".xml";
}

std::string gf_redirectFileName(const std::string& icao)
{
    return icao + ".txt";
}

bool lf_isLocalPath(const std::string& path)
{
    // A plain prefix test: "airports/my_ORBX/EGLL.xml" is local, while "archive/stock/EGLL.xml"
    // and the working copy "airport.xml" are not.
    return path.starts_with("airports");
}

std::string gf_locateParkingFile(const std::string& icao)
{
    if (rejectedCode(icao))
        return {};
    for (const fs::path& folder : {myThirdpartyFolder, myOrbxFolder}) {
        std::string redirected;
        if (redirectTarget(folder, icao, redirected)) {
            if (usableRedirectTarget(redirected))
                return redirected;
            const fs::path redirect = folder / gf_redirectFileName(icao);
            gf_logWarning(fmt::format("{} names no parking file", redirect.generic_string()));
            // An unusable redirect ends the whole search; neither the airport's own file nor the
            // stock archive is tried in its place.
            return {};
        }
        const fs::path file = folder / gf_parkingFileName(icao);
        if (fs::exists(file))
            return file.generic_string();
    }
    if (lf_probeStockFile(icao))
        return stockArchive + gf_parkingFileName(icao);
    return {};
}

bool gf_parkingFileAvailable(const std::string& icao)
{
    if (rejectedCode(icao))
        return false;
    // Existence is enough here, so this can be true for an airport whose redirect
    // gf_locateParkingFile turns down.
    for (const fs::path& folder : {myThirdpartyFolder, myOrbxFolder})
        for (const std::string& name : {gf_parkingFileName(icao), gf_redirectFileName(icao)})
            if (fs::exists(folder / name))
                return true;
    return lf_probeStockFile(icao);
}

bool lf_probeStockFile(const std::string& icao)
{
    if (rejectedCode(icao))
        return false;
    // The copy lies in the working directory under the airport's own file name, and any file of
    // that name there is removed afterwards.
    const fs::path local = gf_parkingFileName(icao);
    const bool found = downloadTo(gf_getOnlineP3dUrl() + stockArchive + local.string(), local);
    removeQuietly(local);
    return found;
}

bool lf_readRedirectFile(const fs::path& redirect, std::string& path)
{
    std::vector<std::string> lines;
    if (!gf_readExtTextFileToStringVector(redirect, lines) || lines.empty())
        return false;
    std::string line = lines.front();
    // Cutting after the last lower-case 'l' drops whatever follows the extension:
    // "airports/x/EGLL.xml  " loses its trailing blanks. A line without an 'l' becomes empty but
    // still counts as read.
    const size_t lastL = line.rfind('l');
    line = lastL == std::string::npos ? std::string() : line.substr(0, lastL + 1);
    // Redirect files are written with either separator.
    path = sys::foreignPath(line).string();
    return true;
}

std::string lf_readFileFromOnline(const std::string& remotePath, const fs::path& localPath)
{
    const std::string url = gf_getOnlineP3dUrl() + remotePath;
    if (downloadTo(url, localPath))
        return {};
    gf_logText(fmt::format("lf_readFileFromOnline, downloading \"{}\" failed", url));
    return "error downloading from online";
}

// Maps "archive/stock/EGLL.xml" to "airports/learned/stock/EGLL.xml", and
// "airports/my_thirdparty/EGLL.xml" with publisher Foo to
// "airports/learned/thirdparty/Foo/EGLL.xml". The archive case is tested first because a local
// archive path also begins with "airports". Other paths come back unchanged, backslashes included.
std::string lf_learnedFilePath(const std::string& path, const std::string& publisher)
{
    std::string learned = path;
    std::replace(learned.begin(), learned.end(), '\\', '/');
    const std::string learnedFolder = learnedAirportsFolder.generic_string();
    if (learned.find("archive") != std::string::npos) {
        // A local archive path already begins with the airports folder.
        if (!replaceFirst(learned, "airports/archive", learnedFolder))
            replaceFirst(learned, "archive", learnedFolder);
        // Archive paths may carry URL-escaped blanks, while the learned file is named with real
        // ones.
        replaceAll(learned, "%20", " ");
        return learned;
    }
    if (learned.size() > 7 && learned.starts_with("airports")) {
        replaceFirst(learned, "airports", learnedFolder);
        // The publisher becomes a folder name, so one that cannot be a single path part is filed
        // under "unknown".
        const std::string folder =
            fmt::format("{}/{}", thirdpartyWord, gf_isSafeFileStem(publisher) ? publisher : std::string("unknown"));
        // The longer name goes first; otherwise "my_thirdparty" would match inside
        // "my_thirdparty2024" and leave "2024" stuck to the publisher folder.
        if (!replaceFirst(learned, "my_thirdparty2024", folder) && !replaceFirst(learned, "my_thirdparty", folder))
            replaceFirst(learned, "my_ORBX", orbxWord);
        return learned;
    }
    return path;
}

// No file, a failed download, an unreadable document and an exception all give 100, the same
// answer as no stand in range, so callers need no separate error path.
double gf_readDestApfForClosestStand(const Airport& airport, LatLon position, std::string& standId)
{
    try {
        std::string path = gf_locateParkingFile(airport.icao);
        if (path.empty())
            return 100.0;
        if (!lf_isLocalPath(path)) {
            if (!lf_readFileFromOnline(path, nearestStandFile).empty())
                return 100.0;
            // From here on the downloaded copy is read like a local file; each remote lookup
            // writes to this same name.
            path = nearestStandFile.string();
        }
        pugi::xml_document document;
        if (gf_loadXmlFile(document, path) && document.child("parkpositions"))
            return nearestStandIn(document, position, standId);
        if (fs::exists(nearestStandFile))
            fs::remove(nearestStandFile);
        return 100.0;
    } catch (const std::exception& e) {
        gf_logText(fmt::format("exception in gf_readDestApfForClosestStand: {}", e.what()));
        return 100.0;
    }
}

bool gf_suitableForOfflineLearning(const std::string& icao)
{
    if (rejectedCode(icao))
        return false;
    const fs::path local = gf_parkingFileName(icao);
    pugi::xml_document document;
    if (downloadTo(gf_getOnlineP3dUrl() + stockArchive + local.string(), local) && gf_loadXmlFile(document, local)) {
        // The document is already in memory, so the copy can go before the parameters are read.
        removeQuietly(local);
        const std::optional<int32_t> real = lf_readIntParameter(document, keyQfReal);
        const std::optional<int32_t> soft = lf_readIntParameter(document, keyQfSoft);
        const std::optional<int32_t> week = lf_readIntParameter(document, WEEK.name);
        // One known quality suffices, and 0 counts as known while -1 does not. The week must be
        // present and at least 6: real -1, soft 0, week 6 passes, but week 5 fails.
        return ((real && *real >= 0) || (soft && *soft >= 0)) && week && *week > 5;
    }
    removeQuietly(local);
    gf_logWarning(fmt::format("{} Not suitable for offline learning", icao));
    return false;
}

} // namespace apx
