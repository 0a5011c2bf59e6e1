#include "traffic/sim_notices.h"

namespace apx {

std::mutex simNoticeMutex;
std::vector<SimNotice> g_simNotices;

void gf_pushSimNotice(SimNotice notice)
{
    std::lock_guard lock(simNoticeMutex);
    g_simNotices.push_back(notice);
}

} // namespace apx
