/*
 * Draws the widget's colour through an 8-bit mask, reading the mask one row at a time through
 * MaskRow so that a run-length copy and plain pixels serve alike. SetImage, list selection and
 * loading all end in the mask field, which the destructor frees unless pooled. Prepare keeps the
 * mask at the widget's size, refilling it flat with the colour's alpha whenever it has to resize
 * it. Draw, HitTest, BuildMask and PrepareEffect read only inside MaskRect, whose corner is always
 * (0, 0), so a mask smaller than the widget leaves the rest undrawn.
 */
#include "framework/widgets/classes/CMaskWidget.h"

#include <vector>

#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/widgets/classes/gImageContentLoad.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

namespace {

bool HasPixels(const CImageBase* img) { return img && img->allocated; }

// Null unless the mask is a compressed CImage8; other compressed 8-bit images give null here.
CRLE8* RunLengthOf(CImageBase* mask)
{
    if (!mask || !mask->IsCompressed()) return nullptr;
    auto* im = dynamic_cast<CImage8*>(mask);
    return im ? im->rle : nullptr;
}

// An 8-bit resample through a grey 32-bit image: grey v survives the round trip as (v+v+v)/3.
int32_t ScaleMask(CImage8* dst, CImageBase* src)
{
    // The intermediate is a 32-bit image of the destination's size; the scaling itself is done at
    // 32 bits and only then reduced to grey.
    CImage grey(dst->width, dst->height);
    if (!grey.allocated) return kResultNoMemory;
    CImNav g(&grey, nullptr);
    CImNavBase s(src, nullptr);
    if (int32_t rc = gScaleNav(&g, &s, false)) return rc;
    CImNav8 d(dst, nullptr);
    return gARGBNavToGrey(&d, &g);
}

} // namespace

CMaskWidget::CMaskWidget() { SetTypeCode(kMaskWidgetTypeCode); }

CMaskWidget::~CMaskWidget()
{
    // The mask first: it may be one of the list's, which only the list may free.
    gDeleteUnlessPooled(mask);
    mask = nullptr;
    gDeleteUnlessPooled(maskList);
    maskList = nullptr;
}

CMaskWidget* CMaskWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CMaskWidget>(id, file, index);
}

CMaskWidget* CMaskWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CMaskWidget>(name, file, index);
}

int32_t CMaskWidget::IsImageCompressed() const { return mask && mask->IsCompressed() ? 1 : 0; }

gCRect CMaskWidget::MaskRect() const
{
    // A compressed mask's extent comes from its run-length copy, since its pixel buffer may not be
    // allocated.
    if (CRLE8* rle = RunLengthOf(mask)) return gCRect{0, 0, rle->width, rle->height};
    if (!HasPixels(mask)) return gCRect{};
    return gCRect{0, 0, mask->width, mask->height};
}

