// The oil brush: settings, head profile and size, the head fill at stroke start, the paint exchange
// between head and canvas at every dab, and the per-cell routine. Every real value is a 32-bit float
// evaluated in the written order, so strokes replay to the byte.
#include "app/tools/brushes/COilPaintNew.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gCNoiseSeed.h"

namespace {

// Ties-to-even rounding; NaN gives 0 and values beyond int32 saturate.
int32_t Round(float v)
{
    return gLayerRound(v);
}

// A bell over the head: exp(-(3.5 x)^2 / 2).
float Bell(float x)
{
    const float y = 3.5f * x;
    return std::exp(-(y * y) / 2.0f);
}

// A 16-bit head or cell amount from a wider count: large pickups fill the field instead of wrapping.
uint16_t Saturate16(int64_t v)
{
    return uint16_t(std::clamp<int64_t>(v, 0, 65535));
}

// Moves a byte amount of the head toward a sample's by weight/256; the +1 keeps it within 0..255.
uint32_t TowardSample(uint32_t x, uint32_t sample, int32_t weight)
{
    return uint32_t(int32_t(x) + (((int32_t(sample) + 1 - int32_t(x)) * weight) >> 8));
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha)
{
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

// A per-dab change from `from` to `to` scaled by f (the exchange scale); the plain `to` at scale 1.
int64_t ScaledChange(int64_t from, int64_t to, float f)
{
    return f == 1.0f ? to : from + Round(float(to - from) * f);
}

// A per-dab amount scaled by f; itself at scale 1.
int32_t Scaled(int64_t v, float f)
{
    return f == 1.0f ? int32_t(v) : Round(float(v) * f);
}

// A value read from a settings block that is not a number takes the lower bound.
float ClampLoad(float v)
{
    return !(v >= 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

COilPaintNew::COilPaintNew()
{
    mToolId = kToolOilPaint;
    mAutoClean = 1;
}

void COilPaintNew::ResetToDefaults()
{
    mPaintLoad = 0.5f;
    mDilution = 0.25f;
    mDryMode = 0;
    mAutoClean = 1;
    CToolBase::ResetToDefaults();
}

float COilPaintNew::GetActualSize(float p) const
{
    const float minSize = GetMinSize();
    const float maxSize = GetMaxSize();
    const float q = p - 1.0f;
    const float s = std::sqrt(1.0f - q * q);
    // The divisor is the stored constant, not exactly 5/3.
    const float big = maxSize / 2.5f * p + maxSize / 1.6666699647903442f * s;
    const float mid = maxSize / 4.0f * (s + p);
    const float small = minSize * p + minSize;
    float r = mSize < 0.5f ? small + (mid - small) * 2.0f * mSize : mid + (big - mid) * (mSize - 0.5f) * 2.0f;
    // A young stroke grows out of a point, unless the brush is dry.
    if (mStrokeLength < 50.0f && mPaintLoad > 0.0f)
        r = std::max(1.0f, r * std::log(std::max(1.0f, mStrokeLength / 2.5f)) / std::log(20.0f));
    return r;
}

int32_t COilPaintNew::Recompute()
{
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        const float x = 0.95f * float(i - 60) / 60.0f;
        const float y = 0.9025f - x * x;
        mHeadProfile[i].second = 1.0f - 0.95f * BiasCurve(y, 0.97f);
    }
    const float w = 120.0f / (std::min(1.0f, mSize) * 8.0f + 2.0f);
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        const float q = i < 60 ? std::min(1.0f, 1.0f - (w - float(i)) / w) : std::min(1.0f, float(119 - i) / w);
        mHeadProfile[i].first = BiasCurve(q, 0.95f);
    }
    mBristleScale = mSize * 7100.0f + 28400.0f;
    return kResultSuccess;
}

void COilPaintNew::FillHeadColour()
{
    uint32_t c0 = 0;
    (void)GetColour(&c0);
    const uint32_t a0 = c0 >> 24;
    const int32_t value = Round(GetColourValue() * 255.0f);
    const uint16_t reservoir = Saturate16(Round(mPaintLoad * mPaintLoad * 55000.0f));
    const bool loaded = mPaintLoad != 0.0f;
    for (CHeadSample& slot : mCurrentDab.mHead) {
        if (!loaded && (mAutoClean || mHeadResetPending)) {
            slot.colour = 0;
        } else if (loaded) {
            if (mHeadResetPending) {
                slot.colour = c0;
            } else {
                // What the head still carries from the last stroke moves toward the colour.
                const uint32_t alpha = slot.colour >> 24;
                if (alpha == 0) {
                    if (a0 != 0) slot.colour = WithAlpha(c0, (a0 * 50) >> 8);
                } else if (a0 == 0) {
                    slot.colour = WithAlpha(slot.colour, (alpha * 206) >> 8);
                } else {
                    uint32_t mixed = 0;
                    for (int32_t shift = 0; shift < 32; shift += 8) {
                        const int32_t from = int32_t((slot.colour >> shift) & 255);
                        const int32_t to = int32_t((c0 >> shift) & 255);
                        mixed |= uint32_t(from + (((to - from) * 50) >> 8)) << shift;
                    }
                    slot.colour = mixed;
                }
            }
            // Without auto-clean a loaded brush is at least as opaque as the colour.
            if (!mAutoClean && (slot.colour >> 24) < a0) slot.colour = (slot.colour >> 24) == 0 ? c0 : WithAlpha(slot.colour, a0);
        }
        slot.load = reservoir;
        slot.thickness = 0;
        slot.shine = 250;
        slot.colourValue = uint32_t(value);
    }
}

void COilPaintNew::SampleHead(CToolCanvas* canvas, CStrokeContext* context)
{
    mBristleScale = mCurrentDab.mPoint.pressure * 21300.0f + (mSize + 1.0f) * 10650.0f;
    CToolBase::SampleHead(canvas, context);
}

void COilPaintNew::OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index)
{
    if (!slot || index < 0 || index >= kHeadSlots) return;
    const float p = mCurrentDab.mPoint.pressure;
    gCNoiseSeed noise;
    noise.s = uint32_t(mNoiseSeed);
    const int32_t travel = int32_t(uint32_t(mStrokeTravel) << 8);
    const float z = float(noise.ValueNoise(travel, Round(float(index) * mBristleScale))) / 65535.0f;
    const float wet = (1.0f - z) * mDilution * 0.8f + z;
    const float cv = float(slot->colourValue) / 255.0f;
    const float pick = (wet - cv * 0.5f * wet) + cv * 0.5f;
    const float cap = (1.3f - DilutionRatio()) * (p * 2000.0f);
    const int64_t res = int64_t(slot->load) * 20;
    const float fa = mHeadProfile[index].first;
    const float fb = mHeadProfile[index].second;
    const float f = mExchangeScale;
    const auto layFrom = [&](float d) { return Round(std::min(cap, pick * d * (p * pick + 0.5f))); };

    if (!sample) {
        // Off the canvas the slot only spends its reservoir.
        const int32_t lay = layFrom(std::min(cap, float(res) * fb));
        slot->load = Saturate16(ScaledChange(res, std::max<int64_t>(0, res - lay), f) / 20);
        slot->thickness = uint16_t(lay);
        return;
    }

    const int64_t gate = sample->wetness != 0 ? 256 : 0;
    const int64_t cp = int64_t(sample->thickness) * gate / 3; // wet paint on the canvas
    const uint32_t as = sample->colour >> 24;
    const float pickShare = pick * 0.8f + 0.2f;
    const int32_t pa0 = Round(fb * float(as) * pickShare);
    const int32_t pa1 = Round(fa * float(as) * pickShare);
    const uint32_t a0 = slot->colour >> 24;

    int32_t lay = 0;
    int64_t left = 0;
    if (res > cp) {
        lay = layFrom(std::min(cap, float(res - cp) * fb));
        left = std::max<int64_t>(0, res - lay);
    } else {
        lay = layFrom(std::min(cap, float(res + cp) * fb));
        left = res + std::max<int64_t>(0, cp - lay);
    }
    left = ScaledChange(res, left, f);
    slot->load = Saturate16(left / 20);
    slot->thickness = uint16_t(lay);

    const auto takeUp = [&](uint32_t colour, int32_t weight) {
        slot->colour = HeadColourOver(slot->colour, colour);
        if (a0 == 0) {
            slot->shine = sample->shine;
            slot->colourValue = sample->colourValue;
        } else {
            slot->shine = TowardSample(slot->shine, sample->shine, weight);
            slot->colourValue = TowardSample(slot->colourValue, sample->colourValue, weight);
        }
    };
    const bool dry = mPaintLoad == 0.0f && cp == 0;
    if (dry && pa0 != 0) {
        const int32_t k = Scaled(Round(mDilution * float(pa0)), f);
        takeUp(gScaleAlphaBy(sample->colour, uint32_t(256 - k)), k);
    }
    if (cp > 0 && pa0 != 0) {
        const int64_t m = Scaled(cp > res ? pa0 - (pa0 * res / cp) / 2 : std::min<int64_t>(255, pa0 - (pa0 * cp / (cp + res)) / 2), f);
        takeUp(WithAlpha(sample->colour, uint32_t(m)), int32_t(m));
    }

    uint32_t alpha = slot->colour >> 24;
    if (lay <= 0 || alpha == 0) {
        if (int32_t(a0) > pa0) {
            const int32_t faded = f == 1.0f ? Round(float(a0) * 0.93f + float(pa0) * 0.07f)
                                            : Round(float(a0) + float(pa0 - int32_t(a0)) * (0.07f * f));
            alpha = uint32_t(std::min(255, faded));
        } else if (int32_t(alpha) <= pa1) {
            if (alpha == 0) slot->colour = sample->colour & 0x00FFFFFFu;
            alpha = uint32_t(int32_t(alpha) + Round(float(pa1 - int32_t(alpha)) * (mDilution * f)));
        }
    } else if (dry && left == 0) {
        alpha = uint32_t(std::min(255, Round(float(as) * fa * pickShare)));
    }
    slot->colour = WithAlpha(slot->colour, alpha & 255);
}

float COilPaintNew::EdgeTaper(float u, float a, float width, int32_t kind, bool moot) const
{
    // The bell along the dab plus at most 0.475 of noise is ramped from 0.5 to 0.73: beyond 0.8 of
    // the way the bell is below 0.02 and the paint is gone, within 0.2 it is above 0.78 and the
    // paint is whole, so the noise is drawn only between (or not at all when nothing is laid).
    const float q = kind == kDabFirst || kind == kDabReturn ? 1.0f - u : u;
    if (moot || q > 0.8f) return 0.0f;
    if (q < 0.2f) return 1.0f;
    gCNoiseSeed noise;
    noise.s = uint32_t(mNoiseSeed);
    const int32_t x = int32_t(uint32_t(mStrokeTravel) + uint32_t(Round(u * 40.0f)));
    const float z = float(noise.ValueNoise(x, Round(width * (a * mBristleScale)))) / 65535.0f;
    return Bell(q) + z * 0.5f * 0.95f;
}

void COilPaintNew::ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage)
{
    const float u = pos[0];
    const float a = pos[1];
    float v = mHeadReversed ? 1.0f - a : a;
    const float ratio = DilutionRatio();
    const int32_t kind = mDabKind;
    gCNoiseSeed noise;
    noise.s = uint32_t(mNoiseSeed);
    const uint32_t travel = uint32_t(mStrokeTravel);
    // Noise coordinates wrap like the travel counter they start from.
    const auto at = [travel](int32_t x) { return int32_t(travel + uint32_t(x)); };

    if (kind == kDabDot) {
        const int32_t z = int32_t(noise.ValueNoise(at(Round(u * 500000.0f)), Round(a * 1000000.0f)));
        v = std::min(1.0f, std::max(0.0f, v + float(z - 32768) / 524287.0f));
    }

    CPaintCell head;
    float m = 0.0f;
    CToolBase::CellFromHead(&head, &m, u, v, width);
    int32_t th = head.thickness;

    if (kind != kDabSegment) {
        float lo = 0.5f;
        float hi = 0.73f;
        float t = 0.0f;
        if (kind == kDabDot) {
            const float e = mPaintLoad * mPaintLoad;
            const int32_t x = Round(u * (width * 0.8f + 40.0f));
            const float g = mBristleScale * a * width;
            const float h = mBristleScale * u * width;
            const float z = float(noise.ValueNoise(at(x), Round((2.0f - 1.5f * ratio * e) * g))) / 65535.0f;
            lo = (1.0f - e) * 0.3f + 0.1f;
            hi = lo + 0.23f;
            t = Bell(u - 0.5f) * Bell(a - 0.5f) + std::min(1.0f, ratio / 2.0f + z) * lo - 0.2f;
            const int32_t f1 = int32_t(noise.FractalNoise(Round(h * 1.5f), Round(g * 4.0f)));
            const int32_t f2 = int32_t(noise.FractalNoise(Round(h * 5.0f), Round(g * 10.0f)));
            const int32_t ridge = (32768 - std::abs(f1 - 32768)) >> 1;
            const int32_t r = std::max(0, ((ridge * ridge) >> 15) - 512);
            const float d = float(r) * e * (1.0f - 0.8f * ratio) + 60.0f - float(f2) / 256.0f;
            if (d < 0.0f) m = std::max(0.0f, m + d / 100.0f);
            th = std::max(0, Round(d)); // the dot's bristle relief replaces the head's thickness
        } else {
            t = EdgeTaper(u, a, width, kind, m == 0.0f || head.Alpha() == 0 || coverage == 0);
        }
        if (t <= lo) m = 0.0f;
        else if (t < hi) m = m * (t - lo) / (hi - lo);
    }

    int32_t k = Round(m * float(int32_t(head.Alpha()) * coverage)) >> 8;
    const int32_t gate = cell->wetness != 0 ? 256 : 0;

    // The band of grain the paint settles in, blended from the tip's range at the dab's start to
    // that at its end.
    const int32_t s = Round(256.0f * (u * u) * (3.0f - 2.0f * u));
    const int32_t lo = mPreviousDab.mGrainLow + (((mCurrentDab.mGrainLow - mPreviousDab.mGrainLow) * s) >> 8);
    const int32_t hi = mPreviousDab.mGrainHigh + (((mCurrentDab.mGrainHigh - mPreviousDab.mGrainHigh) * s) >> 8);
    const int32_t thickness = cell->thickness;
    int32_t g = grain < lo ? lo : (grain > hi ? hi : grain);
    g += (thickness * (256 - gate)) >> 9; // dry paint raises the surface by half its thickness
    const int32_t wetPart = (thickness * gate) >> 8;

    // Relief: a wet cell is pulled toward the level the head's paint reaches, a dry one gets it on top.
    const int32_t level = Round(float(th) * (1.0f - 0.8f * ratio));
    const int64_t e = std::clamp<int64_t>(int64_t(level) * k / 1900 + lo - g, 0, 65535);
    cell->thickness = Saturate16(thickness + (((e - wetPart) * (k + 1)) >> 8));
    if (level > 10) cell->wetness = 65535;

    // Thin paint colours the grain's peaks more than its valleys.
    if (level <= 32 && k != 0) {
        const float f = float(level) / 32.0f;
        const float full = float(k) + f * float(256 - k);
        const int32_t den = std::max(1, std::max(g, hi) - lo);
        const float height = float(g - lo) / float(den);
        k = Round((f * full + (1.0f - f) * full * height) * float(k)) >> 8;
    }
    if (k != 0) PaintCellOver(cell, WithAlpha(head.colour, uint32_t(k)), head.shine, head.colourValue);
}

