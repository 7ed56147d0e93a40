#pragma once
// CWidgetEffectGradient: fills the owner with a linear, radial or angular colour gradient blended
// onto what lies beneath; over an image widget the gradient is shaped by the image's alpha once, at
// preparation.
#include <cstdint>

#include "framework/imaging/CGradient.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

class CImage;

constexpr uint32_t kGradientEffectTypeCode = gFourCC("grfx");

// How the gradient runs.
enum eGradientEffectType : int32_t { kGradientLinear = 0, kGradientRadial = 1, kGradientAngular = 2 };

class CWidgetEffectGradient : public CWidgetEffectBase {
public:
    CWidgetEffectGradient() = default;
    ~CWidgetEffectGradient() override;

    uint32_t GetTypeCode() const override { return kGradientEffectTypeCode; }
    // Blends the gradient (or the shaped image) by the blend mode.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;
    [[nodiscard]] int32_t PrepareFromImage(CImageBase* image) override;
    [[nodiscard]] int32_t Prepare() override;

    // Each stores its value and has the owner prepare the effect again.
    virtual int32_t SetAngle(float value, int32_t update);
    virtual int32_t SetType(int32_t value, int32_t update);
    virtual int32_t SetCentreX(float value, int32_t update);
    virtual int32_t SetCentreY(float value, int32_t update);
    virtual int32_t SetBlend(int32_t value, int32_t update);

    CGradient& GetGradient() { return gradient; }

private:
    struct Geometry;

public:

    CImage* shapedImage = nullptr;
    CGradient gradient{0xFF000000u, 0xFFFFFFFFu};
    float angle = 0.0f;
    int32_t type = kGradientLinear;
    float centreX = 0.5f;
    float centreY = 0.5f;
    int32_t blend = 0;
};
