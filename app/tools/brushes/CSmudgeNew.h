#pragma once
// CSmudgeNew: the base of the palette knife. It has a tool id but no tool of its own is ever made;
// it places no dab and paints nothing, so a knife that behaves as a smudge tool leaves the cells as
// they are.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

class CSmudgeNew : public CToolBase {
public:
    CSmudgeNew();
    ~CSmudgeNew() override;

    void ResetToDefaults() override;
    // The size setting alone, at least 3 cells (the true size is kept).
    float GetActualSize(float pressure) const override;
    void FillHeadColour() override {}
    [[nodiscard]] int32_t SaveToolSettings(gCStream*) override { return 0; }
    [[nodiscard]] int32_t LoadToolSettings(gCStream*, int32_t) override { return 0; }
    [[nodiscard]] int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 3.0f; }
    float GetMaxSize() const override { return 150.0f; }
    float MapSize(float size) const override;
    int32_t StepsAlongCurve() const override { return 1; }
    int32_t SkipsRestingDabs() const override { return 1; }
    [[nodiscard]] int32_t DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    [[nodiscard]] int32_t DabStrokeSegment(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    [[nodiscard]] int32_t DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>*) override { return 0; }
    [[nodiscard]] int32_t SetProperty(uint32_t, float) override { return 0; }
    float GetProperty(uint32_t) const override { return 0.0f; }

protected:
    mutable float mActualSize = 0.0f; // the last smudge size computed, before the lower limit
};
