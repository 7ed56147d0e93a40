#pragma once
// CStrokeContext: what the canvas hands the current tool for one stroke. The tool reads it during the
// stroke and never keeps it.
#include <cstdint>

class CPaintCellNav;
class CImNav8;

struct CStrokeContext {
    CPaintCellNav* cells = nullptr;        // the whole cell map of the current layer
    CPaintCellNav* workingCells = nullptr; // the working layer while strokes go through the stencil mask
    CImNav8* grain = nullptr;              // paper grain, repeated like wallpaper
    CImNav8* mask = nullptr;               // stencil mask (255 = protected), present with workingCells
    int32_t paperFactor = 0;               // CLayer::PaperFactor of the current layer; negative inverts
    int32_t grainStep = 65536;             // grain step per cell, 16.16 (CLayer::GrainStep)
};
