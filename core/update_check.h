// The start-up's question to the download server: is there a newer program version?
#pragma once
#include "core/version.h"

#include <curl/curl.h>
#include <string>

namespace apx {

// The version in the first line of the version file at url, or 0.0.0.
Version gf_readOnlineVersion(CURL* handle, const std::string& url);

// Returns when there is no newer version or it could not be fetched. A newer version
// fetched and unpacked to install_new_version.exe raises UserErrorException 99, the
// notice that tells the user to run the installer.
void gf_checkForNewVersion();

} // namespace apx
