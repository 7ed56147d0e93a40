/*
 * Draws graphite strokes. Each dab step goes through DrawSideways, which either hands it straight
 * to the base stroke code or, for a soft lead on a tilted pen, puts in a head direction along the
 * barrel and restores the true normals afterwards. The base code then calls ApplyToCell for each
 * covered cell; it reads the head profile that Recompute builds, dries the cell, scrapes its
 * thickness and lays graphite over it. The profile depends on mSoftness, so loading and every
 * property change call Recompute.
 */
#include "app/tools/brushes/CPencilNew.h"

#include <algorithm>
#include <cmath>

#include "app/tools/brushes/gDryMediaMarks.h"
#include "app/tools/brushes/gToolPropertyRows.h"
#include "app/tools/engine/PaintMixing.h"
#include "framework/core/gCStream.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kSideSoftness = 0.1f; // a harder lead never lies on its side
// At or above this tilt the pen counts as upright and the head stays across the stroke.
constexpr float kUprightTilt = 0.95f;
constexpr float kSoftLead = 0.75f;    // beyond it the profile changes shape

} // namespace

CPencilNew::CPencilNew()
{
    mToolId = kToolPencil;
}

CPencilNew::~CPencilNew() = default;

void CPencilNew::ResetToDefaults()
{
    mSoftness = 0.0f;
    mStrength = 0.5f;
    mAltMode = 0;
    // The pencil's own fields are reset before the base class reset runs.
    CToolBase::ResetToDefaults();
}

float CPencilNew::GetActualSize(float pressure) const
{
    const float s = mSize <= 0.1f ? 0.1f : mSize;
    // Worked example: mSize 0.5 at full pressure gives (2 + 0.3) + 6 × 0.5 = 5.3. A softness of
    // 0.375 then doubles it to 10.6.
    float r = (kMinSize + pressure * 0.3f) + (kMaxSize - kMinSize) * s;
    // The factor reaches 1 + 2.6666667 × 0.75 = 3 at kSoftLead, so the width carries on without a
    // jump into the flat ×3 branch.
    if (mSoftness < kSoftLead) r = r + r * 2.6666667f * mSoftness;
    else r = r * 3.0f;
    return r;
}

int32_t CPencilNew::SaveToolSettings(gCStream* stream)
{
    // The fields are written in the order LoadToolSettings reads them, and the first failing
    // write's code is returned.
    if (int32_t rc = stream->WriteFloat(mSoftness)) return rc;
    if (int32_t rc = stream->WriteFloat(mStrength)) return rc;
    return stream->WriteBool32(mAltMode);
}

int32_t CPencilNew::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    const int64_t start = stream->GetPosition();
    float softness = 0.0f;
    if (int32_t rc = stream->ReadFloat(&softness)) return rc;
    // The panel's dial runs 0..1; a stored value beyond it (or not a number) would turn the profile
    // and the graphite amounts negative.
    mSoftness = !(softness > 0.0f) ? 0.0f : std::min(softness, 1.0f);
    float storedStrength = 0.0f; // the strength stays fixed
    if (int32_t rc = stream->ReadFloat(&storedStrength)) return rc;
    // The alt-mode field is read only when the block is longer than the two floats. The value read
    // only advances the stream and is then forced back to 0.
    if (stream->GetPosition() - start < bytes) {
        if (int32_t rc = stream->ReadInt32(&mAltMode)) return rc;
        mAltMode = 0;
    }
    (void)Recompute();
    return 0;
}

int32_t CPencilNew::Recompute()
{
    for (int32_t i = 0; i < kHeadSlots; ++i) {
        const float fi = float(i);
        float value = 0.0f;
        if (mSoftness <= kSoftLead) {
            // One triangle peaking at slot c: 60 for a hard lead, 12 for a soft one.
            const float c = 12.0f + (60.0f * 0.8f) * (1.0f - mSoftness / kSoftLead);
            value = fi <= c ? fi / c : 1.0f - (fi - c) / (119.0f - c);
        } else {
            // A fast rise, a long slope from top down to bottom, then a fall to 0 at the head's end.
            const float t = 1.0f - (mSoftness - kSoftLead) * 4.0f;
            const float top = t / 2.0f + 0.5f;
            const float bottom = (1.0f - t) / 2.0f;
            const float e = 119.0f - (1.0f - t) * 12.0f;
            if (i <= 12) value = (1.0f - (12.0f - fi) / 12.0f) * top;
            else if (fi <= e) value = top + (bottom - top) * (fi - 12.0f) / (e - 12.0f);
            else value = (1.0f - (fi - e) / (120.0f - e)) * bottom;
        }
        // The profile is lifted into 0.2..1, so even the ends of the head leave some mark.
        mHeadProfile[i].first = value * 0.8f + 0.2f;
    }
    return 0;
}

