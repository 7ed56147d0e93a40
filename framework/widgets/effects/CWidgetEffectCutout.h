#pragma once
// CWidgetEffectCutout: makes the owner look cut into the surface, an inner shadow along the edges
// that face away from a small offset. The shape (the owner's rectangle or its image's alpha) and the
// strength of the edge are kept as run-length masks over the owner's rectangle.
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

class CRLE8;

constexpr uint32_t kCutoutEffectTypeCode = gFourCC("ctfx");

class CWidgetEffectCutout : public CWidgetEffectBase {
public:
    CWidgetEffectCutout() = default;
    ~CWidgetEffectCutout() override;

    uint32_t GetTypeCode() const override { return kCutoutEffectTypeCode; }
    // Blends the colour by the cutout mask.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;
    [[nodiscard]] int32_t PrepareFromImage(CImageBase* image) override;
    [[nodiscard]] int32_t Prepare() override;

    // Red, green and blue of colour; the stored alpha stays. The owner repaints.
    virtual int32_t SetColour(uint32_t value, int32_t update);
    // The owner prepares the effect again (its result is returned).
    virtual int32_t SetRadius(float value, int32_t update);
    // Stores the offset and rebuilds the cutout mask (its failure code); the owner repaints.
    virtual int32_t SetOffset(const gCPoint& value, int32_t update);
    // The cutout mask from the shape mask: strong where the shape is present but absent, after
    // blurring, at the position minus the offset. 0 without a shape mask.
    [[nodiscard]] int32_t BuildCutout();

    uint32_t GetColour() const { return colour; }
    float GetRadius() const { return radius; }
    gCPoint GetOffset() const { return offset; }

private:
    void DropMasks();

public:
    CRLE8* cutoutMask = nullptr;
    CRLE8* shapeMask = nullptr;
    uint32_t colour = 0xFF000000u;
    float radius = 1.0f;
    gCPoint offset{1, 1};
};
