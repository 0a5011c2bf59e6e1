/*
 * Compares the running program with the version the server offers and, when that is higher,
 * fetches and unpacks its installer. The version file and the archive are temporary and are
 * removed whether or not their download worked, while the unpacked installer stays. A missing
 * version, an up-to-date program and a failed installer download all return normally, so the
 * caller goes on; a ready installer ends the check with an exception that carries its path.
 */
#include "core/update_check.h"

#include "core/data_folders.h"
#include "core/download.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/status_sink.h"
#include "core/text_files.h"
#include "platform/zip/zip_archive.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace apx {

namespace {

constexpr size_t installerBlockSize = 524288;

std::string firstLineOf(const fs::path& path)
{
    // A file that does not open and an empty one both give an empty text, which Version::parse
    // turns into 0.0.0.
    TextFileReader reader;
    std::vector<std::string> lines;
    if (reader.open(path))
        reader.readLinesToVector(lines);
    reader.close();
    return lines.empty() ? std::string() : lines.front();
}

// The installer is complete or absent: a failed entry leaves no partial file.
bool lf_unzipInstallerEntry(const zip::ZipArchive& archive, const zip::ZipEntry& entry)
{
    fs::remove(installerFile);
    std::ofstream installer(installerFile, std::ios::binary | std::ios::trunc);
    // A stream that did not open counts as a failed write, so the one branch below handles both
    // cases.
    const int result = installer.is_open() ? archive.readContent(entry, installer, installerBlockSize) : zip::streamWriteFailed;
    installer.close();
    if (result != 0) {
        gf_logWarning(fmt::format("unzipping error code : {}", result));
        fs::remove(installerFile);
        return false;
    }
    gf_logText(fmt::format("{} unzipped to {}", archive.path().string(), installerFile.string()));
    return true;
}

// The last file entry is the installer; folder entries hold nothing to run.
bool unzipInstaller(const fs::path& archivePath)
{
    zip::ZipArchive archive(archivePath);
    if (!archive.open()) {
        gf_logWarning(fmt::format("could not open {}", archivePath.string()));
        return false;
    }
    // Each file entry overwrites both the installer and this flag, so the last one decides, even
    // when an earlier entry unpacked well. An archive with folder entries only gives false.
    bool written = false;
    for (const zip::ZipEntry& entry : archive.getEntries())
        if (!entry.isDirectory())
            written = lf_unzipInstallerEntry(archive, entry);
    archive.close();
    return written;
}

bool lf_downloadInstaller(const Version& version)
{
    const fs::path archivePath = fmt::format("setup_{}_d_v{}.zip", "Apronix_P3D", version.toString());
    bool written = false;
    {
        const CurlHandle handle;
        if (gf_downloadToFile(handle.get(), gf_downloadBaseUrl() + "release/" + archivePath.string(), archivePath, true)) {
            gf_logText(fmt::format("downloaded {}", archivePath.string()));
            written = unzipInstaller(archivePath);
        } else {
            gf_showStatusText(fmt::format("Downloading program installer file version {} failed", version.toString()), true);
        }
    }
    fs::remove(archivePath);
    return written;
}

} // namespace

Version gf_readOnlineVersion(CURL* handle, const std::string& url)
{
    const bool downloaded = gf_downloadToFile(handle, url, versionJsonFile, false);
    // The line has to be read before the file is removed below.
    const std::string line = downloaded ? firstLineOf(versionJsonFile) : std::string();
    fs::remove(versionJsonFile);
    if (!downloaded) {
        gf_logWarning(fmt::format("downloading \"{}\" failed", url));
        return {};
    }
    return Version::parse(line);
}

void gf_checkForNewVersion()
{
    Version online;
    {
        const CurlHandle handle;
        online = gf_readOnlineVersion(handle.get(), gf_downloadBaseUrl() + "release/version_P3D.json");
    }
    // This test must come before the comparison: the running version is higher than 0.0.0, so a
    // failed fetch would otherwise return without the warning.
    if (online == Version{}) {
        gf_logWarning("Program Version file not found?");
        return;
    }
    // Numbers are compared, not texts: 10.7.1 is below 10.10.0 because 7 is less than 10.
    if (programVersion >= online)
        return;
    if (!lf_downloadInstaller(online)) {
        gf_showStatusText("The downloading/unzipping of the new version failed? Try manually via velmora website", true);
        return;
    }
    // The installer lies where it was unpacked: in the folder the program runs from.
    const fs::path installer = fs::current_path() / installerFile;
    throw UserErrorException(99, fmt::format("New version {} available. Exit here, and run as administrator:   \"{}\"",
                                             online.toString(), installer.string()));
}

} // namespace apx
