#pragma once
// The small report whole-program tests read at the end of a run: what the painting holds, the
// language the program ran in and the painting's name.
#include <cstdint>

#include "framework/core/gCString.h"

class CCanvas;

// Writes "painted-cells <n>" (the cells of the canvas's current paint layer that hold paint), then
// "language <code>", "painting <name>", "painting-size <width>x<height>" and "painting-unit <unit>"
// lines to path.
[[nodiscard]] int32_t gWriteTestReport(CCanvas* canvas, const gCString& language, const gCString& painting,
                                       int32_t unit, const char* path);
