#pragma once
// Pixel navigators: made on the stack for one walk over a rectangle of one image. The constructor
// shifts the rectangle by the image's origin, clips it to the image and locks; the destructor
// unlocks. Pixel (x, y) of the rectangle lies at pixels + y x strideBytes + x x bytesPerPixel.
#include <cstdint>

#include "framework/core/gCRect.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/CPixel.h"

class CImNavBase {
public:
    // A null rect navigates the whole image from (0, 0) whatever the origin.
    CImNavBase(CImageBase* image, const gCRect* rect);
    virtual ~CImNavBase();
    CImNavBase(const CImNavBase&) = delete;
    CImNavBase& operator=(const CImNavBase&) = delete;

    [[nodiscard]] int32_t Unlock();

    uint8_t* RowBytes(int32_t y) const { return pixels + int64_t(y) * strideBytes; }

    CImageBase* image = nullptr; // null while unlocked
    int32_t locked = 0;
    int32_t width = 0;
    int32_t height = 0;
    gCRect clip{};
    gCRect* lockPoint = nullptr; // &clip, or null when the whole image is navigated
    uint8_t* pixels = nullptr;   // the clip's top-left pixel
    int32_t stridePixels = 0;
    int32_t strideBytes = 0;
    int32_t bytesPerPixel = 0;
};

class CImNav : public CImNavBase {
public:
    CImNav(CImageBase* image, const gCRect* rect) : CImNavBase(image, rect) {}
    ~CImNav() override = default;

    // The helpers touch 4-byte pixels only: on an 8- or 16-bit image Row is null, Fill and SetAlpha do
    // nothing and HasTransparency answers 0.
    uint32_t* Row(int32_t y) const { return Is32() ? reinterpret_cast<uint32_t*>(RowBytes(y)) : nullptr; }

    void Fill(uint32_t argb);
    void SetAlpha(uint8_t a);
    int32_t HasTransparency() const;

private:
    bool Is32() const { return pixels && bytesPerPixel == 4; }
};

class CImNav8 : public CImNavBase {
public:
    CImNav8(CImageBase* image, const gCRect* rect) : CImNavBase(image, rect) {}
    ~CImNav8() override = default;

    uint8_t* Row(int32_t y) const { return RowBytes(y); }

    void Fill(uint8_t v);
};

class CImNav16 : public CImNavBase {
public:
    CImNav16(CImageBase* image, const gCRect* rect) : CImNavBase(image, rect) {}
    ~CImNav16() override = default;

    uint16_t* Row(int32_t y) const { return reinterpret_cast<uint16_t*>(RowBytes(y)); }
};
