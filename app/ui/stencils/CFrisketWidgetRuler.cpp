// A ruler's picture: the shaded bar with its grey rim, anti-aliased at any turn, a scale with ticks,
// numbers and a unit label along each long edge, and an end mark at each end. The picture is drawn in
// screen orientation, so the view's zoom and turn are part of it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/gRulerGlyphCache.h"
#include "app/ui/stencils/gRulerTicks.h"
#include "framework/core/gGeometry.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gCompositing.h"

namespace {

// Each colour keeps alpha in its top byte and the channels below it; WithAlpha replaces only the
// top byte.
constexpr uint32_t kRimColour = 0xFF969696u;
constexpr uint32_t kTickColour = 0xFF202020u;
constexpr float kRimWidth = 1.5f;
// The min and max fields start at ±kFar, so the first corner always sets them.
constexpr float kFar = 1e20f;
// Canvas pixels between each end and its scale's zero.
constexpr float kEndMargin = 20.0f;
// Bar thickness in canvas pixels before zoom and scale. Worked example: at zs = 0.5 the bar is
// 32.5 view pixels, and at zs = 0.02 the 1.3 is raised to kMinThickness.
constexpr float kThickness = 65.0f;
constexpr float kMinThickness = 2.0f;
constexpr float kMinLength = 10.0f;
// Used when the backbone gives no resolution, or gives one that is not positive.
constexpr float kDefaultResolution = 75.0f;
// Numbered ticks are never closer than this many view pixels; numbers thin out below kThinBelow.
constexpr float kMinNumberSpacing = 20.0f;
// When two ticks' spacing (2 × half) is under this, only the even numbers are drawn.
constexpr float kThinBelow = 30.0f;
// What a ruler must measure (view pixels) to show its second scale, numbers and unit labels.
constexpr float kSecondScaleThickness = 50.0f;
constexpr float kNumbersThickness = 24.0f;
constexpr float kLabelThickness = 36.0f;
constexpr float kLabelLength = 90.0f;
constexpr float kLabelInset = 14.0f;
constexpr float kLabelLift = 2.8f;
// Rows this close to the top or bottom of a turned bar are drawn pixel by pixel.
constexpr float kCarefulRows = 1.5f * 1.6f + 1.0f;
// Added to each rim distance in RimDistance, so a column counts as near a side while its distance
// is under kRimWidth.
constexpr float kRimInset = 1.25f;
// Units are clamped into 0..4. ToUnit has no case for 4, so a unit-4 edge gets neither a scale nor
// a label.
constexpr int32_t kUnitWithoutScale = 4;
constexpr float kSteps[] = {0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.25f, 0.5f, 1.0f, 2.0f,
                            4.0f,   5.0f,   10.0f,  20.0f, 25.0f, 40.0f, 50.0f, 100.0f, 200.0f, 250.0f, 500.0f, 1000.0f};

// Values are clamped to ±1e8 before the int conversion, so very large or infinite floats cannot
// overflow int32.
int32_t Round(float v) { return int32_t(std::nearbyint(std::clamp(v, -1.0e8f, 1.0e8f))); }
int32_t Trunc(float v) { return int32_t(std::clamp(v, -1.0e8f, 1.0e8f)); }
int32_t Clamp255(float v) { return std::clamp(Round(v), 0, 255); }
int32_t Clamp256(float v) { return std::clamp(Round(v), 0, 256); }
uint32_t WithAlpha(uint32_t colour, int32_t alpha) { return (colour & 0x00FFFFFFu) | (uint32_t(alpha) << 24); }
// Worked example: (3, 4) gives 0.75. A horizontal vector gives 0.
float Slope(gCFPoint d) { return d.y == 0.0f ? 0.0f : std::fabs(d.x / d.y); }
// This is the horizontal width of a band kRimWidth wide across a line with this unit direction.
// Worked example: unit (0.6, 0.8) gives 1.5 / 0.8 = 1.875. A horizontal direction gives 0.
float RimWidth(gCFPoint unit) { return unit.y == 0.0f ? 0.0f : kRimWidth / std::fabs(unit.y); }
// gSegmentXAtY returns kNoIntersection when the row misses the segment.
bool Met(float x) { return x != kNoIntersection; }

// The bar's corners in picture pixels (after the half-turn swap) and what the rows need of them.
struct Bar {
    gCFPoint tl, tr, bl, br;
    float minX = kFar, maxX = -kFar, minY = kFar, maxY = -kFar;
    float b = 0.0f;                    // the turn within half a turn
    float sLen = 0.0f, sThick = 0.0f;  // |dx / dy| of the long and the short sides
    float bLen = 0.0f, bThick = 0.0f;  // horizontal widths of the rim on those sides
    float sinB = 0.0f, cosB = 0.0f;
    uint32_t tint = 0;
};

// One rim side of a turned bar: its line and whether rows meet it on their left or right end.
struct RimSide {
    gCFPoint p0, p1;
    float width;   // horizontal rim width
    // sinB for the long sides and cosB for the short ones.
    float factor;  // horizontal to perpendicular distance
    bool onLeft;
};

void ClearSpan(uint32_t* row, int32_t from, int32_t to)
{
    // Only from is clamped, so callers must keep to at or below the row's width.
    for (int32_t x = std::max(from, 0); x < to; ++x) row[x] = 0;
}

void DrawAlignedRow(const Bar& bar, uint32_t* row, int32_t y, int32_t w, uint32_t rowColour)
{
    const float fy = float(y);
    // rw is the row's vertical coverage out of 256. Worked example: with minY = 10.3, row 10 gets
    // 256 - Round(76.8) = 179. When both edges fall in one row, the bottom one decides.
    int32_t rw = 256;
    if (y == Trunc(bar.minY)) rw = 256 - Round((bar.minY - fy) * 256.0f);
    if (y == Trunc(bar.maxY)) rw = Round((bar.maxY - fy) * 256.0f);
    const int32_t x0 = std::clamp(Trunc(bar.minX), 0, w);
    const int32_t x1 = std::clamp(Trunc(bar.maxX) + 1, 0, w);
    ClearSpan(row, 0, x0);
    ClearSpan(row, x1, w);
    // Rows more than half a pixel inside the top and bottom get a left rim ramp, a solid middle
    // and a right rim ramp.
    if (Trunc(bar.minY + 0.5f) < y && y < Trunc(bar.maxY - 0.5f)) {
        const int32_t e1 = std::clamp(Trunc(bar.minX + 0.5f) + 1, x0, x1);
        const int32_t e2 = std::clamp(Trunc(bar.maxX - 0.5f), e1, x1);
        for (int32_t x = x0; x < e1; ++x) {
            const float fx = float(x);
            // Coverage of the left edge times the row's coverage. Worked example: minX = 5.25 at x
            // = 5 gives 191 before the rw factor.
            const int32_t alpha = (Clamp255(255.0f - (bar.minX - fx) * 255.0f) * rw) >> 8;
            row[x] = WithAlpha(CFrisketWidget::MixPixel(rowColour, kRimColour, Clamp255((bar.minX + 0.5f - fx) * 255.0f)), alpha);
        }
        for (int32_t x = e1; x < e2; ++x) row[x] = rowColour;
        for (int32_t x = e2; x < x1; ++x) {
            const float fx = float(x);
            const int32_t alpha = (Clamp255((bar.maxX - fx) * 255.0f) * rw) >> 8;
            row[x] = WithAlpha(
                CFrisketWidget::MixPixel(rowColour, kRimColour, Clamp255((fx - (bar.maxX - 0.5f)) * 255.0f)), alpha);
        }
        return;
    }
    // The rim along the top or the bottom.
    const bool top = y <= Trunc(bar.minY + 0.5f);
    const uint32_t rimRow = top ? CFrisketWidget::MixPixel(rowColour, kRimColour, Clamp255((bar.minY + 0.5f - fy) * 255.0f))
                                : CFrisketWidget::MixPixel(rowColour, kRimColour,
                                                           std::clamp(255 - Round((bar.maxY - 0.5f - fy) * 255.0f), 0, 255));
    // e is how far into the bar the row lies. It deepens the corner blend where the top or bottom
    // rim meets a side rim.
    const float e = top ? fy - bar.minY : bar.maxY - fy;
    for (int32_t x = x0; x < x1; ++x) {
        const float fx = float(x);
        // Left-edge, right-edge and row coverage (256 × 255 × 256 at most) are multiplied and
        // shifted by 16 to give alpha.
        const int32_t alpha = int32_t((int64_t(Clamp256(256.0f - (bar.minX - fx) * 256.0f)) *
                                       Clamp255((bar.maxX - fx) * 255.0f) * rw) >> 16);
        uint32_t colour = rimRow;
        if (fx - bar.minX < kRimWidth)
            colour = CFrisketWidget::MixPixel(colour, kRimColour, Clamp255((bar.minX - fx + e) * 255.0f));
        else if (bar.maxX - fx < kRimWidth)
            colour = CFrisketWidget::MixPixel(colour, kRimColour, Clamp255((e - (bar.maxX - fx)) * 255.0f));
        row[x] = WithAlpha(colour, alpha);
    }
}

// The rim distance of column x from a side whose line crosses the row at `at`: perpendicular,
// positive inward, less the rim, plus 1.25.
float RimDistance(const RimSide& side, float at, float x)
{
    const float inward = side.onLeft ? x - (at + side.width) : (at - side.width) - x;
    return inward * side.factor + kRimInset;
}

void DrawTurnedRow(const Bar& bar, uint32_t* row, int32_t y, int32_t w, uint32_t rowColour)
{
    const float fy = float(y);
    // For b under a quarter turn the left end of a row meets the top-left to bottom-left side,
    // else the top-right to bottom-right side. Each end takes the slope and rim width of the side
    // it meets.
    const bool below = bar.b < 0.25f;
    const float xTLTR = gSegmentXAtY(bar.tl, bar.tr, fy), xTRBR = gSegmentXAtY(bar.tr, bar.br, fy);
    const float xTLBL = gSegmentXAtY(bar.tl, bar.bl, fy), xBLBR = gSegmentXAtY(bar.bl, bar.br, fy);
    float left, sl, rl, right, sr, rr;
    const float leftShort = below ? xTLBL : xTRBR;
    if (Met(leftShort)) left = leftShort, sl = bar.sThick, rl = bar.bThick;
    else left = xBLBR, sl = bar.sLen, rl = bar.bLen;
    if (Met(xTLTR)) right = xTLTR, sr = bar.sLen, rr = bar.bLen;
    else right = below ? xTRBR : xTLBL, sr = bar.sThick, rr = bar.bThick;
    // A row that misses either end is left fully transparent.
    if (!Met(left) || !Met(right)) {
        ClearSpan(row, 0, w);
        return;
    }
    const int32_t x0 = std::clamp(Trunc(left), 0, w);
    const int32_t x1 = std::clamp(Trunc(right) + 1, 0, w);
    ClearSpan(row, 0, x0);
    ClearSpan(row, x1, w);
    // An edge of slope s spreads over s + 1 columns, so coverage rises by 255 / (s + 1) per
    // column. Worked example: s = 1 gives 127.5 per column.
    const float kL = 255.0f / (sl + 1.0f), kR = 255.0f / (sr + 1.0f);

    const gCFPoint& cornerA = below ? bar.tr : bar.tl;
    const gCFPoint& cornerB = below ? bar.bl : bar.br;
    // Near the top and bottom, and near the two side corners, a row can cross two rim sides. There
    // each column measures its distance to all four sides instead of using the two end ramps.
    const bool careful = fy < bar.minY + kCarefulRows || fy > bar.maxY - kCarefulRows ||
                         std::fabs(fy - cornerA.y) <= kRimWidth || std::fabs(fy - cornerB.y) <= kRimWidth;
    if (careful) {
        // Top, left, bottom and right of the ruler's own frame, in the order they are tested.
        const RimSide sides[4] = {{bar.tl, bar.tr, bar.bLen, bar.sinB, false},
                                  {bar.tl, bar.bl, bar.bThick, bar.cosB, below},
                                  {bar.bl, bar.br, bar.bLen, bar.sinB, true},
                                  {bar.tr, bar.br, bar.bThick, bar.cosB, !below}};
        float at[4];
        // The sides are always measured along their lines, even where the segment itself does not
        // reach the row.
        for (int32_t k = 0; k < 4; ++k) at[k] = gLineXAtY(sides[k].p0, sides[k].p1, fy);
        for (int32_t x = x0; x < x1; ++x) {
            const float fx = float(x);
            // The product of the two end ramps, divided by 255.
            const int32_t alpha = (Clamp255((right - fx) * kR) * Clamp255((fx - left) * kL)) / 255;
            float d[4];
            bool near[4];
            for (int32_t k = 0; k < 4; ++k) {
                d[k] = RimDistance(sides[k], at[k], fx);
                near[k] = d[k] < kRimWidth;
            }
            uint32_t colour = rowColour;
            const auto first = [&](int32_t k) {
                colour = CFrisketWidget::MixPixel(rowColour, kRimColour, 255 - Clamp255(d[k] * 255.0f));
            };
            const auto second = [&](int32_t k1, int32_t k2) {
                // A second near side adds rim in proportion to its own closeness and to how much
                // nearer it is than the first. Worked example: d2 = 0 and d1 = 0.5 give (255 ×
                // 255) >> 8 = 254.
                const int32_t weight = ((255 - Clamp255(d[k2] * 255.0f)) * Clamp255((d[k1] - d[k2] + 0.5f) * 255.0f)) >> 8;
                colour = CFrisketWidget::MixPixel(colour, kRimColour, weight);
            };
            // Only adjacent sides pair up (0–1, 0–3, 1–2, 2–3), one pair for each of the bar's
            // four corners.
            if (near[0]) {
                first(0);
                if (near[1]) second(0, 1);
                else if (near[3]) second(0, 3);
            } else if (near[1]) {
                first(1);
                if (near[2]) second(1, 2);
            } else if (near[2]) {
                first(2);
                if (near[3]) second(2, 3);
            } else if (near[3]) {
                first(3);
            }
            row[x] = WithAlpha(colour, alpha);
        }
        return;
    }
    // The left ramp runs from left through its rim width plus its edge spread, and the right ramp
    // mirrors it. Only the columns between m1 and m2 are filled solid.
    const int32_t m2 = std::clamp(Trunc(right - rr - sr), x0, x1);
    const int32_t m1 = std::clamp(Trunc(left + rl + sl) + 1, x0, m2);
    for (int32_t x = x0; x < m1; ++x) {
        const float fx = float(x);
        // The weight is 255 at left + rl and falls by kL for each column nearer the left end.
        const int32_t weight = std::clamp(255 - Round((left + rl - fx) * kL), 0, 255);
        row[x] = WithAlpha(CFrisketWidget::MixPixel(kRimColour, rowColour, weight), Clamp255((fx - left) * kL));
    }
    for (int32_t x = m1; x < m2; ++x) row[x] = rowColour;
    for (int32_t x = m2; x < x1; ++x) {
        const float fx = float(x);
        const int32_t weight = std::clamp(255 - Round((fx - (right - rr)) * kR), 0, 255);
        row[x] = WithAlpha(CFrisketWidget::MixPixel(kRimColour, rowColour, weight), Clamp255((right - fx) * kR));
    }
}

// A length of canvas pixels in a unit; false for a unit without a conversion.
bool ToUnit(int32_t unit, float resolution, float pixels, float* out)
{
    // Unit 1 divides by the resolution, and 2 and 3 apply the millimetres and centimetres in an
    // inch to that. Any other unit has no conversion.
    switch (unit) {
    case 0: *out = pixels; return true;
    case 1: *out = pixels / resolution; return true;
    case 2: *out = pixels / resolution * 25.4f; return true;
    case 3: *out = pixels / resolution * 2.54f; return true;
    default: return false;
    }
}

// Where a scale or an end mark lies: its corner, the direction along the bar and the normal into it.
struct Edge {
    gCFPoint p, d, n;
};

void DrawRulerScales(CFrisketWidget& ruler, CImNav* nav, gCFPoint tl, gCFPoint br, gCFPoint uLen, gCFPoint uThick, float a,
                                     float thick, float length, float scaleLength, float z, float zs)
{
    float resolution = 0.0f;
    // A failed query, or a resolution that is not positive, gives kDefaultResolution.
    if (ruler.QueryBackbone(kMsgResolution, &ruler, gMessageValue(&resolution)) != kResultSuccess || !(resolution > 0.0f))
        resolution = kDefaultResolution;
    CImageBase* zero = gRulerGlyphCache.Count() > 0 ? gRulerGlyphCache[0] : nullptr;
    // Numbers are set half a digit height beyond the tick's end. With no glyphs the offset is 0.
    const float halfDigit = zero ? float(zero->height) / 2.0f : 0.0f;
    CImage* mark = gGetImageResource(CFrisketWidget::kEndMarkResource, nullptr, nullptr);
    // Worked example: a 12-pixel bar gets long ticks of 6 and short ticks of 4.
    const float longTick = std::min(7.0f, thick / 2.0f), shortTick = std::min(4.0f, thick / 3.0f);

    // Side 0 runs along the ruler's own top edge from its left end, side 1 along its bottom edge
    // from its right end; both normals point into the bar.
    Edge edges[2];
    // The quarter that a falls in sets each scale's starting corner and which way its normal
    // points. At a ≥ 0.5 the corners were swapped in DrawRuler, so edges[0] starts from br.
    if (a < 0.25f) edges[0] = {tl, uLen * -1.0f, uThick * -1.0f}, edges[1] = {br, uLen, uThick};
    else if (a < 0.5f) edges[0] = {tl, uLen * -1.0f, uThick}, edges[1] = {br, uLen, uThick * -1.0f};
    else if (a < 0.75f) edges[0] = {br, uLen, uThick}, edges[1] = {tl, uLen * -1.0f, uThick * -1.0f};
    else edges[0] = {br, uLen, uThick * -1.0f}, edges[1] = {tl, uLen * -1.0f, uThick};

    const float maxX = float(nav->width - 1), maxY = float(nav->height - 1);
    const auto inside = [maxX, maxY](gCFPoint p) { return p.x >= 0.0f && p.y >= 0.0f && p.x <= maxX && p.y <= maxY; };
    for (int32_t i = 0; i < 2; ++i) {
        // The second scale needs a bar at least kSecondScaleThickness thick.
        if (i == 1 && thick < kSecondScaleThickness) break;
        const Edge& e = edges[i];
        const int32_t unit = std::clamp(i == 0 ? ruler.firstEdgeUnit : ruler.secondEdgeUnit, 0, kUnitWithoutScale);
        float d20 = 0.0f, units = 0.0f;
        // Worked example: at z = 1 in unit 0, numbers must be at least 20 apart, so step is 20. A
        // 460-pixel scale then gives n = 23, half = 10 view pixels and 46 ticks. Since 2 × half =
        // 20 is under 30, only 0, 40, 80 and so on are numbered.
        if (!ToUnit(unit, resolution, kMinNumberSpacing / z, &d20) || !ToUnit(unit, resolution, scaleLength / z, &units))
            continue;
        const float step = CFrisketWidget::RulerStep(d20);
        const float n = units / step;
        if (!(n > 0.0f)) continue;
        // half is the view-pixel distance between adjacent ticks, which is half a step.
        const float half = (scaleLength / z) / n / 2.0f * z;
        const int32_t count = 2 * Trunc(n);
        // The scale's zero lies kEndMargin canvas pixels in from the corner, converted to view
        // pixels by zs.
        const gCFPoint origin = e.p + e.d * (kEndMargin * zs);
        const bool thinned = 2.0f * half < kThinBelow;
        bool lastLong = false;
        gWalkRulerTicks(origin, e.d, half, count, maxX, maxY, [&](int32_t k) {
            const gCFPoint q1 = origin + e.d * (float(k) * half);
            // Odd ticks mark half steps and are short; even ticks mark whole steps and are long.
            const gCFPoint q2 = q1 + e.n * ((k % 2) ? shortTick : longTick);
            if (!inside(q1) || !inside(q2)) return;
            gDrawLineAA(q1.x, q1.y, q2.x, q2.y, kTickColour, nav);
            // Numbers go only on whole steps, and only on bars thicker than kNumbersThickness.
            if (k % 2 || thick <= kNumbersThickness) return;
            const int32_t value = k / 2;
            if (thinned && value % 2) {
                lastLong = false;
                return;
            }
            char digits[32];
            // Worked example: value 3 with step 0.25 prints "0.75".
            std::snprintf(digits, sizeof digits, "%g", double(float(value) * step));
            const gCString text = gCString::FromUtf8(digits);
            const int32_t chars = text.Length();
            // Worked examples: "1000" and "12.25" are long, "12.5" is not. When two long numbers
            // come in a row, the second is left out.
            const bool isLong = chars > 4 || (chars == 4 && text.View().find(u'.') == std::u16string_view::npos);
            if (isLong && lastLong) {
                lastLong = false;
                return;
            }
            const gCFPoint at = q2 + e.n * halfDigit;
            // A number the cache cannot set is left out.
            lastLong = CFrisketWidget::DrawRulerText(&text, &at, &e.d, nav) == kResultSuccess && isLong;
        });
        // Labels follow kGlyphFirstLabel in the cache, one per unit. An index past the cache's end
        // draws none.
        const int32_t labelIndex = CFrisketWidget::kGlyphFirstLabel + unit;
        if (thick > kLabelThickness && length > kLabelLength && labelIndex < gRulerGlyphCache.Count()) {
            CImageBase* label = gRulerGlyphCache[labelIndex];
            if (label && label->allocated) {
                // The label starts kLabelInset along the edge and lies past the long ticks and the
                // numbers. Half its width is added because the image is drawn about its centre.
                const gCFPoint at = e.p + e.d * kLabelInset + e.n * (kLabelLift * halfDigit + longTick) +
                                    e.d * (float(label->width) / 2.0f);
                (void)CFrisketWidget::DrawRotatedImage(nav, label, &at, &e.d);
            }
        }
    }
    if (!mark || !mark->allocated) return;
    for (const Edge& e : edges) {
        // Each end mark sits half its height in from its corner, midway across the bar, and is
        // turned along the normal.
        const gCFPoint at = e.p + e.d * (float(mark->height) / 2.0f) + e.n * (thick / 2.0f);
        (void)CFrisketWidget::DrawRotatedImage(nav, mark, &at, &e.n);
    }
}

} // namespace

