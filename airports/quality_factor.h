// How well the learned uses of the park airport's stands cover the week: one factor for real
// and one for soft uses, 0..100, or -1 when no stand has any option.
#pragma once
#include <cstdint>
#include <string>

namespace apx {

struct QualityFactors {
    int32_t real = -1;
    int32_t soft = -1;
};

// From the stand table.
QualityFactors lf_QualityFactor();
// "  " when both are unknown, "63/ 0" while real is below 45, else real alone.
std::string lf_qualityFactorText(int32_t real, int32_t soft);

} // namespace apx
