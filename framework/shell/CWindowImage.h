#pragma once
// CWindowImage: the window's own copy of what it shows (client size, ARGB). Scrolls move pixels
// within it, presenting copies rectangles of the root's back buffer into it, and it remembers the
// area changed since the window last showed it.
#include <cstdint>
#include <memory>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class CWindowImage {
public:
    // Gives the image a new size, keeping the pixels both sizes share (new ones are 0). 0; 6 for a
    // size below 1 by 1; 5 when the memory cannot be had (the image is then unchanged).
    [[nodiscard]] int32_t Resize(int32_t width, int32_t height);
    // Moves the pixels of rect by delta, as a copy within the image: the source and the destination
    // are clipped to the image and may overlap; pixels the copy does not reach stay as they were.
    void Scroll(const gCRect& rect, const gCPoint& delta);
    // Copies rect of a source image of the same layout (ARGB rows) to the same place in this image,
    // clipped to both.
    void CopyFrom(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes, const gCRect& rect);
    // The area changed since the last call (empty when nothing changed), and forgets it.
    gCRect TakeChanged();

    uint32_t Pixel(int32_t x, int32_t y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    const uint32_t* Pixels() const { return pixels_.get(); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t StrideBytes() const { return width_ * 4; }

private:
    gCRect Clip(const gCRect& r) const { return r & gCRect{0, 0, width_, height_}; }
    void MarkChanged(const gCRect& r);
    uint32_t* Row(int32_t y) { return pixels_.get() + size_t(y) * size_t(width_); }

    std::unique_ptr<uint32_t[]> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    gCRect changed_{};
};
