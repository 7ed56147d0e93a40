#include "app/paint/CGammaTable.h"

#include <cmath>

CGammaTable gGammaTable;

namespace {
// nearbyint rounds ties to even under the default rounding mode. An unusable exponent (zero,
// negative, NaN) would give infinities or NaN; saturate so the table stays in range.
int32_t RoundSaturated(double v, int32_t top)
{
    if (!(v >= 0.0)) return 0;
    if (v >= double(top)) return top;
    return int32_t(std::nearbyint(v));
}
} // namespace

void CGammaTable::Build(double gamma)
{
    for (int32_t i = 0; i < kLinearSize; ++i)
        toLinear[i] = uint16_t(RoundSaturated(std::pow(double(i) / 255.0, gamma) * 4095.0, 4095));
    const double inverse = 1.0 / gamma;
    for (int32_t j = 0; j < kGammaSize; ++j)
        toGamma[j] = uint8_t(RoundSaturated(std::pow(double(j) / 4095.0, inverse) * 255.0, 255));
}

void gInitGammaTable()
{
    gGammaTable.Build(CGammaTable::kDefaultGamma);
}

namespace {

// Built while the program initialises its statics, before any window or tool exists, so every reader
// finds the finished table.
[[maybe_unused]] const bool kGammaTableBuilt = (gInitGammaTable(), true);

} // namespace
