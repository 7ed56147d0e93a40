/*
 * Draws a shadow in the widget colour's RGB. Each pixel's alpha is the horizontal factor × the
 * vertical factor × the draw alpha. The factors come from two profiles, one entry per column and
 * one per row, which FillProfile fills with a Gaussian fall-off on the sides chosen by the sides
 * bits and the radius. Setters and Prepare only mark the profiles stale. Draw rebuilds them when
 * they are stale or no longer fit the widget's size. ReadChunk applies the radius and side
 * switches through the same setters.
 */
#include "framework/widgets/core/CShadWidget.h"

#include <cmath>

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gPixelProc.h"

namespace {

// Gauss(0) is 1; at 3.5 the factor is about exp(−6.125) ≈ 0.0022.
float Gauss(float x) { return std::exp(-(x * x) / 2.0f); }

// Nearest integer, halves to even; the radius comes from resource data, so huge values saturate
// and NaN gives 0.
int32_t NearestLength(float v)
{
    const float r = std::nearbyint(v);
    if (!(r > 0.0f)) return 0;
    if (r >= 2147483648.0f) return INT32_MAX;
    return int32_t(r);
}

// One profile of n factors falling off towards the near side (left or top), the far side (right or
// bottom), or both.
void FillProfile(float* p, int32_t n, bool nearSide, bool farSide, float radius)
{
    // Every entry starts at 1, so pixels outside any fall-off get the full factor.
    for (int32_t i = 0; i < n; ++i) p[i] = 1.0f;
    if (!nearSide && !farSide) return;
    if (radius < 0.0f) {
        // One pixel leaves no room for a fall-off (and no step): it keeps the full factor.
        if (n < 2) return;
        // A negative radius spreads the fall-off over the whole profile. With n = 8 the step is
        // 0.5, and on both sides the argument runs from −3.5 at i = 0 to 3.5 at i = 7.
        const float step = 3.5f / float(n - 1);
        for (int32_t i = 0; i < n; ++i) {
            if (nearSide && farSide) p[i] = Gauss(float(i) * 2.0f * step - 3.5f);
            else if (farSide) p[i] = Gauss(float(i) * step);
            else p[n - 1 - i] = Gauss(float(i) * step);
        }
        return;
    }
    // The fall-off is 3.5 radii long. Spans below 0.5 are raised to 0.5 for the step, so it stays
    // finite. Example: radius 2 gives span 7, length 7 and step 0.5, so the factors run from
    // Gauss(0) = 1 down to Gauss(3) ≈ 0.011.
    const float span = radius * 3.5f;
    const int32_t length = NearestLength(span);
    const float step = 3.5f / (span > 0.5f ? span : 0.5f);
    if (nearSide && farSide) {
        // half is n/2 rounded up. For n = 5 and length ≥ 3, m = 3, and both loops write the middle
        // entry p[2] with the same value.
        const int32_t half = n / 2 + n % 2;
        const int32_t m = half < length ? half : length;
        for (int32_t i = 0; i < m; ++i) {
            const float v = Gauss(float(i) * step);
            // Factor 1 sits at the inner end of each fall-off, and the smallest factor sits at the
            // profile's edge.
            p[m - 1 - i] = v;
            p[n - m + i] = v;
        }
        return;
    }
    // On a single side the fall-off cannot be longer than the profile. Entries beyond it keep 1.
    const int32_t m = n < length ? n : length;
    for (int32_t i = 0; i < m; ++i) {
        const float v = Gauss(float(i) * step);
        if (farSide) p[n - m + i] = v;
        else p[m - 1 - i] = v;
    }
}

// The side switches of the data block and the text reported when one cannot be read.
struct SideChunk {
    uint32_t code;
    uint32_t side;
    const char* failure;
};
constexpr SideChunk kSideChunks[] = {
    {gFourCC("swst"), kShadowTop, "ShadWidget swst."},
    {gFourCC("swsb"), kShadowBottom, "ShadWidget swsb."},
    {gFourCC("swsl"), kShadowLeft, "ShadWidget swsl."},
    {gFourCC("swsr"), kShadowRight, "ShadWidget swsr."},
};

} // namespace

CShadWidget::CShadWidget()
{
    SetTypeCode(kShadWidgetTypeCode);
    // The default shadow is black. Its alpha byte is not used when drawing.
    colour = 0xFF000000u;
}
CShadWidget::~CShadWidget() = default;

CShadWidget* CShadWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CShadWidget>(name, file, index);
}

