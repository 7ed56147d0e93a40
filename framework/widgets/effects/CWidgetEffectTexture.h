#pragma once
// CWidgetEffectTexture: an image of the owner's size blended onto what lies beneath. Nothing loads a
// texture yet, so it holds its data only; drawing comes with the effects' rendering.
#include <cstdint>

#include "framework/imaging/CImage.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

constexpr uint32_t kTextureEffectTypeCode = gFourCC("txtr");

class CWidgetEffectTexture : public CWidgetEffectBase {
public:
    CWidgetEffectTexture() = default;
    ~CWidgetEffectTexture() override;

    uint32_t GetTypeCode() const override { return kTextureEffectTypeCode; }
    // Draws nothing yet.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;
    [[nodiscard]] int32_t PrepareFromImage(CImageBase* image) override;
    [[nodiscard]] int32_t Prepare() override;

    CImage* shapedImage = nullptr;
    CImage textureImage;
    int32_t blend = 1; // multiply
    int32_t reserved = 1;
};