float CPencilNew::PointWidth(float pressure) const
{
    const float s = mSize <= 0.1f ? 0.1f : mSize;
    return (kMinSize + pressure * 0.3f) + (kMaxSize - kMinSize) * s;
}

gCFPoint CPencilNew::SideHead(gCFPoint across) const
{
    // Moved along its barrel the lead would sweep no area at all: the head keeps at least the width
    // of the pencil's point across the stroke (across is the stroke's unit normal).
    const float pressure = std::min(1.0f, mCurrentDab.mPoint.pressure);
    const float w = DabHalfWidth(mCurrentDab.mPoint.pressure);
    gCFPoint head = mSideDirection;
    if (!(w > 0.0f)) return head;
    // Example: a point width of 2 on a dab half-width of 5 needs the head to reach 0.2 across the
    // stroke.
    const float need = std::min(1.0f, PointWidth(pressure) / (2.0f * w));
    const float c = head.x * across.x + head.y * across.y;
    if (std::fabs(c) < need) {
        // The head is pushed along the normal until its across component is ±need, keeping its
        // side. A head lying exactly along the stroke (c = 0) goes to the positive side.
        const float add = (c < 0.0f ? -need : need) - c;
        head = {head.x + add * across.x, head.y + add * across.y};
    }
    return head;
}

int32_t CPencilNew::DrawSideways(eDabStep step, CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    const auto draw = [&]() {
        switch (step) {
        case eDabStep::Start: return CToolBase::DabStrokeStart(canvas, context, sweepRect);
        case eDabStep::Segment: return CToolBase::DabStrokeSegment(canvas, context, sweepRect);
        case eDabStep::End: break;
        }
        return CToolBase::DabStrokeEnd(canvas, context, sweepRect);
    };
    // A hard lead (softness at most 0.1) or a near-upright pen draws the normal dab.
    if (mSoftness <= kSideSoftness || mCurrentDab.mPoint.tilt >= kUprightTilt) return draw();

    // Example: rotation 0 gives theta = 3π, so the direction is (0, −1).
    const float theta = (1.5f - mCurrentDab.mPoint.rotation) * kTwoPi;
    mSideDirection = {std::sin(theta), std::cos(theta)};
    const gCFPoint savedStart = mPreviousDab.mNormal;
    const gCFPoint savedEnd = mCurrentDab.mNormal;
    const gCFPoint head = SideHead(savedEnd);
    // Both normals take the same head, so the segment is a parallelogram along the barrel.
    // Reversal and the corner flag are cleared so the base code draws it plainly.
    mPreviousDab.mNormal = head;
    mCurrentDab.mNormal = head;
    mHeadReversed = 0;
    mCurrentDab.mPoint.corner = 0;
    const int32_t rc = draw();
    // The true normals are restored so the next step's previous dab still holds the stroke's own
    // direction.
    mPreviousDab.mNormal = savedStart;
    mCurrentDab.mNormal = savedEnd;
    return rc;
}

int32_t CPencilNew::DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    // Both edge centres start at the first dab's position, before the start step draws.
    mPrevEdgeCentre = mCurrentDab.mPoint.Position();
    mEdgeCentre = mPrevEdgeCentre;
    return DrawSideways(eDabStep::Start, canvas, context, sweepRect);
}

int32_t CPencilNew::DabStrokeSegment(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    return DrawSideways(eDabStep::Segment, canvas, context, sweepRect);
}

int32_t CPencilNew::DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect)
{
    return DrawSideways(eDabStep::End, canvas, context, sweepRect);
}

