#include "app/paint/CGammaTable.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"

CGammaTable gGammaTable;

void CGammaTable::Build(double gamma)
{
    for (int32_t i = 0; i < kLinearSize; ++i)
        toLinear[i] = uint16_t(std::clamp(gLayerRound(std::pow(double(i) / 255.0, gamma) * 4095.0), 0, 4095));
    const double inverse = 1.0 / gamma;
    for (int32_t j = 0; j < kGammaSize; ++j)
        toGamma[j] = uint8_t(std::clamp(gLayerRound(std::pow(double(j) / 4095.0, inverse) * 255.0), 0, 255));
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
