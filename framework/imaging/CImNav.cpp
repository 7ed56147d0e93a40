#include "framework/imaging/CImNav.h"

#include <algorithm>
#include <cstring>

CImNavBase::CImNavBase(CImageBase* img, const gCRect* rect)
{
    if (!img || !img->allocated) return;
    gCRect c{0, 0, img->width, img->height};
    if (rect) {
        // Shift by the origin in 64 bits so that rectangles near the int32 limits cannot wrap
        // into the image.
        const int64_t l = int64_t(rect->left) + img->origin.x;
        const int64_t t = int64_t(rect->top) + img->origin.y;
        const int64_t r = int64_t(rect->right) + img->origin.x;
        const int64_t b = int64_t(rect->bottom) + img->origin.y;
        const int64_t cl = l > 0 ? l : 0;
        const int64_t ct = t > 0 ? t : 0;
        const int64_t cr = r < img->width ? r : img->width;
        const int64_t cb = b < img->height ? b : img->height;
        if (cl > cr || ct > cb) c = gCRect{0, 0, 0, 0};
        else c = gCRect{int32_t(cl), int32_t(ct), int32_t(cr), int32_t(cb)};
        clip = c;
        lockPoint = &clip;
    } else {
        clip = c;
    }
    void* p = nullptr;
    const gCPoint at{clip.left, clip.top};
    if (img->Lock(&p, lockPoint ? &at : nullptr) != 0 || !p) {
        clip = gCRect{};
        lockPoint = nullptr;
        return;
    }
    pixels = static_cast<uint8_t*>(p);
    stridePixels = img->stridePixels;
    strideBytes = img->strideBytes;
    bytesPerPixel = img->bytesPerPixel;
    width = clip.right - clip.left;
    height = clip.bottom - clip.top;
    image = img;
    locked = 1;
}

CImNavBase::~CImNavBase() { (void)CImNavBase::Unlock(); }

int32_t CImNavBase::Unlock()
{
    int32_t result = 0;
    if (locked && image) result = image->Unlock(lockPoint);
    image = nullptr;
    pixels = nullptr;
    lockPoint = nullptr;
    locked = 0;
    return result;
}

void CImNav::Fill(uint32_t argb)
{
    if (!Is32()) return;
    // The sizes in locals: a store through the row could otherwise be the navigator's own width,
    // which keeps the compiler from filling whole vectors.
    const int32_t w = width;
    const int32_t h = height;
    if (w <= 0) return;
    for (int32_t y = 0; y < h; ++y) std::fill_n(Row(y), w, argb);
}

void CImNav::SetAlpha(uint8_t a)
{
    if (!Is32()) return;
    const uint32_t top = uint32_t(a) << 24;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = Row(y);
        for (int32_t x = 0; x < width; ++x) row[x] = (row[x] & 0x00FFFFFFu) | top;
    }
}

int32_t CImNav::HasTransparency() const
{
    if (!Is32()) return 0;
    // Whole rows are folded with AND, which the compiler vectorises; a row whose alphas are not all
    // 0xFF holds the first transparent pixel.
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = Row(y);
        uint32_t all = 0xFFFFFFFFu;
        for (int32_t x = 0; x < width; ++x) all &= row[x];
        if ((all >> 24) != 0xFFu) return 1;
    }
    return 0;
}

void CImNav8::Fill(uint8_t v)
{
    if (!pixels || width <= 0) return;
    for (int32_t y = 0; y < height; ++y) std::memset(Row(y), v, size_t(width));
}
