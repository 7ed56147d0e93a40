#pragma once
// CSampleTool: the colour sampler. The canvas does the picking itself while this is the current tool;
// the tool holds the sampler's two options, which the canvas reads through GetProperty each time the
// user picks: whether only the current layer is sampled, and whether the rendered picture rather than
// the cell data is sampled. It paints nothing.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

// The sampler's property rows (toggles).
inline constexpr uint32_t kPropertyCurrentLayerOnly = 0xB2D05EB1;
inline constexpr uint32_t kPropertySampleRendered = 0xB2D05EB2;

class CSampleTool : public CToolBase {
public:
    CSampleTool();
    ~CSampleTool() override = default;

    void ResetToDefaults() override;
    // Tool part: int32 current-layer-only, int32 sample-rendered.
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 1.0f; }
    float MapSize(float) const override { return 1.0f; }
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>* list) override;
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

private:
    int32_t mCurrentLayerOnly = 0;
    int32_t mSampleRendered = 1; // a loaded value is kept as read; every non-zero value means set
};
