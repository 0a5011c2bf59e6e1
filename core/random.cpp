/*
 * Draws from one engine per thread, so that concurrent callers need no lock and share no sequence.
 */
#include "core/random.h"

#include "core/parameter_catalogue.h"

#include <algorithm>

namespace apx {

std::mt19937& gf_randomEngine()
{
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

uint64_t gf_randomIndex(int64_t n)
{
    if (!RANDOM.value.load() || n < 2)
        return 0;
    // The remainder keeps the index below n: a draw of 17 with n = 5 gives 2.
    return gf_randomEngine()() % static_cast<uint64_t>(n);
}

void gf_shuffleStrings(std::vector<std::string>& items)
{
    if (RANDOM.value.load() && items.size() >= 2)
        std::shuffle(items.begin(), items.end(), gf_randomEngine());
}

double gf_randomizePercent(double value, double percent)
{
    const double sign = (gf_randomEngine()() & 1u) != 0 ? -1.0 : 1.0;
    return percent > 0 ? value + sign * (value * percent / 100) : value;
}

} // namespace apx
