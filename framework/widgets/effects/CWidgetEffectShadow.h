#pragma once
// CWidgetEffectShadow: a soft drop shadow of the owner's rectangle or image; CWidgetEffectGlow: the
// same shape adding coloured light instead of darkening. A rectangle shadow keeps two one-dimensional
// fall-off profiles; an image shadow keeps the blurred alpha as a run-length mask.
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
    // Draws the shadow unless it is linked to partner widgets.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;
    // The blurred alpha of image (a 32-bit image over the owner's rectangle); an opaque owner or no
    // image falls back to the rectangle.
    [[nodiscard]] int32_t PrepareFromImage(CImageBase* image) override;
    // The fall-off profiles of the owner's rectangle.
    [[nodiscard]] int32_t Prepare() override;

    // Darkens target inside area (owner-local) by the mask or the profiles; source is unused.
    [[nodiscard]] virtual int32_t RenderShadow(const gCRect* area, CImageBase* target, uint32_t opacity,
                                               CImageBase* source);
    // One Gaussian weight per column (width) and per row (height), falling off at both ends.
    [[nodiscard]] virtual int32_t BuildProfiles(int32_t width, int32_t height);
    // Partner widgets of the linked mode: a shadow with partners draws nothing itself.
    [[nodiscard]] virtual int32_t AddLinkedId(int32_t id, int32_t update);
    virtual void RemoveLinkedId(int32_t id, int32_t update);
    virtual int32_t GetLinkedIdCount() const { return linkedIds.Count(); }
    virtual int32_t GetLinkedId(int32_t index) const;
    virtual void SetFrameStamp(int32_t value) { frameStamp = value; }

    // The extra pixels the blur spreads beyond the widget on every side.
    int32_t GetMargin() const;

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
    // Adds the colour's light inside area, by the mask or the profiles.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;

    // Adds colour's light at strength a (0 to 512) to the pixel; light that overflows one channel
    // spills half into each other one. The result is opaque; a white pixel stays as it is.
    static void AddLight(uint32_t* pixel, uint32_t colour, uint32_t a);
};
