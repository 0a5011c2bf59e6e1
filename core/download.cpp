/*
 * Fetches files through libcurl and turns the two zipped data files into plain files at a target
 * path. For those, downloadData clears the old target, fetchAndUnpack saves the archive under its
 * bare name in the working directory and unpacks it, and the archive is deleted afterwards whether
 * that returned true or false. A failed download or unpacking is logged as a warning and returned
 * as false, while errors from the file removals are thrown.
 */
#include "core/download.h"

#include "core/log.h"
#include "core/text_files.h"
#include "platform/zip/zip_archive.h"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <memory>

namespace fs = std::filesystem;

namespace apx {

namespace {

// libcurl's global set-up is not to run beside other threads: do it before main.
// No global clean-up at the end: a detached thread may still be in a transfer then.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
const CurlGlobal curlGlobal;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// libcurl passes a size of 1, so the count from fwrite is the number of bytes taken; a smaller
// number than it handed over makes libcurl end the transfer with an error.
size_t writeBlock(char* data, size_t size, size_t count, void* file) { return std::fwrite(data, size, count, static_cast<FILE*>(file)); }

struct DataDownload {
    const char* archive;
    const char* downloadFailed;
    const char* unzipFailed;
};

constexpr DataDownload dbaseDownload{"dbase.zip", "downloading dbase failed?", "unzipping dbase failed?"};
constexpr DataDownload aigRegcodesDownload{"AIG-regcodes.zip", "downloading AIG-regcodes failed?", "unzipping AIG-regcodes failed?"};

// Every file entry goes to the target, so the last one remains. False when there was
// none or one of them could not be read or written.
bool unpackFileEntries(const zip::ZipArchive& archive, const fs::path& target)
{
    bool written = false;
    for (const zip::ZipEntry& entry : archive.getEntries()) {
        if (entry.isDirectory())
            continue;
        const auto text = archive.readAsText(entry);
        if (!text || !gf_writeStringToFile(*text, target, false))
            return false;
        written = true;
    }
    return written;
}

bool unpackArchive(const fs::path& archivePath, const fs::path& target)
{
    zip::ZipArchive archive(archivePath);
    if (!archive.open())
        return false;
    // A failure at a later entry can leave the text of an earlier one in the target, which is why
    // the target is removed below.
    const bool unpacked = unpackFileEntries(archive, target);
    archive.close();
    if (!unpacked)
        fs::remove(target);
    return unpacked;
}

bool fetchAndUnpack(const DataDownload& data, const fs::path& target)
{
    const CurlHandle handle;
    if (!gf_downloadToFile(handle.get(), gf_downloadBaseUrl() + data.archive, data.archive, true)) {
        gf_logWarning(data.downloadFailed);
        return false;
    }
    if (!unpackArchive(data.archive, target)) {
        gf_logWarning(data.unzipFailed);
        return false;
    }
    return true;
}

bool downloadData(const DataDownload& data, const fs::path& target)
{
    // No earlier target may pass for this download's result.
    fs::remove(target);
    // A separate call, so that each of its early returns still leads to the removal of the
    // archive.
    const bool result = fetchAndUnpack(data, target);
    fs::remove(data.archive);
    return result;
}

} // namespace

std::string gf_downloadBaseUrl()
{
    const char* override = std::getenv("APX_DOWNLOAD_BASE");
    // An empty variable counts as unset, so base has at least one character when back() is read.
    std::string base = override && *override ? override : std::string(downloadBaseDefault);
    if (base.back() != '/')
        base += '/';
    return base;
}

std::string gf_getOnlineP3dUrl() { return gf_downloadBaseUrl() + "P3D/"; }

bool gf_downloadToFile(CURL* handle, const std::string& url, const fs::path& path, bool binary, const StallLimits& limits)
{
    // Checked before fopen, so a null handle does not truncate an existing file.
    if (!handle)
        return false;
    try {
        std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), binary ? "wb" : "w"));
        if (!file) {
            gf_logText(fmt::format("could not open output file: {}", path.string()));
            return false;
        }
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBlock);
        // The handle keeps this pointer after the file is closed; each call sets a new one before
        // its transfer.
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, file.get());
        // Without this, an HTTP status of 400 or above would count as success and the error page
        // would be saved as the file.
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
        const CURLcode result = curl_easy_perform(handle);
        // A block that did not reach the disk makes the file incomplete.
        const bool closed = std::fclose(file.release()) == 0;
        return result == CURLE_OK && closed;
    } catch (const std::exception& e) {
        gf_logText(fmt::format("downloader exception: {}, {} => {}", e.what(), url, path.string()));
        return false;
    }
}

void gf_cleanupCurlHandle(CURL*& handle)
{
    if (handle)
        curl_easy_cleanup(handle);
    // The caller's own pointer is cleared, so a second call does nothing.
    handle = nullptr;
}

bool gf_downloadDbase(const fs::path& target) { return downloadData(dbaseDownload, target); }
bool gf_downloadAigRegcodes(const fs::path& target) { return downloadData(aigRegcodesDownload, target); }

} // namespace apx