void CPencilNew::ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage)
{
    const float u = pos[0];
    const float a = pos[1];
    uint32_t colour = 0;
    (void)GetColour(&colour);
    const int32_t alphaIn = int32_t(colour >> 24);
    const int32_t value = drymedia::ColourValueByte(GetColourValue());

    float m = 0.0f;
    if (mDabKind == kDabDot) {
        // A dot samples the profile by its distance from the centre: a round tip.
        const float du = u - 0.5f;
        const float da = a - 0.5f;
        const float d = std::sqrt(du * du + da * da);
        // Distance 0 samples 0.4, and distances of 0.4 or more sample 0, which gives a round tip.
        HeadProfileAt(&m, nullptr, std::max(0.0f, 0.4f - d), width);
    } else {
        HeadProfileAt(&m, nullptr, mHeadReversed ? 1.0f - a : a, width);
    }
    m = drymedia::DabKindTaper(m, u, a, mDabKind);
    // Example: coverage 256, m 1 and alpha 255 give 65280 >> 8 = 255.
    const int32_t k = drymedia::Round(float(coverage) * m * float(alphaIn)) >> 8;

    const drymedia::CGrainBand band(mPreviousDab, mCurrentDab, u, grain);
    // Flat grain counts as depth 0. Otherwise lower points of the grain are deeper.
    const float depth = band.Flat() ? 0.0f : 1.0f - band.Rise();

    float p = drymedia::PressureAt(mPreviousDab, mCurrentDab, u);
    // Strength boosts pressure: at the fixed 0.5, p becomes 1.25p, capped at 1.
    p = std::min(1.0f, p * mStrength * 0.5f + p);

    // The cell is dried before its thickness is read, so the scrape works on the dried cell.
    drymedia::Dry(cell, k);
    const int32_t thickness = cell->thickness;
    // The scrape grows with pressure squared and is capped at the current thickness, so thickness
    // never wraps below 0.
    const int32_t scrape = drymedia::Round(float(thickness + 280) * ((p * p * m * float(coverage)) / 240.0f));
    cell->thickness = uint16_t(thickness - std::min(thickness, scrape));

    // Graphite settles on the peaks: below the lead's reach the valleys take less.
    const float mp = m * p;
    const float sv = mp - mp * 0.3f * mSoftness;
    float base = float(k) * mp * sv;
    if (depth > sv) base = sv * depth * base;
    // Very small sizes fade the graphite: mSize 0.1 keeps it whole, and mSize 0 keeps a fifth.
    if (mSize <= 0.1f) base = base * (mSize * 8.0f + 0.2f);
    const float gp = p * 0.2f + 0.2f;
    const float val = (gp - (depth - mp * 0.9f) / gp) * base;
    const int32_t alpha = std::clamp(drymedia::Round((val - base) * mStrength + base), 0, 255);
    // With no graphite the cell is only dried and scraped.
    if (alpha == 0) return;
    // Graphite shine runs from 150 to 254 with the colour value.
    PaintCellOver(cell, drymedia::WithAlpha(colour, alpha), ((value * 105) >> 8) + 150, value);
}

int32_t CPencilNew::ListProperties(gCArray<CToolProperty*>* list)
{
    // The rows are built once and appended in this order: pressure, strength, softness, alt mode
    // and reset.
    static const CToolProperty kRows[] = {
        {kPropertyPressure, kPropertyDial},  {kStrengthProperty, kPropertyDial},
        {kSoftnessProperty, kPropertyDial},  {kAltModeProperty, kPropertyToggle},
        {kPropertyResetButton, kPropertyPushButton},
    };
    return gAppendToolProperties(list, kRows, int32_t(std::size(kRows)));
}

int32_t CPencilNew::SetProperty(uint32_t textId, float value)
{
    // Only pressure and softness change here. Other ids fall through to a recompute and still
    // return 0.
    if (textId == kPropertyPressure) SetPressureAmount(value);
    else if (textId == kSoftnessProperty) mSoftness = value;
    (void)Recompute();
    return 0;
}

float CPencilNew::GetProperty(uint32_t textId) const
{
    switch (textId) {
    case kPropertyPressure: return GetPressureAmount();
    case kStrengthProperty: return mStrength;
    case kSoftnessProperty: return mSoftness;
    // The stored int is shown as a 0 or 1 toggle.
    case kAltModeProperty: return mAltMode != 0 ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}
