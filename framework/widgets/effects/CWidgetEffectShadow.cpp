/*
 * Draws a soft shadow or glow of the owner in one of two forms. For a rectangle, Prepare grows
 * rect by the blur margin on every side and fills one Gaussian fall-off profile per column and one
 * per row. For an image widget, PrepareFromImage spreads the image's alpha to 16 bits, blurs it,
 * optionally cuts it away under opaque pixels, keeps it run-length encoded in mask, and clears the
 * profiles. Both then move rect by the offset. WalkShadow reads the mask when there is one, else
 * the profiles, and gives each covered pixel a strength. RenderShadow blends the colour by that
 * strength; the glow's Render adds it as light.
 */
#include "framework/widgets/effects/CWidgetEffectShadow.h"

#include <cmath>
#include <new>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/gBlurImage.h"
#include "framework/imaging/gCompositing.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectDraw.h"
#include "framework/widgets/effects/gEffectFrame.h"

namespace {

// Nearest integer, halves to even, saturated; NaN gives 0.
int32_t Nearest(float v)
{
    const float r = std::nearbyint(v);
    if (!(r > -2147483648.0f)) return r < 0.0f ? INT32_MIN : 0;
    if (r >= 2147483648.0f) return INT32_MAX;
    return int32_t(r);
}

// Both ends of a profile of length n fall off over at most `rise` entries with step k.
void FillProfile(float* p, int32_t n, int32_t rise, float k)
{
    for (int32_t i = 0; i < n; ++i) p[i] = 1.0f;
    // half is n / 2 rounded up, so in a profile shorter than twice the rise the two fall-offs meet
    // in the middle.
    const int32_t half = n / 2 + n % 2;
    const int32_t m = half < rise ? half : rise;
    // Entry i steps outward from the edge of the flat part: i = 0 gives 1, and the outermost entry
    // gets exp(-x²/2) at x = (m - 1) * k. With radius 7, rise is 24 and k is 3.5 / 24.5, so the
    // outermost weight is about 0.0045.
    for (int32_t i = 0; i < m; ++i) {
        const float x = float(i) * k;
        const float v = std::exp(-(x * x) / 2.0f);
        p[m - 1 - i] = v;
        p[n - m + i] = v;
    }
}

// The owner's rectangle in its local coordinates; empty without an owner.
gCRect OwnerRect(const CWidget* owner)
{
    return owner ? gCRect{0, 0, owner->GetWidth(), owner->GetHeight()} : gCRect{};
}

bool IsEmptyFrame(const CWidget* owner)
{
    const gCRect& f = owner->frameRect;
    return f.left >= f.right || f.top >= f.bottom;
}

// The pieces of area to draw: all of it, or only what lies outside the owner's rectangle.
int32_t DrawnPieces(const CWidgetEffectShadow& e, const gCRect& area, gCRect out[4])
{
    // Without keepOutside, or with no owner to cut out, the whole area is one piece. Otherwise
    // gSubtractRect removes the owner's rectangle, leaving at most the four pieces that out holds.
    if (!e.keepOutside || !e.owner) {
        out[0] = area;
        return 1;
    }
    return gSubtractRect(area, OwnerRect(e.owner), out);
}

// Walks the pixels of area with the strength source of the effect: the mask byte, or the product of
// the two profiles times scale (a float), at the shadow's own coordinates. put(pixel, strength)
// receives mask bytes unscaled (fromMask true) or the rounded profile product.
template <class Put>
int32_t WalkShadow(const CWidgetEffectShadow& e, CImageBase* target, const gCRect& area, float scale, Put put)
{
    const int64_t m = e.GetMargin();
    // dx and dy turn target coordinates into shadow coordinates: with margin 15 and offset (8, 8),
    // target x = -7 reads profile or mask column 0.
    const int64_t dx = m - e.offset.x;
    const int64_t dy = m - e.offset.y;
    if (e.mask) return gForEachMaskPixel(target, area, e.mask, dx, dy, [&](uint32_t* p, uint32_t byte) { put(p, byte, true); });
    const CMemBlockT<float>& hp = e.horizontalProfile;
    const CMemBlockT<float>& vp = e.verticalProfile;
    if (!hp.data || !vp.data) return 0;
    return gForEachEffectRow(target, area, [&](uint32_t* row, int32_t x, int32_t y, int32_t n) {
        const int64_t py = y + dy;
        if (py < 0 || py >= vp.count) return;
        // scale folds the opacity into the row weight; an interior product of 1 * 1 at scale 201
        // gives strength 201 at opacity 200.
        const float rowFactor = vp.data[py] * scale;
        const int64_t px = x + dx;
        int64_t i = px < 0 ? -px : 0;
        const int64_t end = px + n > hp.count ? hp.count - px : n;
        for (; i < end; ++i) put(row + i, uint32_t(Nearest(hp.data[px + i] * rowFactor)), false);
    });
}

// Half of what over exceeds goes to first and to second; what first cannot take goes on to second.
void SpillOver(int32_t& over, int32_t& first, int32_t& second)
{
    // Worked example: over 300, first 250, second 100 gives s 22. first becomes 272, is capped at
    // 255, and passes its 17 on, so second gains 39 and ends at 139.
    int32_t s = (over - 255) >> 1;
    over = 255;
    first += s;
    if (first > 255) {
        s += first - 255;
        first = 255;
    }
    second += s;
}

} // namespace

