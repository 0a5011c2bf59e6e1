#include "airports/addon_airport_scan.h"

#include <mutex>

namespace apx {

std::atomic<bool> airportLinkedFlag{false};

namespace {

std::mutex scanMessageMutex;
std::vector<std::string> scanMessageList;

} // namespace

void gf_addScanMessage(const std::string& text)
{
    const std::lock_guard lock(scanMessageMutex);
    scanMessageList.push_back(text);
}

std::vector<std::string> gf_scanMessages()
{
    const std::lock_guard lock(scanMessageMutex);
    return scanMessageList;
}

void gf_clearScanMessages()
{
    const std::lock_guard lock(scanMessageMutex);
    scanMessageList.clear();
}

} // namespace apx
