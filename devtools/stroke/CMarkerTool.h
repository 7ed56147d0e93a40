#pragma once
// The stroke harness's own tool: a plain marker that lays the head's colour by coverage, letting less
// paint into the paper's valleys. It exercises the whole dab engine (path, placement, grain, head
// read-out) without any of the painting tools' own mixing, and stands in for them in the harness and
// the benchmarks.
#include "app/tools/engine/CToolBase.h"

namespace strokeharness {

class CMarkerTool : public CToolBase {
public:
    CMarkerTool();

    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 60.0f; }
    // Dabs a sixth of the head size apart, at least half a cell.
    float MapSize(float size) const override { return size / 6.0f > 0.5f ? size / 6.0f : 0.5f; }
    // A firmer pen makes a wider mark: a quarter of the size at no pressure.
    float GetActualSize(float pressure) const override;
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override;
};

} // namespace strokeharness
