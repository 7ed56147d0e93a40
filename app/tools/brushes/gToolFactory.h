#pragma once
// The tool factory: the document controller makes one object of every tool from the tool ids at
// start-up and keeps them, in the order made, in its tool list (the settings blocks it writes follow
// that order).
#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/engine/CToolBase.h"

// The order in which the tool set is made.
inline constexpr int32_t kToolStartupOrder[] = {
    kToolOilPaint, kToolPencil, kToolCrayon, kToolChalk, kToolPen,     kToolPaletteKnife, kToolEraser, kToolGlitter,
    kToolTube,     kToolMove,   kToolRotate, kToolZoom,  kToolSampler, kToolAirbrush,     kToolRoller,
};

// A new tool of the id's class, already marked dirty (its head is reset at its first stroke and its
// profile is built); null for the smudge id, which has no tool of its own, and for any id outside the
// tool ids.
std::unique_ptr<CToolBase> gCreateTool(int32_t toolId);

// One tool of every id in the start-up order, appended to tools (ids without a tool are left out).
void gCreateToolSet(std::vector<std::unique_ptr<CToolBase>>* tools);
