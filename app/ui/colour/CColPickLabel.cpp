// The curved label of the colour picker's tracing-colour state: two lines of text drawn flat, then
// bent along a quarter ring around a point just outside the label's bottom-right corner, so that the
// text follows the arc it stands in for.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/ui/colour/CColPick.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {

// The renderer draws both lines at this pixel size; the flat image is as wide as the wider line
// and two rounded line heights tall.
constexpr float kPi = 3.1415927f;
// The ring's centre lies this far right of and below the mask's bottom-right pixel.
constexpr int32_t kCentreOffset = 10;
constexpr int32_t kLabelPixelSize = 20;
constexpr int32_t kLabelOpacity = 200;
constexpr float kShadowRadius = 3.0f;
constexpr int32_t kShadowOpacity = 140;

// One pixel unpacked into 0–255 channels, held as int32_t so that the differences in Lerp can go
// negative; a default CTexel is transparent black.
struct CTexel {
    int32_t a = 0, r = 0, g = 0, b = 0;
};

// Unpacks an ARGB word, with alpha in the top byte and blue in the bottom. A point off the image
// answers transparent black, so the sampler's right and lower neighbours need no bounds checks of
// their own.
CTexel Texel(const CImNav& flat, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= flat.width || y >= flat.height) return {};
    const uint32_t p = flat.Row(y)[x];
    return {int32_t(p >> 24), int32_t((p >> 16) & 0xFF), int32_t((p >> 8) & 0xFF), int32_t(p & 0xFF)};
}

// Copies the colour but keeps the receiving texel's alpha, so a clear texel still blends in as
// alpha 0.
void TakeColour(CTexel& to, const CTexel& from)
{
    to.r = from.r;
    to.g = from.g;
    to.b = from.b;
}

// Fixed-point interpolation with f as an 8-bit fraction, where 0 gives a: for a = 0, b = 255 and f
// = 128 it gives 0 + (255 * 128 >> 8) = 127.
int32_t Lerp(int32_t a, int32_t b, int32_t f) { return a + (((b - a) * f) >> 8); }

CTexel Lerp(const CTexel& a, const CTexel& b, int32_t f)
{
    return {Lerp(a.a, b.a, f), Lerp(a.r, b.r, f), Lerp(a.g, b.g, f), Lerp(a.b, b.b, f)};
}

// Bilinear sample at texel (x, y) with 8-bit fractions; transparent texels take their neighbours'
// colours first so that nothing dark bleeds in from outside the flat image.
CTexel Sample(const CImNav& flat, int32_t x, int32_t y, int32_t fx, int32_t fy)
{
    CTexel t00 = Texel(flat, x, y), t10 = Texel(flat, x + 1, y);
    CTexel t01 = Texel(flat, x, y + 1), t11 = Texel(flat, x + 1, y + 1);
    // Counts the fully transparent corners. With all four clear there is no colour to borrow, and
    // the sample is transparent black.
    const int32_t clear = (t00.a == 0) + (t10.a == 0) + (t01.a == 0) + (t11.a == 0);
    if (clear == 4) return {};
    if (clear) {
        auto borrowInRow = [](CTexel& left, CTexel& right) {
            if (left.a == 0 && right.a != 0) TakeColour(left, right);
            if (right.a == 0 && left.a != 0) TakeColour(right, left);
        };
        // A clear texel first borrows from its neighbour in the same row. A row whose two texels
        // are both clear then takes the colours of the other row, column by column.
        borrowInRow(t00, t10);
        borrowInRow(t01, t11);
        if (t00.a == 0 && t10.a == 0) TakeColour(t00, t01), TakeColour(t10, t11);
        if (t01.a == 0 && t11.a == 0) TakeColour(t01, t00), TakeColour(t11, t10);
    }
    // Blends along x within each row, then blends the two rows along y, using the same 8-bit
    // fractions.
    return Lerp(Lerp(t00, t10, fx), Lerp(t01, t11, fx), fy);
}

} // namespace

