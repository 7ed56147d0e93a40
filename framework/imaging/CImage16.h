#pragma once
// CImage16: 16-bit image. In the DIB form the word is RGB565 (red bits 11-15, green 5-10, blue 0-4);
// in a heap image it is a plain 16-bit value. Never compressed; not loadable from resources.
#include "framework/imaging/CImageBase.h"

class CImage16 : public CImageBase {
public:
    explicit CImage16(eImageBuffer buffer = kImageHeap);
    CImage16(int32_t w, int32_t h, eImageBuffer buffer = kImageHeap);

    // Report "not written" (10) through the error reporter and return 0, leaving the image unchanged.
    [[nodiscard]] int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index) override;
    [[nodiscard]] int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index) override;
};

constexpr uint16_t gPackRGB565(uint32_t r, uint32_t g, uint32_t b)
{
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