int32_t COilPaintNew::SaveToolSettings(gCStream* stream)
{
    if (!stream) return kResultInvalidFile;
    if (int32_t rc = stream->WriteFloat(mDilution)) return rc;
    return stream->WriteFloat(mPaintLoad);
}

int32_t COilPaintNew::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    if (!stream) return kResultInvalidFile;
    // A part too short for both values would be read into whatever follows it.
    if (bytes < 8) return kResultReadWriteFailed;
    float storedDilution = 0.0f; // the dilution is fixed; the stored one is skipped
    if (int32_t rc = stream->ReadFloat(&storedDilution)) return rc;
    if (int32_t rc = stream->ReadFloat(&mPaintLoad)) return rc;
    mPaintLoad = ClampLoad(mPaintLoad);
    return Recompute();
}

int32_t COilPaintNew::ListProperties(gCArray<CToolProperty*>* list)
{
    if (!list) return kResultSuccess;
    static constexpr struct {
        uint32_t id;
        int32_t kind;
    } kRows[] = {
        {kPropertyPressure, kPropertyDial},       {kPropertyOilDilution, kPropertyDial},
        {kPropertyOilPaintLoad, kPropertyDial},   {kPropertyOilDryMode, kPropertyToggle},
        {kPropertyOilAutoClean, kPropertyToggle}, {kPropertyResetButton, kPropertyPushButton},
    };
    for (const auto& row : kRows) {
        CToolProperty* property = new CToolProperty(row.id, row.kind);
        if (int32_t rc = list->Add(property)) {
            delete property;
            return rc;
        }
    }
    return kResultSuccess;
}

int32_t COilPaintNew::SetProperty(uint32_t textId, float value)
{
    switch (textId) {
    case kPropertyPressure:
        SetPressureAmount(value);
        break;
    case kPropertyOilPaintLoad:
        mPaintLoad = value;
        break;
    case kPropertyOilAutoClean:
        SetAutoClean(value != 0.0f ? 1 : 0);
        break;
    default:
        break;
    }
    (void)Recompute();
    return kResultSuccess;
}

float COilPaintNew::GetProperty(uint32_t textId) const
{
    switch (textId) {
    case kPropertyPressure:
        return GetPressureAmount();
    case kPropertyOilDilution:
        return mDilution;
    case kPropertyOilPaintLoad:
        return mPaintLoad;
    case kPropertyOilAutoClean:
        return mAutoClean ? 1.0f : 0.0f;
    case kPropertyOilDryMode:
        return mDryMode ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}
