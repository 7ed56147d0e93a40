#pragma once
// CEraserNew: removes paint from the current layer's cells. Relief goes first; only what is left over
// once a cell is flat eats into its coverage, wetness, shine and colour value. It lays no colour and
// picks up nothing. Softness shapes the head: 0 is flat and hard-edged and narrows most at low
// pressure, 1 is a Gaussian that keeps its width.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

inline constexpr uint32_t kPropertySoftness = 0xB2D05EA3;

class CEraserNew : public CToolBase {
public:
    CEraserNew();
    ~CEraserNew() override;

    void ResetToDefaults() override;
    float GetActualSize(float pressure) const override;
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 100.0f; }
    float MapSize(float size) const override { return size / 12.0f + 1.0f; }
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override;
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>* list) override;
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

    float GetSoftness() const { return mSoftness; }

protected:
    float mSoftness = 0.5f;
};
