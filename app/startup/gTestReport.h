#pragma once
// The small report whole-program tests read at the end of a run: what the painting holds.
#include <cstdint>

class CCanvas;

// Writes "painted-cells <n>" (the cells of the canvas's current paint layer that hold paint) to path.
[[nodiscard]] int32_t gWritePaintedCellsReport(CCanvas* canvas, const char* path);
