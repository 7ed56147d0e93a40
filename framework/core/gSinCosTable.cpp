#include "framework/core/gSinCosTable.h"

#include <cmath>

gSinCosEntry gSinCosTable[kSinCosTableSize];

namespace {
// 2*pi rounded to float, written out as the double it converts to.
constexpr double kTwoPi = 6.2831854820251465;
// Index = angle * 63992 / (8 * 2*pi), i.e. angle * 7999 / (2*pi), in single precision.
constexpr float kIndexNumerator = 63992.0f;
constexpr float kIndexDenominator = float(8.0 * kTwoPi);
} // namespace

void gInitSinCosTable()
{
    for (int32_t i = 0; i < kSinCosTableSize; ++i) {
        // The angle stays in double; only the results are rounded to float.
        const double theta = double(i) * kTwoPi / double(kSinCosSteps);
        gSinCosTable[i].sine = float(std::sin(theta));
        gSinCosTable[i].cosine = float(std::cos(theta));
    }
}

gSinCosEntry gSinCosLookup(float angle)
{
    float index = angle * kIndexNumerator / kIndexDenominator;
    if (!(index >= 0.0f)) index = 0.0f; // negative or NaN
    if (index > float(kSinCosSteps)) index = float(kSinCosSteps);
    const int32_t i = int32_t(index);
    const float fraction = index - float(i);
    const gSinCosEntry& a = gSinCosTable[i];
    const gSinCosEntry& b = gSinCosTable[i + 1];
    return {a.sine + (b.sine - a.sine) * fraction, a.cosine + (b.cosine - a.cosine) * fraction};
}