bool CMaskWidget::MaskRow(int32_t x, int32_t y, int32_t n, uint8_t* out) const
{
    if (CRLE8* rle = RunLengthOf(mask)) {
        // The run-length path trusts the caller to keep the span inside the mask; nothing here
        // clips it.
        rle->Seek(x, y);
        rle->ReadRow(out, n);
        return true;
    }
    if (!HasPixels(mask)) return false;
    const gCRect span{x, y, x + n, y + 1};
    const gCPoint o = mask->origin;
    // The origin is cleared while the navigator exists, so the span is taken in the mask's own
    // coordinates; the navigator's block closes before the origin is restored.
    mask->origin = gCPoint{};
    bool ok = false;
    {
        CImNav8 nav(mask, &span);
        // A span the navigator clipped (width not n, or no rows) is a failure rather than a
        // partial copy.
        if (nav.pixels && nav.width == n && nav.height == 1) {
            std::copy(nav.Row(0), nav.Row(0) + n, out);
            ok = true;
        }
    }
    mask->origin = o;
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Mask and list

int32_t CMaskWidget::SetImage(CImageBase* img, int32_t fit, int32_t flush)
{
    // Only an 8-bit image can serve as a mask.
    if (!img || img->bitsPerPixel != 8 || (!img->allocated && !RunLengthOf(img))) return kResultBadParameter;
    // Freeing happens before anything else, so a failure further down leaves the widget without a
    // mask.
    if (mask != img) gDeleteUnlessPooled(mask);
    mask = nullptr;
    // With scaleToFit the mask becomes a fresh copy at the widget's size and img is consumed;
    // otherwise img itself becomes the mask.
    if (scaleToFit) {
        auto* made = new CImage8(GetWidth(), GetHeight());
        mask = made;
        if (!made->allocated) return kResultNoMemory;
        const bool packed = img->IsCompressed() != 0;
        // A compressed source is expanded only for the resample and packed again afterwards,
        // whether or not the resample worked.
        if (packed && img->Decompress()) return kResultNoMemory;
        const int32_t rc = ScaleMask(made, img);
        if (packed) (void)img->Compress();
        if (rc) return rc;
        if (img != made) gDeleteUnlessPooled(img);
    } else {
        mask = img;
        // With fit, FitToImage's resize takes the place of the redraw and flush below.
        if (fit) return FitToImage(flush);
    }
    if (shown) Redraw(0);
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CMaskWidget::FitToImage(int32_t flush)
{
    if (!mask) return kResultSuccess;
    // The base CWidget::SetSize is called, not this class's, so Prepare is not run for the resize.
    return CWidget::SetSize(mask->width, mask->height, flush);
}

int32_t CMaskWidget::SetImageList(gCImageList8* list)
{
    if (!list) return kResultBadParameter;
    // The new list is only stored; the mask stays as it was until SelectListImage or
    // NextListImage.
    if (maskList != list) gDeleteUnlessPooled(maskList);
    maskList = list;
    return kResultSuccess;
}

int32_t CMaskWidget::SelectListImage(int32_t index, int32_t fit, int32_t flush)
{
    if (!maskList || index < 0 || index >= maskList->Count()) return kResultBadParameter;
    // The index is recorded before SetImage runs, so it is kept even if SetImage then fails.
    maskList->current = index;
    return SetImage(maskList->GetImage(index), fit, flush);
}

int32_t CMaskWidget::NextListImage(int32_t fit, int32_t flush)
{
    if (!maskList || maskList->Count() < 2) return kResultBadParameter;
    const int32_t next = maskList->current + 1;
    // Wraps past the end and also restarts at 0 when current is negative; for example with 3
    // images and current 2, next is 3 and the index becomes 0.
    return SelectListImage(next >= 0 && next < maskList->Count() ? next : 0, fit, flush);
}

int32_t CMaskWidget::RebuildImage()
{
    if (!mask) return kResultSuccess;
    CImNav8 nav(mask, nullptr);
    if (!nav.pixels) return kResultNoMemory;
    // Every mask value becomes the colour's alpha byte: colour 0x80FF0000 gives a mask full of
    // 0x80, discarding any loaded shape.
    nav.Fill(uint8_t(colour >> 24));
    return kResultSuccess;
}

int32_t CMaskWidget::CompressImage()
{
    if (!mask || mask->IsCompressed()) return kResultSuccess;
    return mask->Compress();
}

int32_t CMaskWidget::DecompressImage()
{
    if (!mask || !mask->IsCompressed()) return kResultSuccess;
    return mask->Decompress();
}

int32_t CMaskWidget::RefreshEffects(int32_t flush)
{
    // Effects are rebuilt from the current mask before the invalidation that shows them.
    if (int32_t rc = PrepareAllEffects()) return rc;
    Invalidate(flush);
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// Size

int32_t CMaskWidget::SetSize(int32_t w, int32_t h, int32_t flush)
{
    if (int32_t rc = CWidget::SetSize(w, h, flush)) return rc;
    // Only a widget without a parent re-prepares its mask here.
    return parent ? kResultSuccess : Prepare();
}

int32_t CMaskWidget::Prepare()
{
    const int32_t w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return kResultSuccess;
    if (mask) {
        // A mask already at the widget's size is kept as it is, so a loaded mask survives; a mask
        // of any other size is resized and refilled flat.
        if (mask->width == w && mask->height == h) return kResultSuccess;
        if (int32_t rc = mask->SetSize(w, h)) return rc;
        return RebuildImage();
    }
    auto* made = new CImage8(w, h);
    if (!made->allocated) {
        delete made;
        return kResultNoMemory;
    }
    mask = made;
    return RebuildImage();
}

// ---------------------------------------------------------------------------------------------------
// Drawing, hit tests and shape

int32_t CMaskWidget::Draw(const gCRect* local, CImageBase* target, int32_t alpha)
{
    // Zero alpha draws nothing, not even the opaque fill.
    if (alpha == 0) return kResultSuccess;
    CImNav dst(target, local);
    if (!dst.Row(0)) return kResultNoMemory;
    if (opaque) {
        // An opaque widget ignores the mask and fills its whole clip with the colour at full
        // alpha.
        dst.Fill(colour | 0xFF000000u);
        return kResultSuccess;
    }
    if (!mask) return CCoWidget::Draw(local, target, alpha);
    // Only the part the mask covers is drawn: a mask smaller than the widget is never read past.
    const gCRect area{dst.clip.left - target->origin.x, dst.clip.top - target->origin.y,
                      dst.clip.right - target->origin.x, dst.clip.bottom - target->origin.y};
    const gCRect part = area & MaskRect();
    if (gRectIsEmpty(part)) return kResultSuccess;
    const int32_t n = part.right - part.left;
    std::vector<uint8_t> row(static_cast<size_t>(n));
    const uint32_t rgb = colour & 0x00FFFFFFu, scaled = colour >> 8, scale = uint32_t(alpha + 1);
    for (int32_t y = part.top; y < part.bottom; ++y) {
        if (!MaskRow(part.left, y, n, row.data())) return kResultNoMemory;
        uint32_t* d = dst.Row(y - area.top) + (part.left - area.left);
        for (int32_t x = 0; x < n; ++x) {
            // ka is the colour's alpha scaled by (mask + 1) / 256: alpha 255 with mask 128 gives
            // (0xFF0000 × 129) >> 24 = 128, and mask 255 keeps 255.
            const uint32_t ka = (scaled * (uint32_t(row[size_t(x)]) + 1)) >> 24;
            // The widget's alpha scales ka again the same way; alpha 255 leaves it unchanged.
            const uint32_t a = (ka * scale) >> 8;
            if (a == 0) continue;
            const uint32_t k = rgb | ka << 24;
            // Only a fully opaque result is stored directly; the stored pixel carries ka as its
            // alpha while the blend uses a as its weight.
            if (a == 255) d[x] = k;
            else gPixelProcAlpha(d + x, a, k);
        }
    }
    return kResultSuccess;
}

int32_t CMaskWidget::HitTest(const gCPoint* local)
{
    // A zero threshold makes every point a hit, even outside the mask.
    if (opaqueThreshold == 0) return 1;
    const gCRect m = MaskRect();
    // Outside the mask's extent a nonzero threshold never hits.
    if (local->x < m.left || local->y < m.top || local->x >= m.right || local->y >= m.bottom) return 0;
    uint8_t value = 0;
    if (!MaskRow(local->x, local->y, 1, &value)) return 0;
    return value >= opaqueThreshold ? 1 : 0;
}

int32_t CMaskWidget::BuildMask(CImageBase* mask8)
{
    // A missing, unallocated or compressed target is left untouched and still reported as success.
    if (!mask8 || !mask8->allocated || mask8->IsCompressed()) return kResultSuccess;
    const gCRect frame{0, 0, GetWidth(), GetHeight()};
    if (opaque) {
        CImNav8 nav(mask8, &frame);
        if (!nav.pixels) return kResultNoMemory;
        nav.Fill(0xFF);
        return kResultSuccess;
    }
    // The target's extent in widget coordinates, its origin being the widget's offset inside it.
    const gCRect targetRect{-mask8->origin.x, -mask8->origin.y, mask8->width - mask8->origin.x,
                            mask8->height - mask8->origin.y};
    const gCRect area = MaskRect() & targetRect;
    // When the mask and target do not overlap, the base class builds the shape instead.
    if (gRectIsEmpty(area)) return CCoWidget::BuildMask(mask8);
    CImNav8 dst(mask8, &area);
    if (!dst.pixels) return kResultNoMemory;
    for (int32_t y = 0; y < dst.height; ++y)
        if (!MaskRow(area.left, area.top + y, dst.width, dst.Row(y))) return kResultNoMemory;
    return kResultSuccess;
}

int32_t CMaskWidget::PrepareEffect(CWidgetEffectBase* effect, int32_t flush)
{
    if (!effect) return kResultBadParameter;
    const gCRect m = MaskRect();
    if (!gRectIsEmpty(m)) {
        // The shape image spans from (0, 0) to the mask's far corner, matching MaskRect.
        CImage shape(m.right, m.bottom);
        if (!shape.allocated) return kResultNoMemory;
        {
            CImNav nav(&shape, nullptr);
            if (!nav.Row(0)) return kResultNoMemory;
            std::vector<uint8_t> row(size_t(m.right));
            const uint32_t rgb = colour & 0x00FFFFFFu;
            for (int32_t y = 0; y < m.bottom; ++y) {
                if (!MaskRow(0, y, m.right, row.data())) return kResultNoMemory;
                uint32_t* d = nav.Row(y);
                // Each pixel takes the colour's RGB and the raw mask value as alpha; the colour's
                // own alpha plays no part here.
                for (int32_t x = 0; x < m.right; ++x) d[x] = rgb | uint32_t(row[size_t(x)]) << 24;
            }
        }
        if (int32_t rc = effect->PrepareFromImage(&shape)) return rc;
    }
    // An empty mask skips the effect's preparation, but bounds are still updated and the widget
    // invalidated.
    UpdateEffectBounds();
    Invalidate(flush);
    return kResultSuccess;
}

// ---------------------------------------------------------------------------------------------------
// Loading

int32_t CMaskWidget::ReadFromStream(gCStream* file)
{
    CMaskWidgetDataHolder holder;
    if (int32_t rc = ReadDataBlock(file, &holder, [](CWidget* self, uint32_t code, gCStream* block,
                                                     CWidgetDataHolder* h) {
            // The callback routes each chunk to this class's ReadChunk, so the image chunks fill
            // the holder.
            return static_cast<CMaskWidget*>(self)->ReadChunk(code, block, h);
        }))
        return rc;
    // Content is loaded only after the whole data block has been read, since the holder is
    // complete only then.
    return LoadContent(holder, file);
}

namespace {

// The messages this class reports when an image chunk, image or list fails to read or apply.
const gImageContentTexts kMaskTexts{
    "MaskWidget imag.", "MaskWidget imls.", "MaskWidget imlx.", "MaskWidget imsh.", "MaskWidget stim.",
    "MaskWidget image load.", "MaskWidget image load failed!", "MaskWidget assign image failed.",
    "MaskWidget image list load failed!", "MaskWidget assign image list failed.", "MaskWidget change image idx failed.",
};

} // namespace

int32_t CMaskWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* base)
{
    // The cast holds because ReadFromStream always passes a CMaskWidgetDataHolder.
    return gReadImageContentChunk(this, code, block, static_cast<CMaskWidgetDataHolder*>(base), kMaskTexts);
}

int32_t CMaskWidget::LoadContent(const CMaskWidgetDataHolder& holder, gCStream* file)
{
    // Masks and lists are loaded as 8-bit types.
    return gLoadImageContent<CImage8, CImage8, gCImageList8>(this, holder, file, kMaskTexts);
}
