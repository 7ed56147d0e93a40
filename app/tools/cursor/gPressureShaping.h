#pragma once
// The process-wide pressure-shaping value: the tool's pressure setting, stored by the cursor outline
// and read by the pen-sample reader and the stroke size curve. UI thread only.
#include <algorithm>

inline float gPressureShaping = 0.5f;

// The range of the pressure bias b that the pen-sample reader applies (gPressureBias): the shaping
// curve divides by b and by 1 - b.
inline constexpr float kMinPressureBias = 0.01f;
inline constexpr float kMaxPressureBias = 0.99f;
inline float gClampPressureBias(float bias) { return std::clamp(bias, kMinPressureBias, kMaxPressureBias); }

// p / ((1/b - 2) x (1 - p) + 1) for the shaping value p and the fixed bias b = 0.5, which leaves p
// as it is.
float GetPressureResponse();
