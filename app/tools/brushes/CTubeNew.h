#pragma once
// CTubeNew: the paint tube. Its head has a round cross-section and softly ramped ends, and its size
// grows with pressure. Its strokes run through the base class's dab placement, head fill and per-cell
// walk, but its own per-cell routine is empty, so a tube stroke changes no cell. It has no properties
// and no settings of its own.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

class CTubeNew : public CToolBase {
public:
    CTubeNew();
    ~CTubeNew() override = default;

    // Two fifths of the size setting's head at no pressure, all of it at full pressure.
    float GetActualSize(float pressure) const override;
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return 4.0f; }
    float GetMaxSize() const override { return 75.0f; }
    float MapSize(float size) const override { return size / 8.0f + 1.6f; }
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}
};
