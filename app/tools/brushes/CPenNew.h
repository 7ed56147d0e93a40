#pragma once
// CPenNew: the ink pen. Its thin, transparent ink darkens what lies under it instead of covering it
// (each channel is the smaller of the ink's and the cell's seen over white paper); inks lighter than
// half lightness become the same hue at half lightness, fainter. Firm pressure scrapes relief away.
// Opaque ink moves each channel toward the ink instead. The head is tinted by the cells it crosses and
// refreshed with ink at every pickup.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

// Text ids of the pen's own property rows.
inline constexpr uint32_t kPropertyPressureSize = 0xB2D05EA3;
inline constexpr uint32_t kPropertyInkFlow = 0xB2D05EA4;
inline constexpr uint32_t kPropertyOpaqueInk = 0xB2D05EB0;

// Non-premultiplied 8-bit "over" of src onto dst, the pen's own mix (not in linear light).
uint32_t BlendOver8(uint32_t dst, uint32_t src);

class CPenNew : public CToolBase {
public:
    CPenNew();
    ~CPenNew() override;

    void ResetToDefaults() override;
    // Narrower at low pressure by mPressureSize; never below 2.5 cells (the true size is kept).
    float GetActualSize(float pressure) const override;
    void FillHeadColour() override;
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return 0.0f; }
    float GetMaxSize() const override { return 50.0f; }
    float MapSize(float size) const override { return size / 8.0f + 1.0f; }
    float GetEndCapFactor() const override { return 2.0f; }
    float GetStartCapFactor() const override { return 2.0f; }
    int32_t PicksUpPaint() const override { return 1; }
    void OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index) override;
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override;
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>* list) override;
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

    uint32_t GetInkColour() const { return mInkColour; }

protected:
    uint32_t mInkColour = 0;
    float mInkFlow = 0.5f;      // head width, pickup, opacity ceiling and how much paint the ink thins
    float mPressureSize = 0.5f; // how much low pressure narrows the line
    int32_t mOpaqueInk = 0;
    mutable float mActualSize = 0.0f; // the last size computed, before the lower limit
};
