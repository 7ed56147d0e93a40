/*
 * Implements the harness marker: a flat head profile, a size that grows with pressure, and a
 * per-cell blend that scales the head's alpha by coverage and by the paper grain.
 */
#include "devtools/stroke/CMarkerTool.h"

#include <algorithm>

#include "app/tools/engine/PaintMixing.h"

namespace strokeharness {

CMarkerTool::CMarkerTool() { (void)CMarkerTool::Recompute(); }

int32_t CMarkerTool::Recompute()
{
    for (CHeadProfilePair& p : mHeadProfile) p = {1.0f, 1.0f};
    return 0;
}

float CMarkerTool::GetActualSize(float pressure) const
{
    const float full = GetMinSize() + GetSize() * (GetMaxSize() - GetMinSize());
    return full * (0.25f + 0.75f * std::clamp(pressure, 0.0f, 1.0f));
}

void CMarkerTool::ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage)
{
    CPaintCell head;
    float profile = 0.0f;
    CellFromHead(&head, &profile, pos[0], pos[1], width);
    const int32_t paper = std::clamp(grain, 0, 255);
    // Example: head alpha 200, coverage 256 and grain 0 give (200*256>>8)*128>>8 = 100. Grain 255
    // gives 200*255>>8 = 199, so high grain lets nearly the full alpha through.
    const uint32_t alpha = uint32_t((int32_t(head.Alpha()) * coverage) >> 8) * uint32_t(128 + paper / 2) >> 8;
    PaintCellOver(cell, (head.colour & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24), head.shine, head.colourValue);
    cell->thickness = std::max<uint16_t>(cell->thickness, uint16_t((head.thickness * coverage) >> 8));
    cell->wetness = std::max<uint16_t>(cell->wetness, uint16_t((65535 * coverage) >> 8));
}

} // namespace strokeharness
