/*
 * Shows one image as a widget, optionally chosen from an image list: it sizes that image to the
 * widget or the widget to it, draws it at an opacity, cross-fades two images into it, and answers
 * hit tests and masks from its alpha. A compressed CImage with a rle plane is read straight from
 * that plane when drawing, looking up pixels, building masks and preparing effects, while other
 * images go through CImNav navigators. Several methods zero an image's origin while a navigator
 * lives and restore it afterwards, since navigators shift by origin. Loading collects chunks into
 * a data holder first and applies them afterwards.
 */
#include "framework/widgets/classes/CImWidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/widgets/classes/gImageContentLoad.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

namespace {

bool HasPixels(const CImageBase* img) { return img && img->allocated; }

// One row of source pixels onto the target: copied when the widget is opaque, else each pixel at
// its alpha scaled by the opacity.
void DrawRow(uint32_t* d, const uint32_t* s, int32_t n, int32_t opacity, bool opaque)
{
    if (opaque) {
        std::memcpy(d, s, size_t(n) * 4);
        return;
    }
    // Opacity 255 gives a scale of 256, so (a*256)>>8 keeps the source alpha; opacity 0 gives 1,
    // and even alpha 255 becomes (255*1)>>8 = 0, drawing nothing.
    const uint32_t scale = uint32_t(opacity + 1);
    // The usual procedure is inlined; a swapped-in one (a transparent capture) is called per pixel.
    const bool inlined = gPixelProcAlpha == gMixPixelAlpha;
    for (int32_t x = 0; x < n; ++x) {
        const uint32_t f = s[x];
        const uint32_t a = ((f >> 24) * scale) >> 8;
        // A pixel whose scaled alpha is 0 leaves the target untouched; one at 255 replaces it,
        // alpha byte included.
        if (a == 0) continue;
        if (a == 255) d[x] = f;
        else if (inlined) d[x] = gMixRule(d[x], a, f);
        else gPixelProcAlpha(d + x, a, f);
    }
}

// An 8-bit weight from a fraction: nearest, halves to even, within 0 to 255 (NaN gives 0).
int32_t Weight(float fraction)
{
    // Example: 0.5 gives 127.5, which rounds to the even 128 in the default rounding mode; 1.2
    // gives 306 and is capped at 255.
    const float m = std::nearbyint(fraction * 255.0f);
    // Negative fractions and NaN both fail this test and give 0.
    if (!(m > 0.0f)) return 0;
    return m >= 255.0f ? 255 : int32_t(m);
}

} // namespace

CImWidget::CImWidget() { SetTypeCode(kImWidgetTypeCode); }

CImWidget::~CImWidget()
{
    // The image first: it may be one of the list's, which only the list may free.
    gDeleteUnlessPooled(image);
    image = nullptr;
    gDeleteUnlessPooled(imageList);
    imageList = nullptr;
}

CImWidget* CImWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CImWidget>(id, file, index);
}

CImWidget* CImWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CImWidget>(name, file, index);
}

CImage* CImWidget::CompressedImage() const
{
    // Only a compressed image that is a CImage with a rle plane qualifies; callers then read that
    // plane instead of navigating the image.
    if (!image || !image->IsCompressed()) return nullptr;
    CImage* im = dynamic_cast<CImage*>(image);
    return im && im->rle ? im : nullptr;
}

int32_t CImWidget::IsImageCompressed() const { return image && image->IsCompressed() ? 1 : 0; }

// ---------------------------------------------------------------------------------------------------
// Image and list

