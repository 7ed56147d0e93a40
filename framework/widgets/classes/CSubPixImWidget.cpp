/*
 * Shows a source picture moved by a fractional position. The setters keep the float position, give
 * the widget tree only its whole part and bump the frame by a pixel. The Prepare that follows
 * sizes the image to the widget, which is one pixel wider and taller than asked. RebuildImage then
 * fills the image by blending neighbouring source pixels, with weights taken from the fraction in
 * 256ths. The source is owned and deleted unless pooled.
 */
#include "framework/widgets/classes/CSubPixImWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/widgets/classes/gBlendQuad.h"

namespace {

// Where the shifted picture has nothing: transparent white.
constexpr uint32_t kOutside = 0x00FFFFFFu;

// Null objects, and objects whose GetShared is non-zero, are left alone; every other object is
// deleted.
void DeleteUnlessPooled(gCResourceObject* object)
{
    if (object && !object->GetShared()) delete object;
}

// The fraction in 256ths: truncated toward zero first, then the low eight bits (-0.25 gives 192).
// Positions beyond any int or not a number must not reach an int conversion.
int32_t Fraction(float position)
{
    const double steps = std::fmod(std::trunc(double(position) * 256.0), 256.0);
    return std::isfinite(steps) ? int32_t(steps) & 255 : 0;
}

// Truncates toward zero and clamps to the int range; not a number gives 0. Together with Fraction,
// 3.75 gives whole 3 and fraction 192.
int32_t Whole(float position)
{
    const double whole = std::trunc(double(position));
    if (!(whole == whole)) return 0;
    return int32_t(std::clamp(whole, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

CSubPixImWidget::CSubPixImWidget() { SetTypeCode(kSubPixImWidgetTypeCode); }

CSubPixImWidget::~CSubPixImWidget()
{
    DeleteUnlessPooled(source);
    source = nullptr;
}

CSubPixImWidget* CSubPixImWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CSubPixImWidget>(id, file, index);
}

CSubPixImWidget* CSubPixImWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CSubPixImWidget>(name, file, index);
}

int32_t CSubPixImWidget::SetSize(int32_t w, int32_t h, int32_t flush)
{
    // The extra pixel on each axis holds the column and row that the shift spills into.
    return CImWidget::SetSize(w + 1, h + 1, flush);
}

int32_t CSubPixImWidget::FitToImage(int32_t flush)
{
    if (!source) return kResultSuccess;
    // CWidget's SetSize is called directly, because this class's own SetSize would add a second
    // pixel.
    return CWidget::SetSize(source->width + 1, source->height + 1, flush);
}

int32_t CSubPixImWidget::SetImage(CImageBase* img, int32_t fit, int32_t flush)
{
    // The old source is deleted first; on any failure below, source stays null and img is not
    // deleted.
    if (source != img) DeleteUnlessPooled(source);
    source = nullptr;
    if (img && scaleToFit) {
        // The copy takes the widget's current size, extra pixel included, and replaces img, which
        // is then deleted unless pooled. Only a CImage can be scaled.
        auto* copy = new CImage(GetWidth(), GetHeight());
        if (!copy->allocated) {
            delete copy;
            return kResultNoMemory;
        }
        CImage* from = dynamic_cast<CImage*>(img);
        const int32_t rc = from ? gScaleImage(copy, from, true) : kResultBadParameter;
        if (rc) {
            delete copy;
            return rc;
        }
        DeleteUnlessPooled(img);
        source = copy;
    } else {
        source = img;
    }
    // When fitting, FitToImage's result is returned and the redraw and flush below are skipped.
    if (fit) return FitToImage(flush);
    if (shown) Redraw(0);
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CSubPixImWidget::Prepare()
{
    const int32_t w = GetWidth(), h = GetHeight();
    if (w < 1 || h < 1) return kResultSuccess;
    if (!image) {
        auto* made = new CImage(w, h);
        if (!made->allocated) {
            delete made;
            return kResultNoMemory;
        }
        image = made;
    } else if (image->width != w || image->height != h) {
        if (int32_t rc = image->SetSize(w, h)) return rc;
    }
    // Rebuilt every time: a new fraction arrives here with an unchanged size.
    return RebuildImage();
}

int32_t CSubPixImWidget::RebuildImage()
{
    if (!source || !source->allocated || !image) return kResultSuccess;
    CImNav src(source, nullptr);
    CImNav dst(image, nullptr);
    if (!src.Row(0) || !dst.Row(0)) return kResultNoMemory;
    const int32_t dw = image->width, dh = image->height;
    // n and m bound the source area that is read: at most one less than the image, so column n and
    // row m are left for the spill. For example, a 40x30 source in a 41x31 image gives n 40 and m
    // 30.
    const int32_t n = std::min(source->width, dw - 1);
    const int32_t m = std::min(source->height, dh - 1);
    const int32_t fx = Fraction(positionX), fy = Fraction(positionY);
    // The complements are what the blends receive as weights: a fraction of 64 gives 192.
    const int32_t gx = 256 - fx, gy = 256 - fy;
    // Source pixels outside columns 0..n-1 and rows 0..m-1 count as transparent.
    auto at = [&](int32_t x, int32_t y) -> uint32_t {
        return x < 0 || y < 0 || x >= n || y >= m ? kOutside : src.Row(y)[x];
    };
    auto clearRow = [&](int32_t y) { std::fill_n(dst.Row(y), dw, kOutside); };
    auto clearColumn = [&](int32_t x) {
        for (int32_t y = 0; y < dh; ++y) dst.Row(y)[x] = kOutside;
    };

    // With both fractions, each output pixel (x, y) up to n and m mixes the four source pixels
    // from (x-1, y-1) to (x, y). Pixels at the edges therefore mix with kOutside.
    if (fx && fy) {
        for (int32_t y = 0; y <= m; ++y) {
            uint32_t* d = dst.Row(y);
            for (int32_t x = 0; x <= n; ++x)
                d[x] = gBlendQuad(at(x - 1, y - 1), at(x, y - 1), at(x - 1, y), at(x, y), gx, gy);
        }
    } else if (fx) {
        // With a horizontal fraction only, rows are not blended, so row m gets no data and is
        // cleared instead.
        for (int32_t y = 0; y < m; ++y) {
            uint32_t* d = dst.Row(y);
            for (int32_t x = 0; x <= n; ++x) d[x] = gBlendPair(at(x - 1, y), at(x, y), gx);
        }
        clearRow(m);
    } else if (fy) {
        // With a vertical fraction only, the same holds for columns, and column n is cleared.
        for (int32_t y = 0; y <= m; ++y) {
            uint32_t* d = dst.Row(y);
            for (int32_t x = 0; x < n; ++x) d[x] = gBlendPair(at(x, y - 1), at(x, y), gy);
        }
        clearColumn(n);
    } else {
        // With no fraction, the source is copied straight and the spill column and row are
        // cleared.
        if (int32_t rc = gCopyImage(image, source)) return rc;
        clearColumn(n);
        clearRow(m);
    }
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// Position: the whole-pixel part goes to the tree; one extra pixel on the old frame makes the layout
// see a size change and so run Prepare, which redraws at the new fraction.

int32_t CSubPixImWidget::SetSubPixelPosition(float x, float y, int32_t flush)
{
    positionX = x;
    positionY = y;
    frameRect.right += 1;
    return CWidget::SetPosition(Whole(x), Whole(y), flush);
}

int32_t CSubPixImWidget::SetSubPixelPositionPoint(const float point[2], int32_t flush)
{
    return SetSubPixelPosition(point[0], point[1], flush);
}

int32_t CSubPixImWidget::SetSubPixelX(float x, int32_t flush)
{
    positionX = x;
    frameRect.right += 1;
    return CWidget::SetX(Whole(x), flush);
}

int32_t CSubPixImWidget::SetSubPixelY(float y, int32_t flush)
{
    positionY = y;
    frameRect.bottom += 1;
    return CWidget::SetY(Whole(y), flush);
}

int32_t CSubPixImWidget::MoveSubPixelByPoint(const float delta[2], int32_t flush)
{
    return SetSubPixelPosition(positionX + delta[0], positionY + delta[1], flush);
}

int32_t CSubPixImWidget::MoveSubPixelBy(float dx, float dy, int32_t /*flush*/)
{
    const float delta[2] = {dx, dy};
    return MoveSubPixelByPoint(delta, 1);
}

int32_t CSubPixImWidget::SetPosition(int32_t x, int32_t y, int32_t flush)
{
    return SetSubPixelPosition(float(x), float(y), flush);
}

// The integer setters go through the float path, which sets that axis's fraction to 0: SetX(5)
// stores 5.0.
int32_t CSubPixImWidget::SetX(int32_t x, int32_t flush) { return SetSubPixelX(float(x), flush); }

int32_t CSubPixImWidget::SetY(int32_t y, int32_t flush) { return SetSubPixelY(float(y), flush); }

int32_t CSubPixImWidget::MoveBy(int32_t dx, int32_t dy, int32_t flush)
{
    // Adds to the stored float positions, so an existing fraction is kept: MoveBy(1, 0) from 2.5
    // gives 3.5. Like MoveSubPixelBy, it always flushes.
    return MoveSubPixelBy(float(dx), float(dy), flush);
}
