/*
 * Holds a window's pixel copy as a width by height buffer of 32-bit pixels, with rows of width_
 * pixels. It keeps the bounding rectangle of everything changed since TakeChanged last ran. Scroll
 * and CopyFrom clip to the image, write pixels and widen that rectangle, and Resize clips it to
 * the new size.
 */
#include "framework/shell/CWindowImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/core/gResult.h"

namespace {

bool IsEmpty(const gCRect& r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

int32_t CWindowImage::Resize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return kResultBadParameter;
    if (width == width_ && height == height_) return kResultSuccess;
    // The trailing () zero-fills the buffer, and nothrow leaves the old image intact on failure.
    // Going from 100 by 50 to 80 by 60 copies 80 pixels of each of 50 rows, and rows 50 to 59 stay
    // 0.
    std::unique_ptr<uint32_t[]> fresh(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]());
    if (!fresh) return kResultNoMemory;
    const int32_t keepW = std::min(width, width_);
    for (int32_t y = 0, keepH = std::min(height, height_); y < keepH; ++y)
        std::copy_n(Row(y), keepW, fresh.get() + size_t(y) * size_t(width));
    pixels_ = std::move(fresh);
    width_ = width;
    height_ = height;
    changed_ = Clip(changed_);
    if (IsEmpty(changed_)) changed_ = {};
    return kResultSuccess;
}

void CWindowImage::Scroll(const gCRect& rect, const gCPoint& delta)
{
    // Both ends inside the image: the destination clipped, and the source that feeds it.
    const gCRect to = Clip(Clip(rect) + delta);
    const gCRect from = to - delta;
    if (IsEmpty(to)) return;
    const int32_t count = to.right - to.left;
    const int32_t rows = to.bottom - to.top;
    // Rows copied away from the direction of the move, so no source row is overwritten before it is read.
    for (int32_t i = 0; i < rows; ++i) {
        // When moving down, rows go bottom to top (k = 6 down to 0 in the example); memmove covers
        // overlap within a row. Four bytes per pixel.
        const int32_t k = delta.y > 0 ? rows - 1 - i : i;
        std::memmove(Row(to.top + k) + to.left, Row(from.top + k) + from.left, size_t(count) * 4);
    }
    MarkChanged(to);
}

void CWindowImage::CopyFrom(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes,
                            const gCRect& rect)
{
    if (!pixels) return;
    // The rectangle is clipped to the source and to this image; source rows are strideBytes apart,
    // and the same pixel layout is assumed.
    const gCRect r = Clip(rect & gCRect{0, 0, width, height});
    if (IsEmpty(r)) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(strideBytes));
        std::copy_n(src + r.left, r.right - r.left, Row(y) + r.left);
    }
    MarkChanged(r);
}

gCRect CWindowImage::TakeChanged()
{
    const gCRect r = changed_;
    changed_ = {};
    return r;
}

void CWindowImage::MarkChanged(const gCRect& r)
{
    // Changes merge into one bounding rectangle, so TakeChanged may also return pixels that did
    // not change.
    if (IsEmpty(changed_)) changed_ = r;
    else (void)changed_.Union(&changed_, r);
}
