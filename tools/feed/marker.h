// The marker by which the program knows that RealTraffic is installed on this computer.
#pragma once
#include <filesystem>

namespace apx::feed {

// Writes InsideSystems/RealTraffic.jar in the roaming application-data folder; returns its path.
// Throws std::runtime_error when it cannot be written.
std::filesystem::path writeRealTrafficMarker();

} // namespace apx::feed