CWidgetEffectShadow::CWidgetEffectShadow()
{
    opacity = 200;
    linkedIds.SetGrowBy(-1);
}

CWidgetEffectShadow::~CWidgetEffectShadow()
{
    delete mask;
    delete linkedMask;
}

int32_t CWidgetEffectShadow::GetMargin() const { return gEffectMargin(radius); }

int32_t CWidgetEffectShadow::BuildProfiles(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return kResultSuccess;
    if (!horizontalProfile.SetSize(width, false) || !verticalProfile.SetSize(height, false)) {
        // Profiles of a mixed size must never be read.
        (void)horizontalProfile.SetSize(0, false);
        (void)verticalProfile.SetSize(0, false);
        return kResultNoMemory;
    }
    const float span = 3.5f * radius;
    // k is the Gaussian step per entry, chosen so that rise entries reach x = 3.5. The 0.5 floor
    // keeps radius 0 from dividing by zero; that case gives rise 0 and flat profiles of 1.
    const float k = 3.5f / (span > 0.5f ? span : 0.5f);
    const int32_t rise = Nearest(span);
    FillProfile(horizontalProfile.data, width, rise, k);
    FillProfile(verticalProfile.data, height, rise, k);
    return kResultSuccess;
}

// Moves the prepared rect by the offset and limits it to the widget when asked.
static void PlaceShadowRect(CWidgetEffectShadow& e, const gCRect& owner)
{
    e.rect = e.rect + e.offset;
    if (e.clipToWidget) e.rect = e.rect & owner;
}

int32_t CWidgetEffectShadow::Prepare()
{
    if (!owner || IsEmptyFrame(owner)) return kResultSuccess;
    const gCRect own = OwnerRect(owner);
    const int32_t m = GetMargin();
    // gEffectMargin(7) is 15, so a 100 x 50 owner gets rect (-15, -15, 115, 65) and profiles of
    // 130 and 80 entries.
    rect = gCRect{-m, -m, own.right + m, own.bottom + m};
    delete mask;
    mask = nullptr;
    const int64_t w = int64_t(own.right) + 2 * int64_t(m);
    const int64_t h = int64_t(own.bottom) + 2 * int64_t(m);
    int32_t rc = w > INT32_MAX || h > INT32_MAX ? int32_t(kResultNoMemory) : BuildProfiles(int32_t(w), int32_t(h));
    if (rc) {
        (void)horizontalProfile.SetSize(0, false);
        (void)verticalProfile.SetSize(0, false);
        return rc;
    }
    PlaceShadowRect(*this, own);
    return kResultSuccess;
}

