#include "app/tools/engine/gFalloffTable.h"

#include <cmath>

float gFalloffTable[kFalloffTableSize];

namespace {

// The unnormalised Gaussian at squared distance i; each step is rounded to single precision as the
// tools have always computed it, so the table is the same to the bit everywhere.
float GaussianAt(int32_t i, float s)
{
    const float q = float(std::sqrt(double(i)));
    const float x = float((3.5 / double(s)) * double(q));
    const float y = float(-double(x) * double(x) / 2.0);
    return float(std::exp(double(y)));
}

struct FalloffTableInit {
    FalloffTableInit() { gBuildFalloffTable(); }
} gFalloffTableInit;

} // namespace

void gBuildFalloffTable()
{
    const float s = float(std::sqrt(double(kFalloffTableSize)) * 1.2);
    const float vEnd = GaussianAt(kFalloffTableSize - 1, s);
    for (int32_t i = 0; i < kFalloffTableSize; ++i) {
        const float v = GaussianAt(i, s);
        gFalloffTable[i] = float((double(v) - double(vEnd)) / (1.0 - double(vEnd)));
    }
}
