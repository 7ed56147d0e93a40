/*
 * Drives the palette knife in three modes. In blade and edge modes it runs the shared base stroke
 * and paints cells itself; in smudge mode the sizing, cap, stroke and pickup queries go to the
 * smudge tool instead. Recompute shapes the head profile from the mode and size, and the
 * constructor, LoadToolSettings and SetProperty all call it so the profile follows the mode. At
 * each pickup OnPickupSample trades paint between a head slot and the cell under it, storing what
 * the slot keeps and what it releases. ApplyToCell then builds a head cell from the slots and uses
 * its thickness, the paper grain and the interpolated pressure to fill, scrape and colour each
 * cell.
 */
#include "app/tools/brushes/CPaletteKnifeNew.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayerRowMath.h"
#include "app/paint/gCornerColours.h"
#include "app/tools/brushes/BrushHelpers.h"
#include "app/tools/brushes/gToolPropertyRows.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCStream.h"
#include "framework/imaging/gCNoiseSeed.h"

namespace {

// The stroke travel plus an offset as a noise coordinate; a travel read from a file may lie anywhere,
// so the sum wraps instead of overflowing.
int32_t NoiseX(int32_t travel, int32_t offset)
{
    return int32_t(uint32_t(travel) + uint32_t(offset));
}

// A byte amount moved toward a target by m / 256, rounded down.
uint32_t MoveToward(uint32_t value, uint32_t target, int32_t m)
{
    // Example: value 100, target 200 and m 128 give 100 + (101 x 128 >> 8) = 150.
    const int32_t s = int32_t(value);
    return uint32_t(s + (((int32_t(target) + 1 - s) * m) >> 8));
}

// Negative amounts become 0 and large ones 65535 instead of wrapping in the 16-bit fields.
uint16_t Saturate16(int64_t v)
{
    return uint16_t(std::clamp<int64_t>(v, 0, 65535));
}

} // namespace

CPaletteKnifeNew::CPaletteKnifeNew()
{
    // Recompute runs here so the head is shaped for the default blade mode before any stroke.
    mToolId = kToolPaletteKnife;
    (void)CPaletteKnifeNew::Recompute();
}

CPaletteKnifeNew::~CPaletteKnifeNew() = default;

void CPaletteKnifeNew::ResetToDefaults()
{
    // Only the mode is the knife's own setting; everything else is reset by the smudge base.
    mKnifeMode = kKnifeBlade;
    CSmudgeNew::ResetToDefaults();
}

float CPaletteKnifeNew::GetActualSize(float pressure) const
{
    // Outside smudge mode the size grows linearly with mSize, and pressure only spans 80% to 100%
    // of it: with mSize 0.5, pressure 0 gives 4 + 116 x 0.5 x 0.8 = 50.4 and pressure 1 gives 62.
    if (Smudging()) return CSmudgeNew::GetActualSize(pressure);
    const float low = GetMinSize();
    return low + (GetMaxSize() - low) * mSize * (10.0f * pressure + 40.0f) / 50.0f;
}

int32_t CPaletteKnifeNew::SaveToolSettings(gCStream* stream)
{
    return stream->WriteInt32(mKnifeMode);
}

int32_t CPaletteKnifeNew::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    (void)bytes;
    int32_t mode = 0;
    if (int32_t rc = stream->ReadInt32(&mode)) return rc;
    // A negative stored mode falls back to the edge shape, and other values are kept as read. The
    // block is a single int32 and bytes is not consulted; Recompute then reshapes the head for the
    // loaded mode.
    mKnifeMode = mode < 0 ? kKnifeEdge : mode;
    return Recompute();
}

