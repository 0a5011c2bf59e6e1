// RealTraffic's side of the program's TCP link: connects to the program's server,
// answers the version request, logs every request line, and connects again after
// the link ends (the program restarts), for as long as the connect wait allows.
#pragma once
#include <string>

namespace apx::feed {

void runClient(unsigned port, double connectWait, const std::string& versionReply);

} // namespace apx::feed