float CFrisketWidget::RulerStep(float minimum)
{
    for (float s : kSteps)
        if (s >= minimum) return s;
    // A minimum above 1000, or NaN, gets the largest step.
    return kSteps[std::size(kSteps) - 1];
}

int32_t CFrisketWidget::DrawRuler()
{
    CanvasView view;
    // With no picture or no canvas view, nothing is drawn, and that still counts as success.
    if (!image || !image->allocated || !CanvasNow(&view)) return kResultSuccess;
    // The cache is built when it lacks the first label. A build failure is passed on.
    if (gRulerGlyphCache.Count() < kGlyphFirstLabel + 1)
        if (int32_t rc = BuildGlyphCache()) return rc;

    // zs turns the ruler's canvas pixels into view pixels.
    const float z = view.zoom, zs = z * scale;
    const float thick = std::max(kMinThickness, kThickness * zs);
    const float length = std::max(kMinLength, rulerLength * zs);
    // The scale leaves kEndMargin at each end. Worked example: a length of 500 at zs = 1 gives
    // 460.
    const float scaleLength = std::max(kMinLength, (rulerLength - 2.0f * kEndMargin) * zs);

    // a is the total turn of ruler plus view in whole turns, in [0, 1). Values within 1e-5 of a
    // whole turn snap to 0, so a nearly level bar takes the aligned path.
    float a = std::fmod(rotation + view.rotation, 1.0f);
    if (a < 0.0f) a += 1.0f;
    if (a >= 0.99999f || a < 0.00001f) a = 0.0f;
    // b is the turn within half a turn. Only b = 0 or exactly 0.25 uses DrawAlignedRow.
    float b = std::fmod(a, 0.5f);
    if (b >= 0.49999f || b < 0.00001f) b = 0.0f;

    Bar bar;
    bar.b = b;
    bar.tint = colour;
    {
        const float w = length / z, h = thick / z;
        // view.width and view.height are the canvas's size, so position is an offset from the
        // canvas centre, as PlaceNewStencil makes it.
        const gCFPoint centre{float(view.width) / 2.0f + position.x, float(view.height) / 2.0f + position.y};
        const gCFPoint frameTopLeft{float(frameRect.left), float(frameRect.top)};
        const float theta = rotation * kTwoPi;
        const gCFPoint local[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
        gCFPoint at[4];
        for (int32_t k = 0; k < 4; ++k) {
            // Each corner is turned by the ruler's own rotation in canvas pixels, mapped into root
            // pixels by the manager, and made relative to the widget frame.
            at[k] = manager->CanvasToView(RotatePoint(local[k], theta) + centre) - frameTopLeft;
            bar.minX = std::min(bar.minX, at[k].x);
            bar.maxX = std::max(bar.maxX, at[k].x);
            bar.minY = std::min(bar.minY, at[k].y);
            bar.maxY = std::max(bar.maxY, at[k].y);
        }
        // Past half a turn, opposite corners are exchanged. The row drawing then only has to
        // handle b below half a turn.
        const bool swap = a >= 0.5f;
        bar.tl = at[swap ? 3 : 0];
        bar.tr = at[swap ? 2 : 1];
        bar.bl = at[swap ? 1 : 2];
        bar.br = at[swap ? 0 : 3];
    }
    // uLen and uThick are unit vectors in view pixels along the length and across the thickness.
    // uThick's sign follows b.
    const gCFPoint uLen = (bar.tl - bar.tr) / length;
    const gCFPoint uThick = b < 0.25f ? (bar.tl - bar.bl) / thick : (bar.bl - bar.tl) / thick;
    bar.sLen = Slope(bar.tl - bar.tr);
    bar.sThick = Slope(uThick);
    bar.bLen = RimWidth(uLen);
    bar.bThick = RimWidth(uThick);
    bar.sinB = std::fabs(std::sin(b * kTwoPi));
    bar.cosB = std::fabs(std::cos(b * kTwoPi));

    {
        CImNav nav(image, nullptr);
        // A null first row is reported as out of memory.
        if (!nav.Row(0)) return kResultNoMemory;
        const bool aligned = b == 0.0f || b == 0.25f;
        const int32_t yFirst = Trunc(bar.minY), yLast = Trunc(bar.maxY);
        for (int32_t y = 0; y < nav.height; ++y) {
            uint32_t* row = nav.Row(y);
            // Rows above and below the bar are cleared to transparent.
            if (y < yFirst || y > yLast) {
                ClearSpan(row, 0, nav.width);
                continue;
            }
            // Light at the top, dark at the bottom: a quarter of grey over the tint.
            const uint32_t g = uint32_t(255 - (y * 255) / nav.height) & 0xFFu;
            const uint32_t rowColour = MixPixel(colour, 0x40000000u | g * 0x010101u, 64);
            if (aligned) DrawAlignedRow(bar, row, y, nav.width, rowColour);
            else DrawTurnedRow(bar, row, y, nav.width, rowColour);
        }
        // The scales are drawn after every row, so they lie over the bar.
        DrawRulerScales(*this, &nav, bar.tl, bar.br, uLen, uThick, a, thick, length, scaleLength, z, zs);
    }
    redrawPending = suspended;
    (void)RefreshEffects(0);
    return kResultSuccess;
}

