#pragma once
// CTZ3SizePreset: a named painting size (width and height in the preset's own unit, resolution and
// unit) kept as a small file in a preset folder; the file's base name is the preset's name.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"

class gCFPath;

class CTZ3SizePreset : public gCCmdTarget {
public:
    CTZ3SizePreset() = default;
    ~CTZ3SizePreset() override = default;

    // False while width, height or resolution is -1 or unit is -1.
    bool IsValid() const;
    // Fills the preset from a preset file: 0, the file's code, 6 (foreign header), 17 (bad chunk).
    [[nodiscard]] int32_t Read(gCFPath* path);
    // Asks for a file name with the save dialog and writes the preset there; failures are shown.
    [[nodiscard]] int32_t PromptForName();

    float width = -1.0f;
    float height = -1.0f;
    float resolution = -1.0f;
    int32_t unit = -1;
    gCString name;
};
