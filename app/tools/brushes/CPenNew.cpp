/*
 * Drives the pen. FillHeadColour loads every head slot with the ink colour, which InkOfColour
 * derives from the tool colour unless opaque ink is on, and Recompute shapes the head profile from
 * the ink flow, the mode and the size. OnPickupSample mixes the cell under each slot into it and
 * lays the ink back over. ApplyToCell fades ends and corners, weights the ink by pressure, grain
 * and flow, scrapes relief under firm pressure and paints the darker of the cell's and the ink's
 * channels. It also thins strokes using whatever size GetActualSize last stored in mActualSize.
 */
#include "app/tools/brushes/CPenNew.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/paint/gCornerColours.h"
#include "app/tools/brushes/BrushHelpers.h"
#include "app/tools/brushes/gToolPropertyRows.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCStream.h"

namespace {

// The ink of a colour lighter than half lightness: the same hue and saturation at half lightness,
// its alpha lowered the lighter it was. Darker colours are kept.
uint32_t InkOfColour(uint32_t colour)
{
    // Example: light red 255,128,128 has lightness about 0.75 and saturation 1, so it becomes
    // 255,0,0, with its alpha scaled by BiasCurve(0.498, 0.3).
    const float r = float((colour >> 16) & 255) / 255.0f;
    const float g = float((colour >> 8) & 255) / 255.0f;
    const float b = float(colour & 255) / 255.0f;
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    const float l = (hi + lo) / 2.0f;
    if (!(l > 0.5f)) return colour;

    float h = 0.0f;
    float s = 0.0f;
    // The hue is measured from the largest channel in sixths of the circle, then brought into
    // 0..1.
    if (hi != lo) {
        const float d = hi - lo;
        s = l < 0.5f ? d / (hi + lo) : d / (2.0f - hi - lo);
        if (r == hi) h = (g - b) / d;
        else if (g == hi) h = (b - r) / d + 2.0f;
        else h = (r - g) / d + 4.0f;
        h /= 6.0f;
        if (h < 0.0f) h += 1.0f;
    }
    // The bias input is 1 at half lightness and 0 at white, so the lighter the colour, the more
    // its alpha falls.
    const float f = BiasCurve(1.0f - (l - 0.5f) * 2.0f, 0.3f);
    const uint32_t alpha = uint32_t(std::clamp(gLayerRound(float(colour >> 24) * f), 0, 255));
    // A grey keeps only its lowered alpha and becomes mid grey.
    if (s == 0.0f) return alpha << 24 | 0x808080u;

    // At lightness 0.5 the HSL helpers reduce to q = (1 + s) / 2 and p = 1 - q. Each channel
    // follows the piecewise hue ramp, with 0.4 added before rounding.
    const float q = 0.5f * (1.0f + s);
    const float p = 1.0f - q;
    const auto channel = [p, q](float t) {
        if (t < 0.0f) t += 1.0f;
        if (t > 1.0f) t -= 1.0f;
        float v = p;
        if (t < 1.0f / 6.0f) v = p + (q - p) * 6.0f * t;
        else if (t < 0.5f) v = q;
        else if (t < 2.0f / 3.0f) v = p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
        return uint32_t(std::clamp(gLayerRound(v * 255.0f + 0.4f), 0, 255));
    };
    return alpha << 24 | channel(h + 1.0f / 3.0f) << 16 | channel(h) << 8 | channel(h - 1.0f / 3.0f);
}

// Each of red, green and blue the smaller of the two colours'.
uint32_t DarkerChannels(uint32_t a, uint32_t b)
{
    // The masks keep each channel in its own place, so comparing masked words compares one channel
    // at a time.
    return std::min(a & 0xFF0000u, b & 0xFF0000u) | std::min(a & 0xFF00u, b & 0xFF00u) | std::min(a & 0xFFu, b & 0xFFu);
}

} // namespace

