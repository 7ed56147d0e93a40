#pragma once
// CWidgetEffectTexture: an image of the owner's size blended onto what lies beneath with the blend
// modes of the gradient effect. The image is the texture tiled from the owner's top-left corner,
// shaped by the owner's image alpha over an image widget; without a texture it is transparent.
#include <cstdint>

#include "framework/imaging/CImage.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

constexpr uint32_t kTextureEffectTypeCode = gFourCC("txtr");

class CWidgetEffectTexture : public CWidgetEffectBase {
public:
    CWidgetEffectTexture() = default;
    ~CWidgetEffectTexture() override;

    uint32_t GetTypeCode() const override { return kTextureEffectTypeCode; }
    // Blends the shaped image by the blend mode; nothing without one.
    [[nodiscard]] int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) override;
    // The tiled texture shaped by image's alpha; an opaque owner or no image falls back to Prepare.
    [[nodiscard]] int32_t PrepareFromImage(CImageBase* image) override;
    // The tiled texture over the owner's rectangle, or no shaped image without a texture.
    [[nodiscard]] int32_t Prepare() override;

    // Copies a 32-bit image as the texture (null or an empty image removes it) and has the owner
    // prepare the effect again. 5 when the copy fails, 6 for an image that is not 32-bit.
    [[nodiscard]] virtual int32_t SetTexture(CImageBase* image, int32_t update);
    virtual int32_t SetBlend(int32_t value, int32_t update);

    CImage* shapedImage = nullptr;
    CImage textureImage;
    int32_t blend = 1; // multiply
    int32_t reserved = 1;

private:
    // Fills the shaped image with the tiled texture, each pixel's alpha scaled by the shape's alpha
    // when there is a shape.
    [[nodiscard]] int32_t Tile(CImageBase* shape);
};
