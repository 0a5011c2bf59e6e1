// Downloads from the program's download server through libcurl, and the two zipped data
// files unpacked into one text file each.
#pragma once
#include <curl/curl.h>
#include <filesystem>
#include <string>
#include <string_view>

namespace apx {

inline constexpr std::string_view downloadBaseDefault = "https://download.velmora.example/apronix/";

// The server's base address, ending in '/': $APX_DOWNLOAD_BASE when set, else the default.
std::string gf_downloadBaseUrl();
// The base address followed by "P3D/", the folder of the airport files.
std::string gf_getOnlineP3dUrl();

// A stalled server must not hang the caller: connect within 20 s, and give up when
// less than 1 byte a second arrives for 60 s.
struct StallLimits {
    long connectTimeoutSeconds = 20;
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 60;
};

// One URL into one local file (truncated first); true exactly when the whole file arrived.
// The file stays in place after a failure. The caller owns the handle.
bool gf_downloadToFile(CURL* handle, const std::string& url, const std::filesystem::path& path, bool binary,
                       const StallLimits& limits = {});
void gf_cleanupCurlHandle(CURL*& handle);

// An easy handle released with gf_cleanupCurlHandle on every path.
class CurlHandle {
public:
    CurlHandle() = default;
    ~CurlHandle() { gf_cleanupCurlHandle(handle_); }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CURL* get() const { return handle_; }

private:
    CURL* handle_ = curl_easy_init();
};

// dbase.zip, AIG-regcodes.zip: fetched and their file entry written to the target.
// False when the download or the archive failed or held no readable file; no old target
// is left behind then.
bool gf_downloadDbase(const std::filesystem::path& target);
bool gf_downloadAigRegcodes(const std::filesystem::path& target);

} // namespace apx