int32_t CPaletteKnifeNew::Recompute()
{
    // Edge mode builds a one-sided head: the second profile value falls from 0.95 at slot 0 with
    // the square of i / 120, reaching about 0.016 at slot 119.
    if (mKnifeMode == kKnifeEdge) {
        for (int32_t i = 0; i < kHeadSlots; ++i) {
            const float x = float(i) / 120.0f;
            const float t = 0.95f * x * x;
            mHeadProfile[i].second = 0.95f - t;
            mHeadProfile[i].first = 0.95f * BiasCurve(t * t, 0.9f);
        }
        return 0;
    }
    // Every other mode, smudge included, builds a blade symmetric about slot 59.5 from e = 0.95² -
    // t², which is 0.9025 at the centre and about 0.019 at the ends. A size clamped at 1 raises
    // the bias from 0.85 to 0.97.
    const float s = std::min(mSize, 1.0f);
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        const float t = 0.94f * (float(i) - 59.5f) / 59.5f;
        const float e = 0.9025f - t * t;
        mHeadProfile[i].second = 1.0f - 0.95f * BiasCurve(e, s * 0.12f + 0.85f);
        mHeadProfile[i].first = BiasCurve(e, 0.94f);
    }
    return 0;
}

// In smudge mode each sizing, cap and stroke query below defers to the smudge tool; otherwise the
// knife answers with its own fixed values.
float CPaletteKnifeNew::GetMinSize() const { return Smudging() ? CSmudgeNew::GetMinSize() : 4.0f; }

float CPaletteKnifeNew::GetMaxSize() const { return Smudging() ? CSmudgeNew::GetMaxSize() : 120.0f; }

float CPaletteKnifeNew::MapSize(float size) const { return Smudging() ? CSmudgeNew::MapSize(size) : size / 50.0f + 2.0f; }

int32_t CPaletteKnifeNew::StepsAlongCurve() const { return Smudging() ? CSmudgeNew::StepsAlongCurve() : 0; }

int32_t CPaletteKnifeNew::SkipsRestingDabs() const { return Smudging() ? CSmudgeNew::SkipsRestingDabs() : 0; }

float CPaletteKnifeNew::GetDabScale() const { return Smudging() ? 1.0f : 0.1f; }

float CPaletteKnifeNew::GetCornerCapFactor() const { return Smudging() ? 1.0f : 0.1f; }

float CPaletteKnifeNew::GetEndCapFactor() const { return Smudging() ? 1.0f : 0.1f; }

float CPaletteKnifeNew::GetStartCapFactor() const { return Smudging() ? 1.0f : 0.1f; }

// Only the knife modes pick up paint; smudge mode reports none.
int32_t CPaletteKnifeNew::PicksUpPaint() const { return Smudging() ? 0 : 1; }

float CPaletteKnifeNew::GetDirectionInertia() const { return Smudging() ? CSmudgeNew::GetDirectionInertia() : 5.0f; }

int32_t CPaletteKnifeNew::DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    // The knife modes bypass the smudge tool's stroke and run the shared base stroke directly.
    return Smudging() ? CSmudgeNew::DabStrokeStart(canvas, context, sweepRect)
                      : CToolBase::DabStrokeStart(canvas, context, sweepRect);
}

int32_t CPaletteKnifeNew::DabStrokeSegment(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    return Smudging() ? CSmudgeNew::DabStrokeSegment(canvas, context, sweepRect)
                      : CToolBase::DabStrokeSegment(canvas, context, sweepRect);
}

int32_t CPaletteKnifeNew::DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    return Smudging() ? CSmudgeNew::DabStrokeEnd(canvas, context, sweepRect)
                      : CToolBase::DabStrokeEnd(canvas, context, sweepRect);
}