int32_t CImWidget::SetImage(CImageBase* img, int32_t fit, int32_t flush)
{
    // An image without allocated pixels is refused before the current one is touched.
    if (!HasPixels(img)) return kResultBadParameter;
    // Passing the current image again skips gDeleteUnlessPooled, so the image being set survives.
    if (image != img) gDeleteUnlessPooled(image);
    image = nullptr;
    // With scaleToFit the widget keeps its size: a new CImage of that size receives img scaled to
    // it, a compressed CImage through its plane and any other image through a navigator, and img
    // is then passed to gDeleteUnlessPooled, so the caller gives it up.
    if (scaleToFit) {
        CImage* made = new CImage(GetWidth(), GetHeight());
        image = made;
        if (!made || !made->allocated) return kResultNoMemory;
        CImNav dst(made, nullptr);
        int32_t rc = kResultSuccess;
        if (CImage* rle = img->IsCompressed() ? dynamic_cast<CImage*>(img) : nullptr) {
            rc = gScaleNavFromImage(&dst, rle, false);
        } else {
            CImNavBase src(img, nullptr);
            rc = gScaleNav(&dst, &src, false);
        }
        if (rc) return rc;
        if (img != made) gDeleteUnlessPooled(img);
    } else {
        image = img;
        // The fit path returns here with the resize's result; the Redraw below is not reached.
        if (fit) return FitToImage(flush);
    }
    if (shown) Redraw(0);
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CImWidget::FitToImage(int32_t flush)
{
    if (!image) return kResultSuccess;
    return CWidget::SetSize(image->width, image->height, flush);
}

int32_t CImWidget::SetImageList(gCImageList* list)
{
    if (!list) return kResultBadParameter;
    if (imageList != list) gDeleteUnlessPooled(imageList);
    imageList = list;
    return kResultSuccess;
}

int32_t CImWidget::SelectListImage(int32_t index, int32_t fit, int32_t flush)
{
    if (!imageList || index < 0 || index >= imageList->Count()) return kResultBadParameter;
    // The index and the list's current entry are set before SetImage and stay set even when it
    // fails.
    listIndex = index;
    imageList->current = index;
    return SetImage(imageList->GetImage(index), fit, flush);
}

int32_t CImWidget::NextListImage(int32_t fit, int32_t flush)
{
    if (!imageList || imageList->Count() < 2) return kResultBadParameter;
    const int32_t next = imageList->current + 1;
    // Steps to the next entry and wraps past the end: with 3 entries and current 2, next is 3 and
    // entry 0 is selected.
    return SelectListImage(next >= 0 && next < imageList->Count() ? next : 0, fit, flush);
}

int32_t CImWidget::RebuildImage()
{
    if (!image) return kResultSuccess;
    CImNav nav(image, nullptr);
    if (!nav.Row(0)) return kResultNoMemory;
    // Every pixel gets the widget colour with its alpha byte forced to 255.
    nav.Fill(colour | 0xFF000000u);
    return kResultSuccess;
}

int32_t CImWidget::CompressImage()
{
    if (!image || image->IsCompressed()) return kResultSuccess;
    return image->Compress();
}

int32_t CImWidget::DecompressImage()
{
    if (!image || !image->IsCompressed()) return kResultSuccess;
    return image->Decompress();
}

int32_t CImWidget::RefreshEffects(int32_t flush)
{
    if (int32_t rc = PrepareAllEffects()) return rc;
    Invalidate(flush);
    return kResultSuccess;
}

uint32_t CImWidget::CrossFade(uint32_t p, uint32_t q, int32_t m)
{
    if (m <= 0) return p;
    if (m >= 255) return q;
    // m runs 0 to 255 and u turns it into a 16-bit fraction: m 128 gives 32897, just over half of
    // 65536.
    const uint32_t u = uint32_t(m) * 257 + 1;
    const uint32_t pa = p >> 24, qa = q >> 24;
    // A fully transparent side adds only alpha: the other side's colour is kept and its alpha
    // scaled by u/65536, so qa 255 at m 128 gives 128. Products stay below 2^32, at most
    // 65280*65279.
    if (pa == 0) return (q & 0x00FFFFFFu) | ((qa * 256 * u) >> 24) << 24;
    if (qa == 0) return (p & 0x00FFFFFFu) | ((pa * 256 * (65536 - u)) >> 24) << 24;
    // Differences may be negative: the arithmetic shift floors them.
    auto mix = [u](int32_t from, int32_t to) { return from + int32_t((int64_t(to - from) * u) >> 16); };
    const int32_t v = mix(int32_t(pa), int32_t(qa));
    // Channels are mixed premultiplied by alpha and divided back by the mixed alpha: k is
    // 2^24/(v+1), so c is about mix*256/(v+1).
    const uint64_t k = 16777216u / uint32_t(v + 1);
    uint32_t out = uint32_t(v) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Example with both alphas 255 and a channel of 200: pc = 200*256>>8 = 200, the mix is
        // 200, v 255 gives k 65536, and c = 200.
        const int32_t pc = int32_t((((p >> shift) & 0xFF) * (pa + 1)) >> 8);
        const int32_t qc = int32_t((((q >> shift) & 0xFF) * (qa + 1)) >> 8);
        const uint64_t c = (uint64_t(mix(pc, qc)) * k) >> 16;
        out |= uint32_t(std::min<uint64_t>(c, 255)) << shift;
    }
    return out;
}

