#pragma once
// COilPaintNew: the oil brush. Its head carries a reservoir of paint that it spends and refills from
// the wet paint under it at every dab, and each cell it passes gets relief that fills the paper's
// valleys, stays wet while the paint is thick, and takes the head's colour, more weakly where the
// paint is thin and lies high on the grain. Noise along the head breaks the paint into bristle
// streaks and thins it at the start and end of a stroke.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

// The oil's own property rows (text ids), besides the shared pressure and reset rows.
inline constexpr uint32_t kPropertyOilDilution = 0xB2D05EA1;  // reads the fixed dilution; sets are ignored
inline constexpr uint32_t kPropertyOilPaintLoad = 0xB2D05EA2;
inline constexpr uint32_t kPropertyOilAutoClean = 0xB2D05EAC;
inline constexpr uint32_t kPropertyOilDryMode = 0xB2D05EAD;   // reads 0; sets are ignored

class COilPaintNew : public CToolBase {
public:
    COilPaintNew();

    void ResetToDefaults() override;
    float GetActualSize(float pressure) const override;
    void FillHeadColour() override;
    int32_t UsesCustomHead() const override { return 1; }
    float GetDabScale() const override { return 0.5f; }
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return 1.6f; }
    float GetMaxSize() const override { return 120.0f; }
    float MapSize(float size) const override { return size / 10.0f + 0.6f; }
    int32_t PicksUpPaint() const override { return 1; }
    void SampleHead(CToolCanvas* canvas, CStrokeContext* context) override;
    void OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index) override;
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override;
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>* list) override;
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

protected:
    // The dilution is fixed for the life of the tool; its derived mixing ratio min(1, 2 x dilution).
    // The taper t of the first and last dabs and the corners at (u, a), or a value that ramps alike
    // where the noise cannot change the outcome (moot: the cell gets no colour anyway).
    float EdgeTaper(float u, float a, float width, int32_t kind, bool moot) const;
    float DilutionRatio() const { return mDilution * 2.0f < 1.0f ? mDilution * 2.0f : 1.0f; }

    float mPaintLoad = 0.5f;   // 0..1; 0 is a dry brush that only moves paint already on the canvas
    float mDilution = 0.25f;
    float mBristleScale = 0.0f; // scale of the bristle noise across the head
    int32_t mDryMode = 0;       // listed, never set
};
