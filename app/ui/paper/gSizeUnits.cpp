#include "app/ui/paper/gSizeUnits.h"

#include "app/paint/CProjectInfo.h"
#include "framework/core/gMinMax.h"

namespace {

// The single-precision factors the sizes were always computed with; the exact decimals would move
// results by a unit in the last place.
constexpr float kMillimetresPerInch = 25.4f;
constexpr float kCentimetresPerInch = 2.54f;

} // namespace

float PixelsToUnits(int32_t pixels, float resolution, int32_t unit)
{
    // In double, so that a resolution of 0 gives an infinite size rather than a trap.
    const double inches = double(pixels) / double(resolution);
    switch (unit) {
    case kUnitPixels: return float(pixels);
    case kUnitInches: return float(inches);
    case kUnitMillimetres: return float(inches * double(kMillimetresPerInch));
    case kUnitCentimetres: return float(inches * double(kCentimetresPerInch));
    default: return 0.0f;
    }
}

int32_t UnitsToPixels(float value, float resolution, int32_t unit)
{
    // Values come from files and typing: the conversion saturates and a NaN gives 0.
    switch (unit) {
    case kUnitPixels: return gRoundSaturated(value);
    case kUnitInches: return gRoundSaturated(float(resolution * value));
    // Millimetres go through centimetres.
    case kUnitMillimetres:
        return gRoundSaturated(float(double(value) / 10.0 * double(resolution / kCentimetresPerInch)));
    case kUnitCentimetres: return gRoundSaturated(float(value * (resolution / kCentimetresPerInch)));
    default: return 0;
    }
}