int32_t CWidgetEffectShadow::PrepareFromImage(CImageBase* image)
{
    if (!image || !owner || owner->IsOpaque()) return Prepare();
    if (IsEmptyFrame(owner)) return kResultSuccess;
    const gCRect own = OwnerRect(owner);
    const int32_t m = GetMargin();
    rect = gCRect{-m, -m, own.right + m, own.bottom + m};
    // Until a new mask stands, neither the old mask nor old profiles may be drawn.
    delete mask;
    mask = nullptr;
    (void)horizontalProfile.SetSize(0, false);
    (void)verticalProfile.SetSize(0, false);

    const int64_t ww = int64_t(own.right) + 2 * int64_t(m);
    const int64_t wh = int64_t(own.bottom) + 2 * int64_t(m);
    if (ww > INT32_MAX || wh > INT32_MAX || ww * wh > kImageMaxBytes / 4) return kResultNoMemory;
    CImage work{int32_t(ww), int32_t(wh)};
    if (!work.allocated) return kResultNoMemory;
    CImNav wnav(&work, nullptr);
    CImNav inav(image, nullptr);
    if (!wnav.Row(0) || !inav.Row(0)) return kResultNoMemory;
    // Only the part of the widget the image covers.
    const int32_t cw = own.right < inav.width ? own.right : inav.width;
    const int32_t ch = own.bottom < inav.height ? own.bottom : inav.height;
    for (int32_t y = 0; y < ch; ++y) {
        const uint32_t* src = inav.Row(y);
        uint32_t* dst = wnav.Row(y + m) + m;
        // Alpha times 257 spreads 0..255 over 0..65535 (255 becomes 65535) for the 16-bit blur;
        // the widget sits m pixels in from each edge.
        for (int32_t x = 0; x < cw; ++x) dst[x] = (src[x] >> 24) * 257;
    }
    if (!gBlurImage16(&work, radius, false)) return kResultNoMemory;
    if (keepOutside) {
        // Remove the shadow where it will lie under opaque widget pixels once drawn at its offset.
        for (int32_t y = 0; y < ch; ++y) {
            // The shadow is drawn offset, so widget pixel (x, y) lies over work pixel (x + m -
            // offset.x, y + m - offset.y).
            const int64_t wy = int64_t(y) + m - offset.y;
            if (wy < 0 || wy >= wnav.height) continue;
            const uint32_t* src = inav.Row(y);
            uint32_t* dst = wnav.Row(int32_t(wy));
            for (int32_t x = 0; x < cw; ++x) {
                const int64_t wx = int64_t(x) + m - offset.x;
                if (wx < 0 || wx >= wnav.width) continue;
                // Scales by (256 - alpha) / 256: full alpha keeps 1/256 of the shadow, and zero
                // alpha keeps all of it.
                dst[wx] = ((256 - (src[x] >> 24)) * dst[wx]) >> 8;
            }
        }
    }
    mask = new CRLE8();
    if (!mask) return kResultNoMemory;
    // A failed encoding leaves no mask, and the profiles were already cleared, so nothing is
    // drawn.
    if (int32_t rc = mask->EncodeChannel(&work, false)) {
        delete mask;
        mask = nullptr;
        return rc;
    }
    PlaceShadowRect(*this, own);
    return kResultSuccess;
}

int32_t CWidgetEffectShadow::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    if (opacity == 0) return kResultSuccess;
    if (linkedIds.Count() != 0) return kResultSuccess;
    return RenderShadow(area, target, opacity, nullptr);
}

int32_t CWidgetEffectShadow::RenderShadow(const gCRect* area, CImageBase* target, uint32_t opacity, CImageBase*)
{
    if (!area) return kResultBadParameter;
    // o runs from 1 to 256 so that (255 * o) >> 8 reaches the opacity: a byte of 255 at opacity
    // 200 gives 200.
    const uint32_t o = opacity + 1;
    const uint32_t rgb = colour & 0x00FFFFFFu;
    if (mask) {
        const bool mix = gPixelProcAlpha == gMixPixelAlpha;
        // The mask path draws the whole area, because keepOutside was already applied when the
        // mask was built.
        return WalkShadow(*this, target, *area, 0.0f, [&](uint32_t* p, uint32_t byte, bool) {
            const uint32_t a = (byte * o) >> 8;
            if (mix) *p = gMixRule(*p, a, colour);
            else gPixelProcAlpha(p, a, colour);
        });
    }
    gCRect pieces[4];
    const int32_t n = DrawnPieces(*this, *area, pieces);
    const bool mix = gPixelProc == gMixPixel;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t rc = WalkShadow(*this, target, pieces[i], float(o), [&](uint32_t* p, uint32_t v, bool) {
            // At opacity 255, o is 256 and a full-strength profile product can reach 256, so it is
            // capped at 255.
            const uint32_t a = v > 255 ? 255 : v;
            if (mix) *p = gMixRule(*p, a, rgb | a << 24);
            else gPixelProc(p, rgb | a << 24);
        });
        if (rc) return rc;
    }
    return kResultSuccess;
}