// Fills the 8-bit mask by inverse mapping. Each mask pixel is turned into a radius and an angle
// about the ring's centre. Inside the ring and the text's angular span, it takes its darkness from
// the flat image at the matching point. Answers kResultNoMemory when either image cannot be read,
// kResultBadParameter for a degenerate ring, else kResultSuccess.
int32_t CColPick::BendLabel(CImageBase* flatImage, CImageBase* maskImage, int32_t outerRadius)
{
    CImNav flat(flatImage, nullptr);
    CImNav8 mask(maskImage, nullptr);
    if (!flat.Row(0) || !mask.pixels) return kResultNoMemory;
    const int32_t wt = flat.width;
    const int32_t ht = flat.height;
    const int32_t wm = mask.width;
    const int32_t hm = mask.height;
    const int32_t outer = outerRadius;
    // The ring is two thirds as deep as the text is tall: with ht = 48 and outer = 100, inner is
    // 100 - 32 = 68. Text of height 1 or less gives inner == outer, which the next check turns
    // away.
    const int32_t inner = outer - (2 * ht) / 3;
    if (outer <= inner || outer <= 0) return kResultBadParameter;
    const int64_t outer2 = int64_t(outer) * outer;
    const int64_t inner2 = int64_t(inner) * inner;
    // Half the angle the text spans, which works out to 3 * wt / (8 * outer) radians: wt = 120 and
    // outer = 100 give 0.45, about 26 degrees on each side of the diagonal.
    const float half = float(wt) / (2.0f * kPi * float(outer)) * 3.0f / 4.0f * kPi;
    const float ringWidth = float(outer - inner);

    for (int32_t i = 0; i < hm; ++i) {
        uint8_t* row = mask.Row(i);
        // dy counts upward from the ring's centre, so the bottom row has dy = kCentreOffset. dx
        // likewise grows leftward, so both stay positive over the whole mask.
        const int32_t dy = (hm - 1 - i) + kCentreOffset;
        for (int32_t j = 0; j < wm; ++j) {
            // Cleared first so that every pixel the tests below skip ends up 0.
            row[j] = 0;
            const int32_t dx = (wm - 1 - j) + kCentreOffset;
            const int64_t q = int64_t(dx) * dx + int64_t(dy) * dy;
            if (q > outer2 || q < inner2) continue;
            const float s = std::sqrt(float(q)) - float(inner);
            // Maps radius to a flat row: the inner edge gives v = ht, the text's bottom, and the
            // outer edge gives v = 0, its top.
            const float v = float(ht) - s / ringWidth * float(ht);
            // With dx and dy both positive, atan2 lies between 0 and pi/2, so t lies between -pi/4
            // and pi/4. It is 0 on the diagonal where dx == dy, which u maps to the text's middle
            // column wt / 2.
            const float t = std::atan2(float(dy), float(dx)) - kPi / 2.0f + kPi / 4.0f;
            if (!(t > -half && t < half)) continue;
            const float u = (t / (2.0f * half) + 0.5f) * float(wt);
            // Uses 16.16 fixed point: u = 10.75 gives 704512, so the texel is x = 10 and the 8-bit
            // fraction is (704512 >> 8) & 0xFF = 192, that is 0.75.
            const int32_t fixedX = int32_t(std::lrintf(u * 65536.0f));
            const int32_t fixedY = int32_t(std::lrintf(v * 65536.0f));
            const int32_t x = fixedX >> 16;
            const int32_t y = fixedY >> 16;
            // -1 is let through because Sample also reads x + 1 and y + 1, so the first column and
            // row still blend in at the edge.
            if (x < -1 || y < -1 || x >= wt || y >= ht) continue;
            const CTexel c = Sample(flat, x, y, (fixedX >> 8) & 0xFF, (fixedY >> 8) & 0xFF);
            // The mask holds darkness: a white texel gives 0, black gives 255, and grey gives a
            // value by the mean of its channels.
            row[j] = uint8_t(255 - (c.r + c.g + c.b) / 3);
        }
    }
    return kResultSuccess;
}

// Makes a mask widget the size of tracingLabel and adds it as a child with a shadow under it. When
// there is text, it draws both lines into a white flat image and bends them into the mask. Without
// the app or tracingLabel nothing happens.
void CColPick::BuildTracingLabel()
{
    CAppBase* app = CAppBase::Get();
    if (!app || !tracingLabel) return;
    const gCString line0 = app->GetString(int32_t(uint32_t(kTextTracingColoursLabel)), 0);
    const gCString line1 = app->GetString(int32_t(uint32_t(kTextTracingColoursLabel)), 1);

    CTextRenderer renderer;
    renderer.SetFaceName(gCString(u"VO2_Vazid"));
    renderer.pixelSize = kLabelPixelSize;
    renderer.size = 0.0f;
    const int32_t width0 = renderer.GetTextWidth(line0);
    const int32_t width1 = renderer.GetTextWidth(line1);
    const int32_t wt = std::max(width0, width1);
    const int32_t ht = int32_t(std::lrintf(2.0f * renderer.lineHeight));

    auto* label = new CMaskWidget();
    if (label->SetSize(tracingLabel->GetWidth(), tracingLabel->GetHeight(), 1) != kResultSuccess) {
        delete label;
        return;
    }
    label->SetOpacity(kLabelOpacity, 0);
    label->SetShown(1, 1);
    label->SetActive(0);
    label->SetColour(0xFF000000u, 1);

    auto* shadow = new CWidgetEffectShadow();
    (void)shadow->SetRadius(kShadowRadius, 1);
    (void)shadow->SetOffset(gCPoint{1, 0}, 1);
    (void)shadow->SetOpacity(kShadowOpacity, 0);
    // Only a failed attach deletes the shadow here; once attached, it is left to the label.
    if (label->AttachEffectUnder(shadow, 0, 1) != kResultSuccess) delete shadow;

    if (tracingLabel->InsertChild(label, 0) != kResultSuccess) {
        delete label;
        return;
    }
    // An empty text still leaves the label in place, with nothing bent into it.
    if (wt <= 0 || ht <= 0) return;
    auto flat = std::make_unique<CImage>(wt, ht);
    {
        CImNav nav(flat.get(), nullptr);
        if (!nav.Row(0)) return;
        nav.Fill(0xFFFFFFFFu);
    }
    const bool drawn =
        renderer.DrawText(line0, flat.get(), gCFPoint{float((wt - width0) / 2), 0.0f}, 0) == kResultSuccess &&
        renderer.DrawText(line1, flat.get(), gCFPoint{float((wt - width1) / 2), float(ht / 2)}, 0) ==
            kResultSuccess;
    if (drawn) {
        const int32_t w = tracingLabel->GetWidth();
        // The outer radius follows the label's width: all of it in the Japanese interface, five
        // sixths elsewhere, e.g. 100 for a width of 120. Effects are refreshed even when drawing
        // failed.
        const int32_t outer = gInterfaceLanguageTextId() == kTextLanguageJapanese ? w : w * 5 / 6;
        (void)BendLabel(flat.get(), label->GetImage(), outer);
    }
    (void)label->RefreshEffects(0);
}
