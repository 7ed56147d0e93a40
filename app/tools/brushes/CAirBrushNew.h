#pragma once
// CAirBrushNew: the airbrush. It has its own size and saved settings but places no dab: its dab
// operations produce nothing, its per-cell routine is empty and it does not fill its head, so a stroke
// with it changes no cell.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

class CAirBrushNew : public CToolBase {
public:
    CAirBrushNew();
    ~CAirBrushNew() override = default;

    void ResetToDefaults() override;
    // The size setting alone, shrinking with the stroke's length when the taper is on; at least 3.
    float GetActualSize(float pressure) const override;
    void FillHeadColour() override {}
    // Tool part: float32 spare, float32 taper, int32 flag. Loading reads them without applying them.
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 150.0f; }
    float MapSize(float size) const override { return size / 16.0f + 1.0f; }
    int32_t StepsAlongCurve() const override { return 1; }
    int32_t SkipsRestingDabs() const override { return mAirFlag; }
    [[nodiscard]] int32_t DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    [[nodiscard]] int32_t DabStrokeSegment(CToolCanvas*, CStrokeContext*, gCRect*) override { return 0; }
    [[nodiscard]] int32_t DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}

protected:
    float mAirTaper = 0.0f;          // above 0.001 the size shrinks with the stroke's length
    float mAirSpare = 0.0f;          // kept in the settings block only
    int32_t mAirFlag = 0;            // saved; the answer of SkipsRestingDabs
    mutable float mActualSize = 0.0f; // the last size computed, before its lower limit
};
