#pragma once
// CPaletteKnifeNew: the palette knife spreads and scrapes paint. Its head loads paint from wet cells
// and from fully covered dry ones, gives some of it back at every pickup, fills the relief of the
// cells it crosses up to a level set by the paper grain, scrapes thick wet paint down and wets what it
// paints. Modes 0 and 1 differ in the head's shape (a symmetric blade, a one-sided edge); mode 2 makes
// the knife its base, the smudge tool, which paints nothing.
#include <cstdint>

#include "app/tools/brushes/CSmudgeNew.h"

// The text id of the knife's mode choice, and the choice row's parameters: three choices whose names
// are the texts 50130 to 50135.
inline constexpr uint32_t kPropertyKnifeMode = 0xB2D05F69;
inline constexpr int32_t kKnifeModeRow[3] = {3, 50130, 50135};

enum eKnifeMode : int32_t {
    kKnifeBlade = 0,
    kKnifeEdge = 1,
    kKnifeSmudge = 2,
};

class CPaletteKnifeNew : public CSmudgeNew {
public:
    CPaletteKnifeNew();
    ~CPaletteKnifeNew() override;

    void ResetToDefaults() override;
    float GetActualSize(float pressure) const override;
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override;
    float GetMaxSize() const override;
    float MapSize(float size) const override;
    int32_t StepsAlongCurve() const override;
    int32_t SkipsRestingDabs() const override;
    float GetDabScale() const override;
    float GetCornerCapFactor() const override;
    float GetEndCapFactor() const override;
    float GetStartCapFactor() const override;
    int32_t PicksUpPaint() const override;
    void OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index) override;
    [[nodiscard]] int32_t DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    [[nodiscard]] int32_t DabStrokeSegment(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    [[nodiscard]] int32_t DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override;
    float GetDirectionInertia() const override;
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>* list) override;
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

    int32_t GetKnifeMode() const { return mKnifeMode; }

protected:
    bool Smudging() const { return mKnifeMode == kKnifeSmudge; }

    int32_t mKnifeMode = kKnifeBlade;
};