uint32_t BlendOver8(uint32_t dst, uint32_t src)
{
    const uint32_t srcAlpha = src >> 24;
    // Alphas are widened to 16 bits by x257, so 255 becomes 65535 and the tests below catch exact
    // transparency and opacity.
    const uint32_t sa = srcAlpha * 257u;
    const uint32_t da = (dst >> 24) * 257u;
    if (sa == 0) return dst;
    if (sa == 65535u || da == 0) return src;
    // Over an opaque destination each channel moves toward the source by its alpha, and the result
    // stays opaque: d 0 and s 255 at alpha 128 give 256 x 128 >> 8 = 128.
    if (da == 65535u) {
        uint32_t out = 0xFF000000u;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const int32_t s = int32_t((src >> shift) & 255);
            const int32_t d = int32_t((dst >> shift) & 255);
            out |= uint32_t(d + (((s + 1 - d) * int32_t(srcAlpha)) >> 8)) << shift;
        }
        return out;
    }
    // Otherwise the result alpha is the union of the two alphas. The destination weighs in by (1 -
    // source alpha) x its own alpha, and inv divides each weighted sum by the union through one
    // multiply and shift.
    const uint32_t out = paintmix::UnionAlpha(sa, da);
    const uint32_t wd = ((65535u - sa) * da) >> 16;
    const uint32_t inv = 16843009u / out;
    uint32_t result = (out >> 8) << 24;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const uint32_t s = (src >> shift) & 255;
        const uint32_t d = (dst >> shift) & 255;
        result |= (((sa * s + wd * d) * inv) >> 24) << shift;
    }
    return result;
}

CPenNew::CPenNew()
{
    // Recompute runs here so the head profile exists before any stroke.
    mToolId = kToolPen;
    (void)CPenNew::Recompute();
}

CPenNew::~CPenNew() = default;

void CPenNew::ResetToDefaults()
{
    mInkFlow = 0.5f;
    mPressureSize = 0.5f;
    mOpaqueInk = 0;
    CToolBase::ResetToDefaults();
}

float CPenNew::GetActualSize(float pressure) const
{
    // k is 1 at full pressure and 1 - mPressureSize at none: pressure 0.6 gives a 0.8 and, with
    // mPressureSize 0.5, k 0.6. mActualSize keeps the value from before the 2.5 floor, and
    // ApplyToCell reads it.
    const float a = std::sqrt(1.0f - pressure * pressure);
    const float k = 1.0f - mPressureSize * a;
    const float low = GetMinSize();
    mActualSize = low + (GetMaxSize() - low) * (mSize + 0.01f) * k;
    return mActualSize < 2.5f ? 2.5f : mActualSize;
}

void CPenNew::FillHeadColour()
{
    (void)GetColour(&mInkColour);
    // Opaque ink uses the tool colour as it is; otherwise light colours become their ink.
    if (!mOpaqueInk) mInkColour = InkOfColour(mInkColour);
    CHeadSample ink;
    ink.colour = mInkColour;
    // Each slot starts as a default sample that holds only the ink colour.
    for (CHeadSample& slot : mCurrentDab.mHead) slot = ink;
}

int32_t CPenNew::SaveToolSettings(gCStream* stream)
{
    if (int32_t rc = stream->WriteFloat(mPressureSize)) return rc;
    if (int32_t rc = stream->WriteFloat(mInkFlow)) return rc;
    return stream->WriteInt32(mOpaqueInk);
}

int32_t CPenNew::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    // The start position lets the opaque flag be read only while the block still has bytes;
    // otherwise mOpaqueInk keeps its current value. Both floats are clamped to 0..1.
    const int64_t start = stream->GetPosition();
    float value = 0.0f;
    if (int32_t rc = stream->ReadFloat(&value)) return rc;
    mPressureSize = gClampUnit(value);
    if (int32_t rc = stream->ReadFloat(&value)) return rc;
    mInkFlow = gClampUnit(value);
    // Blocks written before opaque ink existed end here.
    if (stream->GetPosition() - start < bytes) {
        int32_t opaque = 0;
        if (int32_t rc = stream->ReadInt32(&opaque)) return rc;
        mOpaqueInk = opaque != 0 ? 1 : 0;
    }
    return Recompute();
}

int32_t CPenNew::Recompute()
{
    // Flow from 0 to 1 moves the deposit bias from 0.6 to 0.8.
    const float depositBias = mInkFlow * 0.2f + 0.6f;
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        const float t = (float(i) - 59.5f) / 59.5f;
        CHeadProfilePair& p = mHeadProfile[i];
        // Opaque ink narrows the bell by 0.97, so e is 0.9409 at the centre and 0 at the ends, and
        // size 0 to 1 moves its bias from 0.84 to 0.96. Plain ink uses the full bell 1 - t² with a
        // fixed bias of 0.8.
        if (mOpaqueInk) {
            const float t2 = 0.97f * t;
            const float e = 0.9409f - t2 * t2;
            p.second = 1.0f - 0.95f * BiasCurve(e, mSize * 0.12f + 0.84f);
            p.first = BiasCurve(e, depositBias);
        } else {
            const float e = 1.0f - t * t;
            p.second = 1.0f - 0.95f * BiasCurve(e, 0.8f);
            p.first = BiasCurve(e, depositBias);
        }
    }
    return 0;
}

