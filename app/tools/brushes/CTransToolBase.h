#pragma once
// CTransToolBase: the navigation tools (move, rotate, zoom). The canvas handles the pen itself while
// one of them is current and starts no stroke; the tool objects sit in the tool set like the painting
// tools, save their settings blocks (the common part only) and hold the transform target, one value
// shared by all three that the canvas reads.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

// The transform target property, set by the layer transform controls through the tool-property
// message.
inline constexpr uint32_t kPropertyTransformTarget = 0xB2D05F68;
// The transform target of every other tool, and the navigation tools' default.
inline constexpr int32_t kTransformTargetNone = -2;

class CTransToolBase : public CToolBase {
public:
    explicit CTransToolBase(int32_t toolId);
    ~CTransToolBase() override = default;

    void ResetToDefaults() override;
    [[nodiscard]] int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 1.0f; }
    float MapSize(float) const override { return 1.0f; }
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}
    // The transform target: set rounds to the nearest integer (ties to even); every id answers 0.
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

    // Shared by all navigation tools (UI thread only).
    static inline int32_t gTransformTarget = kTransformTargetNone;
};