int32_t CShadWidget::Prepare()
{
    // Building the profiles is left to the next Draw.
    profilesStale = 1;
    return kResultSuccess;
}

void CShadWidget::SetSides(uint32_t value, int32_t flush)
{
    sides = value;
    profilesStale = 1;
    Redraw(flush);
}

// SetSides redraws even when the bits were already set.
void CShadWidget::AddSides(uint32_t bits, int32_t flush) { SetSides(sides | bits, flush); }
void CShadWidget::RemoveSides(uint32_t bits, int32_t flush) { SetSides(sides & ~bits, flush); }

void CShadWidget::SetRadius(float value, int32_t flush)
{
    radius = value;
    profilesStale = 1;
    Redraw(flush);
}

int32_t CShadWidget::BuildProfiles()
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // For a zero size nothing is built and the profiles stay stale.
    if (w <= 0 || h <= 0) return kResultSuccess;
    // If either SetSize fails, kResultNoMemory is returned and the profiles stay stale.
    if (!horizontalProfile.SetSize(w, false) || !verticalProfile.SetSize(h, false)) return kResultNoMemory;
    FillProfile(horizontalProfile.data, w, sides & kShadowLeft, sides & kShadowRight, radius);
    FillProfile(verticalProfile.data, h, sides & kShadowTop, sides & kShadowBottom, radius);
    profilesStale = 0;
    return kResultSuccess;
}

int32_t CShadWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha)
{
    if (alpha == 0) return kResultSuccess;
    // A size set without a layout has not marked the profiles stale; they must still fit the frame.
    if (profilesStale || horizontalProfile.count != GetWidth() || verticalProfile.count != GetHeight()) {
        if (int32_t rc = BuildProfiles()) return rc;
    }
    CImNav nav(image, local);
    if (!nav.Row(0)) return kResultNoMemory;
    // The navigated pixels in local coordinates; those outside the frame have no profile entry.
    const int32_t left = nav.clip.left - image->origin.x;
    const int32_t top = nav.clip.top - image->origin.y;
    // Example: left = −3 gives x0 = 3, so column 3 of the row reads profile entry 0. x1 stops at
    // the frame's right edge or at the navigated width, whichever comes first.
    int32_t x0 = left < 0 ? -left : 0;
    int32_t x1 = horizontalProfile.count - left;
    if (x1 > nav.width) x1 = nav.width;
    const uint32_t rgb = colour & 0x00FFFFFFu;
    const bool mix = gPixelProc == gMixPixel;
    for (int32_t y = 0; y < nav.height; ++y) {
        const int32_t ly = top + y;
        if (ly < 0 || ly >= verticalProfile.count) continue;
        // The row's factor and the draw alpha are multiplied once per row.
        const float rowFactor = verticalProfile.data[ly] * float(alpha);
        uint32_t* row = nav.Row(y);
        for (int32_t x = x0; x < x1; ++x) {
            // For example, 0.5 × 1.0 × 255 = 127.5 rounds to 128.
            const uint32_t a = uint32_t(std::nearbyint(horizontalProfile.data[left + x] * rowFactor));
            // The colour's own alpha and the opaque flag are not used here. Only the profiles and
            // the draw alpha set the pixel's alpha.
            const uint32_t value = rgb | a << 24;
            if (mix) row[x] = gMixRule(row[x], a, value);
            else gPixelProc(row + x, value);
        }
    }
    return kResultSuccess;
}

int32_t CShadWidget::ReadFromStream(gCStream* file) { return ReadBlockAs<CShadWidget>(file); }

int32_t CShadWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder)
{
    if (code == gFourCC("swrd")) {
        float value = 0.0f;
        if (int32_t rc = ReadChunkValue(block, &value, "ShadWidget swrd.")) return rc;
        // The radius goes through SetRadius, which marks the profiles stale and redraws with
        // flush.
        SetRadius(value, 1);
        return kResultSuccess;
    }
    for (const SideChunk& chunk : kSideChunks) {
        if (code != chunk.code) continue;
        int32_t v = 0;
        if (int32_t rc = ReadChunkValue(block, &v, chunk.failure)) return rc;
        // Only the value 1 turns a side on; any other value turns it off. The redraw is not
        // flushed.
        if (v == 1) AddSides(chunk.side, 0);
        else RemoveSides(chunk.side, 0);
        return kResultSuccess;
    }
    return CCoWidget::ReadChunk(code, block, holder);
}