void CPenNew::OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index)
{
    if (!sample || !slot || index < 0 || index >= kHeadSlots) return;
    // Thick cells give more: n is 120 over relief, otherwise 40 for opaque ink and 20 for plain
    // ink. Flow 0.5 gives k1 31 over relief and 6 on a thin cell with plain ink.
    const int32_t n = sample->thickness != 0 ? 120 : (mOpaqueInk ? 40 : 20);
    const int32_t k1 = gLayerRound(mInkFlow * mInkFlow * float(n)) + 1;
    const uint32_t c1 = gScaleAlphaBy(sample->colour, uint32_t(std::clamp(k1, 0, 256)));
    // The factor is at most 101 while the size is at most 1; a larger opaque head bends its profile
    // out of 0..1, and the clamp keeps the alpha inside its byte.
    const int32_t k2 = std::clamp(gLayerRound(mHeadProfile[index].second * 100.0f), 5, 255) + 1;
    const uint32_t c2 = gScaleAlphaBy(mInkColour, uint32_t(k2));
    // The cell's colour goes over the slot first and the ink goes over that, so slots with a
    // larger profile value get back more ink.
    uint32_t colour = BlendOver8(BlendOver8(slot->colour, c1), c2);
    // Plain ink pulls the alpha a tenth of the way toward the ink's: ink alpha 100 and alpha 210
    // give (100 + 2100) / 11 = 200.
    if (!mOpaqueInk) colour = (colour & 0x00FFFFFFu) | (((mInkColour >> 24) + (colour >> 24) * 10) / 11) << 24;
    slot->colour = colour;
}

void CPenNew::ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage)
{
    const float u = pos[0];
    const float v = pos[1];
    CPaintCell head;
    float a = 0.0f;
    CellFromHead(&head, &a, u, mHeadReversed ? 1.0f - v : v, width);
    const uint32_t hA = head.colour >> 24;

    // Ends and corners fade in through a window of the bell.
    if (mDabKind != kDabSegment) {
        float f = 0.0f;
        float lo = 0.0f;
        float hi = 0.3f;
        const float across = gBell(3.5f * (v - 0.5f));
        // An f at or below lo drops the cell, and f between lo and hi ramps it in. A dot uses the
        // window 0.3 to 0.63 over a bell in both directions, so f 0.465 halves a; the other kinds
        // use 0 to 0.3.
        switch (mDabKind) {
        case kDabDot:
            f = gBell(3.5f * (u - 0.5f)) * across;
            lo = 0.3f;
            hi = 0.63f;
            break;
        case kDabFirst: f = across * gBell(3.5f * std::clamp(1.35f - 1.5f * u, 0.0f, 1.0f)); break;
        case kDabEndCap: f = across * gBell(3.5f * std::max(0.0f, 1.5f * u - 0.35f)); break;
        default: f = across * gDabEndBell(mDabKind, u); break;
        }
        if (f <= lo) a = 0.0f;
        else if (f < hi) a *= (f - lo) / (hi - lo);
    }

    float r = float(hA) * float(coverage) * a / 256.0f;
    // Heads under 2.5 are drawn at 2.5 but with the ink cut in proportion: size 1.25 halves r.
    if (mActualSize < 2.5f) r = r * mActualSize / 2.5f;

    // Ink settles into the paper's valleys less.
    const int32_t w = gLayerRound(u * 256.0f);
    // The grain range is blended linearly along the dab. gn places the grain between low and high,
    // from 0 in the valleys to 1 on the peaks.
    const int32_t gHi = gLerp256(mPreviousDab.mGrainHigh, mCurrentDab.mGrainHigh, w);
    const int32_t gLo = gLerp256(mPreviousDab.mGrainLow, mCurrentDab.mGrainLow, w);
    const int32_t gc = std::min(std::max(grain, gLo), gHi);
    const float gn = float(gc - gLo) / float(std::max(gHi - gLo, 1));

    const float pressure = mPreviousDab.mPoint.pressure + (mCurrentDab.mPoint.pressure - mPreviousDab.mPoint.pressure) * u;
    // p reaches 1 at a pressure of about 0.69.
    const float p = std::min(1.0f, 1.2f * std::sqrt(pressure));
    const float ceiling = std::min(210.0f, mOpaqueInk ? float(coverage) * a : float(coverage) * float(hA) * a / 255.0f);
    r *= std::max(0.2f, p);
    const float t = 0.3f * p + 0.7f;
    // q favours peaks and firm, covered strokes. With p 1, a 1 and gn 0 it is 1.3, while p 0.2, a
    // 0.5 and gn 0 give about 0.21, whose square of 0.044 leaves little ink in the valleys.
    const float q = std::max(0.0f, t - (0.7f - gn - a * p)) / t;
    r = std::min(210.0f, r * q * q);
    // Flow pulls r toward the ceiling, and flow 1 lays the ceiling itself.
    r += (ceiling - r) * mInkFlow;
    const uint32_t headRgb = head.colour & 0x00FFFFFFu;
    if (mOpaqueInk) {
        // 1.2142857 is 255 / 210, so the 210 cap reaches full alpha.
        r *= 1.2142857f;
    } else {
        const int32_t sum = int32_t((headRgb >> 16) + ((headRgb >> 8) & 255) + (headRgb & 255));
        // Light ink is laid thinner: an RGB sum of 576 halves r, and white lays none.
        if (sum > 384) r *= 1.0f - float(sum - 384) / 384.0f;
    }

    // Firm pressure scrapes relief away.
    const int32_t thickness = cell->thickness;
    // Below p 0.5 nothing is scraped. p 1 at a of 1 removes about 40% of the thickness, and the
    // clamp never takes more than the cell has.
    const int32_t scrape = gLayerRound(std::max(0.0f, (p - 0.5f) * float(thickness) * 0.8f * a + 0.5f));
    cell->thickness = uint16_t(thickness - std::clamp(scrape, 0, thickness));

    const int32_t alpha = std::clamp(gLayerRound(r), 0, 255);
    // The cell is composited over white before its colour is thinned below, so the ink darkens
    // what was visible.
    const uint32_t overWhite = BlendOver8(0xFFFFFFFFu, cell->colour);
    // Where no relief is left, the ink dries the cell by alpha / 256. Plain ink also lowers the
    // cell's alpha, by up to 70 / 256 at full flow.
    if (cell->thickness == 0) {
        cell->wetness = uint16_t(cell->wetness - ((cell->wetness * alpha) >> 8));
        if (!mOpaqueInk) {
            const int32_t thin = gLayerRound(BiasCurve(a, 0.25f) * mInkFlow * 70.0f);
            cell->colour = gScaleAlphaBy(cell->colour, uint32_t(256 - std::clamp(thin, 0, 256)));
        }
    }
    // Drying and thinning happen even where no ink is laid.
    if (alpha == 0) return;

    const int32_t colourValue = std::clamp(gLayerRound(GetColourValue() * 255.0f), 0, 255);
    // Taking the darker of each channel means the ink can only darken the cell. Opaque ink then
    // moves back toward the head colour, all the way at flow 0 and halfway at flow 1.
    uint32_t ink = DarkerChannels(overWhite, headRgb);
    if (mOpaqueInk) {
        const int32_t k = 256 - gLayerRound(mInkFlow * 128.0f);
        uint32_t mixed = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const int32_t m = int32_t((ink >> shift) & 255);
            const int32_t h = int32_t((headRgb >> shift) & 255);
            mixed |= uint32_t(std::clamp(m + (((h - m) * k) >> 8), 0, 255)) << shift;
        }
        ink = mixed;
    }
    PaintCellOver(cell, uint32_t(alpha) << 24 | ink, 128, colourValue);
}

