#pragma once
// CWidgetEffectShadow: a soft drop shadow of the owner's rectangle or image; CWidgetEffectGlow: the
// same shape adding coloured light instead of darkening. For now they hold their data and take
// their settings; preparing the fall-off and drawing come with the effects' rendering.
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

class CRLE8;

constexpr uint32_t kShadowEffectTypeCode = gFourCC("shfx");
constexpr uint32_t kGlowEffectTypeCode = gFourCC("glfx");

class CWidgetEffectShadow : public CWidgetEffectBase {
public:
    CWidgetEffectShadow();
    ~CWidgetEffectShadow() override;

    uint32_t GetTypeCode() const override { return kShadowEffectTypeCode; }
    // Draws nothing yet.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;
    [[nodiscard]] int32_t PrepareFromImage(CImageBase* image) override;
    [[nodiscard]] int32_t Prepare() override;

    // Red, green and blue of colour; the stored alpha stays. The owner repaints.
    virtual int32_t SetColour(uint32_t value, int32_t update);
    // Shape settings: the owner prepares the effect again (its result is returned).
    virtual int32_t SetRadius(float value, int32_t update);
    virtual int32_t SetClipToWidget(int32_t value, int32_t update);
    virtual int32_t SetKeepOutside(int32_t value, int32_t update);
    // Moves the covered area with the offset, without preparing again. The owner repaints.
    virtual int32_t SetOffset(const gCPoint& value, int32_t update);

    uint32_t GetColour() const { return colour; }
    float GetRadius() const { return radius; }
    gCPoint GetOffset() const { return offset; }
    int32_t GetClipToWidget() const { return clipToWidget; }
    int32_t GetKeepOutside() const { return keepOutside; }

    CRLE8* mask = nullptr;
    uint32_t colour = 0xFF000000u;
    float radius = 7.0f;
    gCPoint offset{8, 8};
    int32_t clipToWidget = 0;
    int32_t keepOutside = 0;
    CMemBlockT<float> horizontalProfile;
    CMemBlockT<float> verticalProfile;
    int32_t linked = 0;
    int32_t frameStamp = -1;
    CRLE8* linkedMask = nullptr;
    gCArray<int32_t> linkedIds;
};

class CWidgetEffectGlow : public CWidgetEffectShadow {
public:
    CWidgetEffectGlow();
    ~CWidgetEffectGlow() override;

    uint32_t GetTypeCode() const override { return kGlowEffectTypeCode; }
    // Draws nothing yet.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;
};
