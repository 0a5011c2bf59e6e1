/*
 * Rates how well the loaded park airport's stands are covered by learned options, giving one
 * factor from 0 to 100 for real and one for soft options. Each stand is scored per kind, the
 * scores are averaged with weights by stand size, and the mean is scaled. All input comes from the
 * shared parkAirport table, which must not change during the calculation.
 */
#include "airports/quality_factor.h"

#include "airports/stand_table.h"
#include "core/log.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <fmt/format.h>

namespace apx {

namespace {

double standWeight(const Stand& stand)
{
    const double metres = stand.radius * metresPerNm;
    if (metres <= 7.0)
        return static_cast<double>(0.3f);
    if (metres <= 10.0)
        return 1.5;
    return 1.0;
}

// The score of one stand's live options of one kind; 0 when it has none.
double groupScore(const Stand& stand, bool soft)
{
    int64_t count = 0;
    std::bitset<7> days;
    HoursBitset slots;
    int64_t bits = 0;
    for (const StandOption& option : stand.options) {
        if (option.sequence == 0 || option.soft != soft)
            continue;
        ++count;
        if (option.day >= 1 && option.day <= 7)
            days.set(static_cast<size_t>(option.day - 1));
        slots |= option.hours;
        bits += static_cast<int64_t>(option.hours.count());
    }
    if (count == 0)
        return 0.0;
    // One option on one day with 10 slots scores 20 + 10000 + 100 + 125 + 20 = 10265. The caps
    // stop the option count at 200 and the summed slots at 600.
    return static_cast<double>(std::min<int64_t>(20 * count, 4000)) + 10000.0 + 100.0 * static_cast<double>(days.count()) +
           12.5 * static_cast<double>(slots.count()) + 2.0 * static_cast<double>(std::min<int64_t>(bits, 600));
}

int32_t factorOf(double sum, double weights)
{
    // A mean score of 16000 reaches 100; 10265 gives 64. The weights must be above zero.
    return static_cast<int32_t>(std::clamp(std::round(sum / weights * 0.00625), 0.0, 100.0));
}

bool anyOptions()
{
    return std::any_of(parkAirport.stands.begin(), parkAirport.stands.end(),
                       [](const Stand& stand) { return !stand.options.empty(); });
}

} // namespace

QualityFactors lf_QualityFactor()
{
    try {
        if (!anyOptions())
            return {-1, -1};
        double weights = 0.0;
        double real = 0.0;
        double soft = 0.0;
        for (const Stand& stand : parkAirport.stands) {
            const double weight = standWeight(stand);
            weights += weight;
            real += groupScore(stand, false) * weight;
            soft += groupScore(stand, true) * weight;
        }
        if (!(weights > 0.0))
            return {0, 0};
        return {factorOf(real, weights), factorOf(soft, weights)};
    } catch (const std::exception& e) {
        gf_logText(fmt::format("exception in lf_QualityFactor {}", e.what()));
        return {0, 0};
    }
}

std::string lf_qualityFactorText(int32_t real, int32_t soft)
{
    // Real 50 shows "50", real 7 with soft 30 shows " 7/30", and two unknown factors show as
    // blanks.
    if (real < 0 && soft < 0)
        return "  ";
    if (real < 45)
        return fmt::format("{:2}/{:2}", real, soft);
    return fmt::format("{:2}", real);
}

} // namespace apx