int32_t CPenNew::ListProperties(gCArray<CToolProperty*>* list)
{
    const CToolProperty rows[] = {{kPropertyPressure, kPropertyDial},
                                  {kPropertyPressureSize, kPropertyDial},
                                  {kPropertyInkFlow, kPropertyDial},
                                  {kPropertyOpaqueInk, kPropertyToggle},
                                  {kPropertyResetButton, kPropertyPushButton}};
    // Five rows: pressure, pressure size, ink flow, the opaque toggle and the reset button.
    return gAppendToolProperties(list, rows, 5);
}

int32_t CPenNew::SetProperty(uint32_t textId, float value)
{
    // Every call rebuilds the profile, since flow, opaque ink and size shape it; other ids change
    // nothing.
    switch (textId) {
    case kPropertyPressure: SetPressureAmount(value); break;
    case kPropertyPressureSize: mPressureSize = value; break;
    case kPropertyInkFlow: mInkFlow = value; break;
    case kPropertyOpaqueInk: mOpaqueInk = value != 0.0f ? 1 : 0; break;
    default: break;
    }
    (void)Recompute();
    return 0;
}

float CPenNew::GetProperty(uint32_t textId) const
{
    switch (textId) {
    case kPropertyPressure: return GetPressureAmount();
    case kPropertyPressureSize: return mPressureSize;
    case kPropertyInkFlow: return mInkFlow;
    case kPropertyOpaqueInk: return mOpaqueInk ? 1.0f : 0.0f;
    // Other ids, the reset button among them, read as 0.
    default: return 0.0f;
    }
}