int32_t CWidgetEffectShadow::SetColour(uint32_t value, int32_t update)
{
    colour = gKeepAlpha(colour, value);
    if (owner) owner->Invalidate(update);
    return 0;
}

int32_t CWidgetEffectShadow::SetRadius(float value, int32_t update)
{
    radius = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectShadow::SetClipToWidget(int32_t value, int32_t update)
{
    clipToWidget = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectShadow::SetKeepOutside(int32_t value, int32_t update)
{
    keepOutside = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectShadow::SetOffset(const gCPoint& value, int32_t update)
{
    const gCPoint change = value - offset;
    rect = rect + change;
    offset = value;
    if (owner) owner->Invalidate(update);
    return 0;
}

int32_t CWidgetEffectShadow::AddLinkedId(int32_t id, int32_t update)
{
    if (int32_t rc = linkedIds.Add(id)) return rc;
    if (owner) owner->Invalidate(update);
    return 0;
}

void CWidgetEffectShadow::RemoveLinkedId(int32_t id, int32_t update)
{
    // Walks backwards so that removing an entry does not skip the next one; every copy of id is
    // removed.
    for (int32_t i = linkedIds.Count() - 1; i >= 0; --i)
        if (linkedIds[i] == id) linkedIds.RemoveAt(i);
    if (owner) owner->Invalidate(update);
}

int32_t CWidgetEffectShadow::GetLinkedId(int32_t index) const
{
    return index >= 0 && index < linkedIds.Count() ? linkedIds[index] : 0;
}

CWidgetEffectGlow::CWidgetEffectGlow()
{
    radius = 10.0f;
    colour = 0xFFFFFF00u;
    offset = gCPoint{0, 0};
    opacity = 100;
}

CWidgetEffectGlow::~CWidgetEffectGlow() = default;

int32_t CWidgetEffectGlow::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    if (opacity == 0) return kResultSuccess;
    if (!area) return kResultBadParameter;
    // g runs from 2 to 512. At opacity 100, a full-strength profile pixel gets strength 202, and a
    // mask byte of 255 gets (255 * 202) >> 8 = 201.
    const uint32_t g = 2 * opacity + 2;
    gCRect pieces[4];
    const int32_t n = DrawnPieces(*this, *area, pieces);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t rc = WalkShadow(*this, target, pieces[i], float(g), [&](uint32_t* p, uint32_t v, bool fromMask) {
            AddLight(p, colour, fromMask ? (v * g) >> 8 : v);
        });
        if (rc) return rc;
    }
    return kResultSuccess;
}

void CWidgetEffectGlow::AddLight(uint32_t* pixel, uint32_t colour, uint32_t a)
{
    const uint32_t cA = colour >> 24;
    const uint32_t p = *pixel;
    if (a == 0 || cA == 0 || (p & 0x00FFFFFFu) == 0x00FFFFFFu) return;
    const uint32_t q = cA * a;
    // Each channel gains colour channel * colour alpha * a / 65536: alpha 255, strength 202 and
    // channel 255 add 200.
    int32_t r = int32_t((p >> 16) & 0xFF) + int32_t((q * ((colour >> 16) & 0xFF)) >> 16);
    int32_t g = int32_t((p >> 8) & 0xFF) + int32_t((q * ((colour >> 8) & 0xFF)) >> 16);
    int32_t b = int32_t(p & 0xFF) + int32_t((q * (colour & 0xFF)) >> 16);
    // Red spills half its excess into green and blue before those two are checked, so their own
    // overflow can include red's share.
    if (r > 255) {
        const int32_t s = (r - 255) >> 1;
        g += s;
        b += s;
        r = 255;
    }
    if (g > 255) SpillOver(g, r, b);
    if (b > 255) {
        SpillOver(b, r, g);
        if (g > 255) {
            r += g - 255;
            if (r > 255) r = 255;
            g = 255;
        }
    }
    *pixel = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