// The head keeps what it carries in `load` (the amount / 20) and what it gives back at this pickup in
// `thickness`, which the cells receive.
void CPaletteKnifeNew::OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index)
{
    if (!slot || index < 0 || index >= kHeadSlots) return;
    const float p1 = mCurrentDab.mPoint.pressure;
    const float w = mHeadProfile[index].second;
    // The load is stored divided by 20, so it is scaled back up here. The most that can leave the
    // slot is 1600 x pressure, and f runs from 0.7 to 0.85 with the slot's colour value.
    const int32_t load = int32_t(slot->load) * 20;
    const float most = p1 * 2000.0f * 0.8f;
    const float f = 0.7f + 0.15f * (float(slot->colourValue) / 255.0f);
    const float scale = mExchangeScale; // 1 at zoom 1; below it where the dabs come closer
    // Away from zoom 1 only the change in the carried amount is scaled: going from 2000 to 800 at
    // scale 0.5 leaves 1400.
    const auto scaledLeft = [scale](int64_t from, int64_t to) {
        return scale == 1.0f ? to : from + gLayerRound(float(to - from) * scale);
    };
    const auto release = [&](int32_t x) {
        return gLayerRound(std::min(most, f * std::min(most, float(x) * w) * (p1 * f + 0.5f)));
    };

    // With no cell under the slot the head only releases. At pressure 1, profile 0.5 and colour
    // value 255 (f 0.85), a stored load of 100 is 2000; release gives 0.85 x 1000 x 1.35, about
    // 1148, so about 852 stays, stored as 42.
    if (!sample) {
        const int32_t r = release(load);
        const int32_t left = int32_t(scaledLeft(load, std::max(0, load - r)));
        slot->load = Saturate16(left / 20);
        slot->thickness = Saturate16(r);
        if (left > 0 && (slot->colour >> 24) != 0) slot->colour |= 0xFF000000u;
        return;
    }

    const int32_t cellAlpha = int32_t(sample->Alpha());
    // Only wet cells offer paint here: a third of their thickness, times 256. wf stays 0 only for
    // a dry, fully covered cell that yields paint through the branch below, and there a head alpha
    // above a can drop to 0 when nothing is released.
    int32_t wf = sample->wetness != 0 ? 256 : 0;
    int32_t offer = (int32_t(sample->thickness) * wf) / 3; // the wet paint on offer
    // The cell's alpha, weighted by the slot's profile, sets how strongly the cell's colour is
    // picked up.
    int32_t a = gLayerRound(float(cellAlpha) * w * 0.7f);
    const int32_t hA = int32_t(slot->colour >> 24);
    // A fully covered dry cell still gives paint.
    if (offer == 0 && cellAlpha >= 252)
        offer = gLayerRound(float(cellAlpha) * mHeadProfile[index].first * p1 / 8.0f);
    if (offer == 0) wf = 256;

    int32_t r = 0;
    int64_t left = 0;
    // A head carrying more than is on offer releases from the surplus and keeps the rest.
    // Otherwise it releases from the sum and gains whatever part of the offer it does not release;
    // for example, load 2000 with offer 500 releases from 1500.
    if (load > offer) {
        r = release(load - offer);
        left = std::max(0, load - r);
    } else {
        r = release(load + offer);
        left = int64_t(load) + std::max(0, offer - r);
    }
    left = scaledLeft(load, left);
    // The head holds at most what its 16-bit load can count.
    slot->load = Saturate16(left / 20);
    slot->thickness = Saturate16(r);
    // An empty slot that released nothing picks up more strongly: half the cell's alpha at full
    // pressure, ignoring the profile.
    if (slot->load == 0 && r == 0) a = gLayerRound(float(cellAlpha) * 0.5f * p1);

    uint32_t colour = slot->colour;
    if (a != 0) {
        int64_t m = 0;
        // The pickup strength m falls as the head's own load outweighs the offer. With a 100, load
        // 2000 and offer 500 it is 100 - (100 x 500 / 2500) / 2 = 90; with no offer it is a / 2.
        if (offer > load) m = a - ((int64_t(a) * load) / offer) / 2;
        else if (offer == 0) m = a / 2;
        else m = std::min<int64_t>(255, a - ((int64_t(a) * offer) / (int64_t(offer) + load)) / 2);
        m = std::clamp<int64_t>(m, 0, 255);
        if (scale != 1.0f) m = gLayerRound(float(m) * scale);
        const uint32_t picked = (sample->colour & 0x00FFFFFFu) | uint32_t(m) << 24;
        colour = HeadColourOver(colour, picked);
        // A slot with no colour takes the picked colour, shine and colour value outright;
        // otherwise shine and colour value drift toward the cell's by m / 256.
        if (hA == 0) {
            slot->shine = sample->shine;
            slot->colourValue = sample->colourValue;
            colour = picked;
        } else {
            slot->shine = MoveToward(slot->shine, sample->shine, int32_t(m));
            slot->colourValue = MoveToward(slot->colourValue, sample->colourValue, int32_t(m));
        }
    }
    // A slot that released paint and holds colour is made opaque. Otherwise a head alpha above a
    // decays toward it, at zoom 1 by a tenth (200 toward 100 gives 190), then is scaled by wf /
    // 256.
    if (r > 0 && (colour >> 24) != 0) {
        colour |= 0xFF000000u;
    } else if (hA > a) {
        const int32_t kept = std::clamp(scale == 1.0f ? gLayerRound(float(hA) * 0.9f + float(a) * 0.1f)
                                                      : gLayerRound(float(hA) + float(a - hA) * (0.1f * scale)),
                                        0, 255);
        colour = (colour & 0x00FFFFFFu) | uint32_t((kept * wf) >> 8) << 24;
    }
    slot->colour = colour;
}

