#pragma once
// The process-wide pressure-shaping value: the tool's pressure setting, stored by the cursor outline
// and read by the pen-sample reader and the stroke size curve. UI thread only.

inline float gPressureShaping = 0.5f;

// p / ((1/b - 2) x (1 - p) + 1) for the shaping value p and the fixed bias b = 0.5, which leaves p
// as it is.
float GetPressureResponse();
