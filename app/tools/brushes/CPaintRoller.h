#pragma once
// CPaintRoller: a wide tool with a flat head whose ends fall off over five head slots. It loads its
// head with a thin coat of the current colour at the start of each stroke; its strokes run through dab
// placement and head sampling, but its per-cell routine and its pickup hook do nothing, so a roller
// stroke changes no cell. Its head size is the base class's: the size setting alone.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

class CPaintRoller : public CToolBase {
public:
    CPaintRoller();
    ~CPaintRoller() override = default;

    void ResetToDefaults() override;
    void FillHeadColour() override;
    int32_t UsesCustomHead() const override { return 1; }
    float GetDabScale() const override { return 0.2f; }
    // Tool part: float32 spare, float32 load. Loading reads both without applying them.
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return 3.0f; }
    float GetMaxSize() const override { return 400.0f; }
    float MapSize(float size) const override { return size / 8.0f + 1.0f; }
    float GetCornerCapFactor() const override { return 0.4f; }
    float GetStartCapFactor() const override { return 0.4f; }
    int32_t PicksUpPaint() const override { return 1; }
    void OnPickupSample(const CPaintCell*, CHeadSample*, int32_t) override {}
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}

protected:
    float mRollerLoad = 0.5f;  // 0..1; the paint put on the head grows with its square
    float mRollerSpare = 0.5f; // kept in the settings block only
};
