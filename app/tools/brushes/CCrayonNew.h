#pragma once
// CCrayonNew: the wax crayon. Its head remembers colour: at every dab it picks up some of the colour
// under it and re-tints itself with its own, so a crayon dragged through coloured areas smears their
// colour along. It lays waxy colour on the high points of the paper grain, dries the cells it touches
// and wipes part of their relief away.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

class CCrayonNew : public CToolBase {
public:
    static constexpr uint32_t kStrengthProperty = 0xB2D05EA3;

    CCrayonNew();
    ~CCrayonNew() override;

    void ResetToDefaults() override;
    float GetActualSize(float pressure) const override;
    void FillHeadColour() override;
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return kMinSize; }
    float GetMaxSize() const override { return kMaxSize; }
    float MapSize(float size) const override { return size / 8.0f + 1.6f; }
    float GetEndCapFactor() const override { return 2.0f; }
    float GetStartCapFactor() const override { return 2.0f; }
    int32_t PicksUpPaint() const override { return 1; }
    void OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index) override;
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override;
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>* list) override;
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

protected:
    static constexpr float kMinSize = 2.5f;
    static constexpr float kMaxSize = 75.0f;

    float mStrength = 0.5f; // fixed: the panel shows it, nothing changes it
};
