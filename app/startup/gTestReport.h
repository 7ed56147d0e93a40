#pragma once
// The small report whole-program tests read at the end of a run: what the painting holds, the
// language the program ran in and the painting's record.
#include <cstdint>

#include "framework/core/gCString.h"

class CCanvas;
class CProjectInfo;

// Writes "painted-cells <n>" (the cells of the canvas's current paint layer that hold paint), then
// "language <code>", "painting <name>", "painting-size <width>x<height>", "painting-unit <unit>",
// "painting-file <full path, empty without a file>" and "painting-modified <0 or 1>" lines to path.
// Without a record the name and file are empty and the unit and flag 0.
[[nodiscard]] int32_t gWriteTestReport(CCanvas* canvas, const gCString& language, const CProjectInfo* record,
                                       const char* path);