int32_t CImWidget::BlendImages(CImageBase* a, CImageBase* b, float fraction, int32_t refresh, int32_t flush)
{
    const int32_t m = Weight(fraction);
    // Only when all three images have pixels is anything mixed or invalidated; the flush below
    // happens either way.
    if (HasPixels(a) && HasPixels(b) && HasPixels(image)) {
        // The mix covers only the area the three images share, counted from each one's top-left
        // pixel.
        const gCRect area = gCRect{0, 0, a->width, a->height} & gCRect{0, 0, b->width, b->height} &
                            gCRect{0, 0, image->width, image->height};
        if (!gRectIsEmpty(area)) {
            // The navigators shift by each image's origin; the mix works in image positions.
            const gCPoint oa = a->origin, ob = b->origin, oi = image->origin;
            a->origin = b->origin = image->origin = gCPoint{};
            int32_t rc = kResultSuccess;
            {
                CImNav na(a, &area), nb(b, &area), ni(image, &area);
                if (!na.Row(0) || !nb.Row(0) || !ni.Row(0)) {
                    rc = kResultNoMemory;
                } else {
                    for (int32_t y = 0; y < ni.height; ++y) {
                        const uint32_t* pa = na.Row(y);
                        const uint32_t* pb = nb.Row(y);
                        uint32_t* d = ni.Row(y);
                        for (int32_t x = 0; x < ni.width; ++x) d[x] = CrossFade(pa[x], pb[x], m);
                    }
                }
            }
            // Origins are restored after the navigators' block has closed, also when a row could
            // not be reached.
            a->origin = oa;
            b->origin = ob;
            image->origin = oi;
            if (rc) return rc;
        }
        // Effects are prepared again only on request, after the pixels changed.
        if (refresh) {
            if (int32_t rc = PrepareAllEffects()) return rc;
        }
        Invalidate(0);
    }
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CImWidget::BlendListImages(int32_t ia, int32_t ib, float fraction, int32_t refresh, int32_t flush)
{
    // Indexes out of range are not an error: the widget is only flushed if asked.
    if (!imageList || ia < 0 || ib < 0 || std::max(ia, ib) >= imageList->Count()) {
        if (flush) Flush();
        return kResultSuccess;
    }
    // The list's current entry follows the first image of the pair.
    imageList->current = ia;
    return BlendImages(imageList->GetImage(ia), imageList->GetImage(ib), fraction, refresh, flush);
}

// ---------------------------------------------------------------------------------------------------
// Size

int32_t CImWidget::SetSize(int32_t w, int32_t h, int32_t flush)
{
    if (int32_t rc = CWidget::SetSize(w, h, flush)) return rc;
    // A widget with a parent is prepared by its layout.
    return parent ? kResultSuccess : Prepare();
}

int32_t CImWidget::Prepare()
{
    const int32_t w = GetWidth(), h = GetHeight();
    // An empty or negative widget size leaves the image alone.
    if (w <= 0 || h <= 0) return kResultSuccess;
    if (image) {
        // An image already of the widget's size keeps its pixels; a resized or new one is filled
        // with the widget colour.
        if (image->width == w && image->height == h) return kResultSuccess;
        if (int32_t rc = image->SetSize(w, h)) return rc;
        return RebuildImage();
    }
    CImage* made = new CImage(w, h);
    if (!made || !made->allocated) {
        delete made;
        return kResultNoMemory;
    }
    image = made;
    return RebuildImage();
}

// ---------------------------------------------------------------------------------------------------
// Drawing, hit tests and shape

int32_t CImWidget::Draw(const gCRect* local, CImageBase* target, int32_t alpha)
{
    // Alpha 0 means invisible, so nothing is drawn and no navigator is made.
    if (alpha == 0) return kResultSuccess;
    CImNav dst(target, local);
    if (!dst.Row(0)) return kResultNoMemory;
    if (!image) return CCoWidget::Draw(local, target, alpha);
    // The navigated part of the target in local coordinates; only the part the image covers is
    // drawn, so an image smaller than the widget is never read past its edges.
    const gCRect area{dst.clip.left - target->origin.x, dst.clip.top - target->origin.y,
                      dst.clip.right - target->origin.x, dst.clip.bottom - target->origin.y};
    const bool copy = opaque != 0;
    if (CImage* rle = CompressedImage()) {
        CRLE& plane = *rle->rle;
        // Rows are read from the rle plane where it overlaps the area and written at the same
        // offset from the area's corner in the target.
        const gCRect part = area & gCRect{0, 0, plane.width, plane.height};
        if (gRectIsEmpty(part)) return kResultSuccess;
        std::vector<uint32_t> row(size_t(part.right - part.left));
        for (int32_t y = part.top; y < part.bottom; ++y) {
            plane.Seek(part.left, y);
            plane.ReadRow(row.data(), int32_t(row.size()));
            uint32_t* d = dst.Row(y - area.top) + (part.left - area.left);
            DrawRow(d, row.data(), int32_t(row.size()), alpha, copy);
        }
        return kResultSuccess;
    }
    const gCPoint o = image->origin;
    CImNav src(image, &area);
    if (!src.Row(0)) return kResultNoMemory;
    // dx and dy are how far the image's clipped part starts inside the area; both are 0 when the
    // image covers the area's top-left corner.
    const int32_t dx = src.clip.left - o.x - area.left, dy = src.clip.top - o.y - area.top;
    for (int32_t y = 0; y < src.height; ++y)
        DrawRow(dst.Row(y + dy) + dx, src.Row(y), src.width, alpha, copy);
    return kResultSuccess;
}

bool CImWidget::PixelAt(int32_t x, int32_t y, uint32_t* out) const
{
    if (CImage* rle = CompressedImage()) {
        CRLE& plane = *rle->rle;
        // Coordinates outside the plane or image give false and leave *out unchanged.
        if (x < 0 || y < 0 || x >= plane.width || y >= plane.height) return false;
        plane.Seek(x, y);
        *out = plane.Read();
        return true;
    }
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return false;
    const gCRect one{x, y, x + 1, y + 1};
    const gCPoint o = image->origin;
    // The origin is zeroed so the one-pixel rect means image position (x, y), and put back once
    // the navigator is gone.
    image->origin = gCPoint{};
    bool found = false;
    {
        CImNav nav(image, &one);
        if (nav.Row(0) && nav.width == 1 && nav.height == 1) {
            *out = nav.Row(0)[0];
            found = true;
        }
    }
    image->origin = o;
    return found;
}

int32_t CImWidget::HitTest(const gCPoint* local)
{
    // A threshold of 0 makes every point a hit, even off the image.
    if (opaqueThreshold == 0) return 1;
    uint32_t pixel = 0;
    if (!PixelAt(local->x, local->y, &pixel)) return 0;
    // Otherwise the pixel's alpha must reach the threshold; points off the image miss.
    return int32_t(pixel >> 24) >= opaqueThreshold ? 1 : 0;
}

int32_t CImWidget::HitTestDeep(const gCPoint* local)
{
    const int32_t x = local->x, y = local->y, w = GetWidth(), h = GetHeight();
    auto hit = [this](int32_t px, int32_t py) {
        const gCPoint p{px, py};
        return HitTest(&p) == 1;
    };
    if (hit(x, y)) return 1;
    // A point counts as inside when hit pixels lie on both sides of it along one line. Each test
    // scans its far side first and tries the near side only after a hit there.
    for (int32_t i = x + 1; i <= w - 1; ++i) {
        if (!hit(i, y)) continue;
        for (int32_t j = x - 1; j >= 0; --j)
            if (hit(j, y)) return 1;
        break;
    }
    for (int32_t i = y + 1; i <= h - 1; ++i) {
        if (!hit(x, i)) continue;
        for (int32_t j = y - 1; j >= 0; --j)
            if (hit(x, j)) return 1;
        break;
    }
    const int32_t fall = std::min(w - x, h - y);
    // Diagonal down-right, then back up-left; the back scan runs l from 1 up to min(x, y)-1.
    for (int32_t k = 1; k < fall; ++k) {
        if (!hit(x + k, y + k)) continue;
        const int32_t back = std::min(x, y);
        for (int32_t l = 1; l < back; ++l)
            if (hit(x - l, y - l)) return 1;
        break;
    }
    int32_t rise = std::min(x, h - y);
    if (rise <= 1) rise = 0;
    // Anti-diagonal down-left, then up-right; after the first far hit the result is decided here,
    // as no further test follows.
    for (int32_t k = 1; k < rise; ++k) {
        if (!hit(x - k, y + k)) continue;
        int32_t back = std::min(y, w - x);
        if (back <= 1) back = 0;
        for (int32_t l = 1; l < back; ++l)
            if (hit(x + l, y - l)) return 1;
        return 0;
    }
    return 0;
}

int32_t CImWidget::BuildMask(CImageBase* mask)
{
    // A missing, unallocated or compressed mask is left as is and reported as success.
    if (!mask || !mask->allocated || mask->IsCompressed()) return kResultSuccess;
    const gCRect frame{0, 0, GetWidth(), GetHeight()};
    // An opaque widget's mask is solid 0xFF over the widget's frame.
    if (opaque) {
        CImNav8 nav(mask, &frame);
        if (!nav.pixels) return kResultNoMemory;
        nav.Fill(0xFF);
        return kResultSuccess;
    }
    const gCRect maskRect{-mask->origin.x, -mask->origin.y, mask->width - mask->origin.x,
                          mask->height - mask->origin.y};
    CImage* rle = CompressedImage();
    const gCRect imageRect = rle ? gCRect{0, 0, rle->rle->width, rle->rle->height}
                                 : gCRect{0, 0, image ? image->width : 0, image ? image->height : 0};
    const gCRect area = imageRect & maskRect;
    // Without pixels or any overlap the base widget builds the mask.
    if (!HasPixels(image) || gRectIsEmpty(area)) return CCoWidget::BuildMask(mask);
    CImNav8 dst(mask, &area);
    if (!dst.pixels) return kResultNoMemory;
    const int32_t n = dst.width;
    std::vector<uint32_t> row(size_t(n > 0 ? n : 0));
    const gCPoint o = image->origin;
    image->origin = gCPoint{};
    int32_t rc = kResultSuccess;
    {
        // With a rle plane the navigator gets no image and goes unused; rows then come from Seek
        // and ReadRow.
        CImNav src(rle ? nullptr : image, &area);
        if (!rle && !src.Row(0)) rc = kResultNoMemory;
        for (int32_t y = 0; rc == kResultSuccess && y < dst.height; ++y) {
            const uint32_t* s = nullptr;
            if (rle) {
                rle->rle->Seek(area.left, area.top + y);
                rle->rle->ReadRow(row.data(), n);
                s = row.data();
            } else {
                s = src.Row(y);
            }
            uint8_t* d = dst.Row(y);
            // The mask byte is the source pixel's alpha.
            for (int32_t x = 0; x < n; ++x) d[x] = uint8_t(s[x] >> 24);
        }
    }
    image->origin = o;
    return rc;
}

int32_t CImWidget::PrepareEffect(CWidgetEffectBase* effect, int32_t flush)
{
    if (!effect) return kResultBadParameter;
    const gCRect oldExtent = extentRect;
    // The effect is given a temporary expanded copy of a compressed image.
    if (CImage* rle = CompressedImage()) {
        CImage shape(rle->rle->width, rle->rle->height);
        if (!shape.allocated) return kResultNoMemory;
        CImNav nav(&shape, nullptr);
        if (int32_t rc = gCopyRLEToNav(&nav, rle)) return rc;
        if (int32_t rc = effect->PrepareFromImage(&shape)) return rc;
    } else if (image) {
        if (int32_t rc = effect->PrepareFromImage(image)) return rc;
    }
    UpdateEffectBounds();
    // When the new extent no longer contains the old one and the widget is shown with a parent,
    // the old extent goes to UpdateRect before the invalidation.
    if (shown && parent && !gRectIsEmpty(oldExtent) && (oldExtent & extentRect) != oldExtent)
        UpdateRect(&oldExtent, 0);
    Invalidate(flush);
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// Loading

int32_t CImWidget::ReadFromStream(gCStream* file)
{
    // Chunks are collected into the holder first; content is loaded from it only after the whole
    // block read succeeded.
    CImWidgetDataHolder holder;
    if (int32_t rc = ReadDataBlock(file, &holder, [](CWidget* self, uint32_t code, gCStream* block,
                                                     CWidgetDataHolder* h) {
            return static_cast<CImWidget*>(self)->ReadChunk(code, block, h);
        }))
        return rc;
    return LoadContent(holder, file);
}

namespace {

// Texts handed to the shared chunk reader and content loader; both calls below use this same set.
const gImageContentTexts kImageTexts{
    "ImWidget imag.", "ImWidget imls.", "ImWidget imlx.", "ImWidget imsh.", "ImWidget stim.",
    "ImWidget image load.", "ImWidget image load failed!", "ImWidget assign image failed.",
    "ImWidget image list load failed!", "ImWidget assign image list failed.", "ImWidget change image idx failed.",
};

} // namespace

int32_t CImWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* base)
{
    return gReadImageContentChunk(this, code, block, static_cast<CImWidgetDataHolder*>(base), kImageTexts);
}

int32_t CImWidget::LoadContent(const CImWidgetDataHolder& holder, gCStream* file)
{
    return gLoadImageContent<CImage, CImageBase, gCImageList>(this, holder, file, kImageTexts);
}
