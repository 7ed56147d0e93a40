/*
 * Passes gPressureShaping through the bias-0.5 curve, which leaves it unchanged.
 */
#include "app/tools/cursor/gPressureShaping.h"

float GetPressureResponse()
{
    constexpr float kBias = 0.5f;
    const float p = gPressureShaping;
    return p / ((1.0f / kBias - 2.0f) * (1.0f - p) + 1.0f);
}