void CPaletteKnifeNew::ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage)
{
    if (Smudging()) CSmudgeNew::ApplyToCell(cell, grain, pos, width, coverage);
    const float u = pos[0];
    const float v = pos[1];
    gCNoiseSeed noise;
    // The noise is seeded from the low 32 bits of the stroke's seed.
    noise.s = uint32_t(mNoiseSeed);
    // A reversed head is read from its other side across the stroke.
    float across = mHeadReversed ? 1.0f - v : v;
    if (mDabKind == kDabDot) {
        // A tap's jitter across the blade, in whole head widths: the noise is far smaller than one, so
        // the integer quotient leaves the tap where it is.
        const int32_t n = int32_t(noise.ValueNoise(NoiseX(mStrokeTravel, gLayerRound(u * 500000.0f)),
                                                   gLayerRound(v * 1000000.0f)));
        across = std::min(1.0f, std::max(0.0f, across + float((n - 32768) / 524287)));
    }
    CPaintCell head;
    float a = 0.0f;
    CellFromHead(&head, &a, u, across, width);
    const int32_t hA = int32_t(head.Alpha());

    // Ends and corners break up along a noisy edge.
    if (mDabKind != kDabSegment) {
        // n runs 0..1, so g adds at most 0.475 to the bell. A g at or below 0.5 drops the cell and
        // 0.5 to 0.73 ramps it in; g 0.615 halves a.
        const float n = float(noise.ValueNoise(NoiseX(mStrokeTravel, gLayerRound(u * 40.0f)),
                                               gLayerRound(v * 20000.0f * width))) /
                        65535.0f;
        const float g = gDabEndBell(mDabKind, u) + n * 0.5f * 0.95f;
        if (g <= 0.5f) a = 0.0f;
        else if (g < 0.73f) a *= (g - 0.5f) / 0.23f;
    }
    // Coverage is out of 256, so full head alpha, coverage 256 and a of 1 give 255.
    int32_t alpha = std::clamp(gLayerRound(float(hA) * float(coverage) * a) >> 8, 0, 255);
    const int32_t wf = cell->wetness != 0 ? 256 : 0;
    int32_t thickness = cell->thickness;

    // The paint settles to a level set by the grain between the two heads' ranges; a dry cell's relief
    // raises its floor by half its thickness.
    const int32_t k = gLayerRound(u * u * (3.0f - 2.0f * u) * 256.0f);
    // k is a smoothstep of u (u 0.5 gives 128) that blends the grain range of the previous dab
    // into the current one.
    const int32_t gHi = gLerp256(mPreviousDab.mGrainHigh, mCurrentDab.mGrainHigh, k);
    const int32_t gLo = gLerp256(mPreviousDab.mGrainLow, mCurrentDab.mGrainLow, k);
    const int32_t gc = std::min(std::max(grain, gLo), gHi) + ((thickness * (256 - wf)) >> 9);
    const int32_t hT = gLayerRound(float(head.thickness) * 0.99f);
    // The level is how far the head's paint, hT x alpha / 1900, reaches above the cell's floor. hT
    // 1900 at alpha 255 gives 255, and with gLo 1000 and gc 1100 the level is 155.
    const int32_t level = std::clamp(hT * alpha / 1900 + gLo - gc, 0, 65535);

    // Wet paint is scraped down, never below 5.
    const float pressure =
        mPreviousDab.mPoint.pressure + (mCurrentDab.mPoint.pressure - mPreviousDab.mPoint.pressure) * u;
    const float p = std::min(1.0f, pressure);
    // wf limits the scrape to wet cells, and it grows with pressure squared. A cell of 5 or less
    // keeps all its thickness.
    const int32_t scrape = gLayerRound(float(thickness + 280) * p * p * a * float(alpha) * float(coverage) * float(wf) /
                                       16777216.0f);
    thickness -= std::clamp(scrape, 0, std::max(0, thickness - 5));
    // The fill adds the shortfall below the level in proportion to alpha; on a wet cell the
    // thickness already there counts against it, on a dry one it does not.
    thickness += (std::max(0, level - ((thickness * wf) >> 8)) * alpha) >> 8;
    cell->thickness = Saturate16(thickness);

    // A head thickness above 32 leaves the cell fully wet; thinner paint leaves the wetness alone
    // and loses alpha away from the peaks.
    if (hT > 32) {
        cell->wetness = 65535;
    } else {
        const float f = float(hT) / 32.0f;
        const float m = float(256 - alpha) * f + float(alpha);
        // Whole steps: an almost empty knife lays its paint on the paper's peaks only.
        const int32_t r = (gc - gLo) / std::max(std::max(gc, gHi) - gLo, 1);
        alpha = std::clamp(gLayerRound((f * m + (1.0f - f) * m * float(r)) * float(alpha)) >> 8, 0, 255);
        const int32_t cellAlpha = int32_t(cell->Alpha());
        if (cell->thickness == 0 && hT == 0 && cellAlpha != 0) {
            // An empty knife only nudges the coverage toward the head's.
            const int32_t q = gLayerRound(pressure * a * float(coverage) / 20.0f);
            const int32_t nudged = std::clamp(cellAlpha + (((hA + 1 - cellAlpha) * q) >> 8), 0, 255);
            cell->colour = (cell->colour & 0x00FFFFFFu) | uint32_t(nudged) << 24;
        }
    }
    // Only a cell with alpha left gets the head's colour, shine and colour value.
    if (alpha != 0) PaintCellOver(cell, uint32_t(alpha) << 24 | (head.colour & 0x00FFFFFFu), head.shine, head.colourValue);
}

