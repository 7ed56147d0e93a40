#pragma once
// CWidgetEffectBorder: a one-pixel frame on the owner's outermost pixels, each edge in its own
// colour (a raised bevel by default). Each edge follows its 32-pixel dash pattern (solid by
// default); the width is kept for callers but the edges are always one pixel wide.
#include <cstdint>

#include "framework/widgets/effects/CWidgetEffectBase.h"

constexpr uint32_t kBorderEffectTypeCode = gFourCC("bdfx");

// Edge masks of the border's setters.
enum eBorderEdge : uint32_t { kBorderTop = 1, kBorderBottom = 2, kBorderLeft = 4, kBorderRight = 8 };

constexpr uint32_t kBorderSolid = 0xFFFFFFFFu;

class CWidgetEffectBorder : public CWidgetEffectBase {
public:
    CWidgetEffectBorder() = default;
    ~CWidgetEffectBorder() override;

    uint32_t GetTypeCode() const override { return kBorderEffectTypeCode; }
    // Over-blends the edges that area touches, left, top, right, bottom in that order.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;
    [[nodiscard]] int32_t PrepareFromImage(CImageBase* image) override;
    [[nodiscard]] int32_t Prepare() override;

    // Each stores its values and has the owner prepare the effect again.
    virtual int32_t SetWidth(float value, int32_t update);
    virtual float GetWidth() const { return width; }
    // The 32-bit dash pattern of every edge whose bit is in edges.
    virtual int32_t SetEdgePattern(uint32_t edges, uint32_t pattern, int32_t update);
    virtual int32_t SetEdgeColour(uint32_t edges, uint32_t value, int32_t update);
    // Top and left; bottom and right.
    virtual int32_t SetLightColour(uint32_t value, int32_t update);
    virtual int32_t SetDarkColour(uint32_t value, int32_t update);

    uint32_t topColour = 0xA0FFFFFFu;
    uint32_t leftColour = 0xA0FFFFFFu;
    uint32_t bottomColour = 0x80000000u;
    uint32_t rightColour = 0x80000000u;
    float width = 1.0f;
    int32_t reserved = 0;
    uint32_t topPattern = kBorderSolid;
    uint32_t leftPattern = kBorderSolid;
    uint32_t rightPattern = kBorderSolid;
    uint32_t bottomPattern = kBorderSolid;
};
