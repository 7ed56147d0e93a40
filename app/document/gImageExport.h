#pragma once
// Exporting the painting as a flat picture file.
#include <cstdint>

class CCanvas;
class gCFPath;

// Writes the canvas's flattened painting to target, or asks for a file when target is null. 0 also
// when the user cancels.
[[nodiscard]] int32_t ExportImageFile(CCanvas* canvas, const gCFPath* target);
