#pragma once
// CGlitterGun: the glitter tube. It has its own size and saved settings but places no dab: its dab
// operations produce nothing, its per-cell routine is empty and it does not fill its head, so a stroke
// with it changes no cell.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

class CGlitterGun : public CToolBase {
public:
    static constexpr int32_t kMaxGlitterKind = 4;

    CGlitterGun();
    ~CGlitterGun() override = default;

    void ResetToDefaults() override;
    // Grows with pressure from three fifths of the size setting's head to all of it.
    float GetActualSize(float pressure) const override;
    void FillHeadColour() override {}
    // Tool part: float32 x 3 parameters, int32 kind. Loading reads the parameters without applying
    // them, then the kind (clamped into 0..4) when the part holds it.
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 5.0f; }
    float GetMaxSize() const override { return 140.0f; }
    float MapSize(float size) const override { return size / 16.0f + 1.0f; }
    int32_t StepsAlongCurve() const override { return 1; }
    [[nodiscard]] int32_t DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    [[nodiscard]] int32_t DabStrokeSegment(CToolCanvas*, CStrokeContext*, gCRect*) override { return 0; }
    [[nodiscard]] int32_t DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}

protected:
    float mGlitterParams[3] = {0.0f, 0.25f, 0.0f}; // kept in the settings block only
    int32_t mGlitterKind = 0;                     // 0..4; saved and restored
};
