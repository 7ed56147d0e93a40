#pragma once
// CChalkNew: the chalk stick. It lays the current colour without picking paint up, settles on the high
// points of the paper grain, dries the cells it touches, wipes part of their relief away and gives
// every cell it colours a random glint of shine. It has no settings beyond the base ones.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

class CChalkNew : public CToolBase {
public:
    CChalkNew();
    ~CChalkNew() override;

    float GetActualSize(float pressure) const override;
    void FillHeadColour() override {} // the chalk never reads its head
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return kMinSize; }
    float GetMaxSize() const override { return kMaxSize; }
    float MapSize(float size) const override { return size / 8.0f + 1.6f; }
    float GetEndCapFactor() const override { return 2.0f; }
    float GetStartCapFactor() const override { return 2.0f; }
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override;
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>* list) override;
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

protected:
    static constexpr float kMinSize = 2.5f;
    static constexpr float kMaxSize = 75.0f;

    // The next glint, 0..65535, from the stroke's noise seed used as a random generator (low word
    // first).
    uint32_t NextGlint();
};