int32_t CPaletteKnifeNew::ListProperties(gCArray<CToolProperty*>* list)
{
    const CToolProperty rows[] = {{kPropertyPressure, kPropertyDial},
                                  {kPropertyKnifeMode, kPropertyChoiceDial},
                                  {kPropertyResetButton, kPropertyPushButton}};
    // first records where the new rows start, so first + 1 is the mode row.
    const int32_t first = list ? list->Count() : 0;
    if (int32_t rc = gAppendToolProperties(list, rows, 3)) return rc;
    // The choice row names its three choices.
    if (list) std::copy(std::begin(kKnifeModeRow), std::end(kKnifeModeRow), (*list)[first + 1]->values);
    return 0;
}

int32_t CPaletteKnifeNew::SetProperty(uint32_t textId, float value)
{
    // Other ids change nothing. The mode is rounded from the dial value, and every call rebuilds
    // the profile whatever the id.
    if (textId == kPropertyPressure) SetPressureAmount(value);
    else if (textId == kPropertyKnifeMode) mKnifeMode = gLayerRound(value);
    (void)Recompute();
    return 0;
}

float CPaletteKnifeNew::GetProperty(uint32_t textId) const
{
    if (textId == kPropertyPressure) return GetPressureAmount();
    if (textId == kPropertyKnifeMode) return float(mKnifeMode);
    // Other ids, the reset button among them, read as 0.
    return 0.0f;
}
