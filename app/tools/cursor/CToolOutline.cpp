/*
 * Computes and renders the outline drawn around the pen. The shape points come from centre, radii,
 * angle and tilt through the shared sine/cosine table. Invalidation reports rectangles covering
 * the band, widened to kOutlineCover (or kOutlineRingCover for the ring), to a COutlineSink. The
 * painters walk a bounding box clipped to dirty, ask a band test for the signed distance e from
 * the shape line and the radial length d, build a tube normal from e, and blend a shaded tint by
 * coverage. The ellipse and the spray use the same band test for both invalidation and painting,
 * only with different half-widths.
 */
#include "app/tools/cursor/CToolOutline.h"

#include <cmath>
#include <vector>

#include "framework/core/gSinCosTable.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImageBase.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
// View coordinates far outside any window are kept well inside int32 so sums cannot overflow.
constexpr float kCoordLimit = 1073741824.0f;

float Saturate(float v)
{
    // NaN fails v == v and becomes 0. Everything else is clamped to plus or minus 2^30 so the
    // int32 conversions below stay defined; for example, 3e9 becomes 1073741824.
    if (!(v == v)) return 0.0f;
    return v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v);
}
int32_t Trunc(float v) { return int32_t(std::trunc(Saturate(v))); }
// std::nearbyint follows the current rounding mode; in the default mode halves go to even, so
// Round(2.5) is 2.
int32_t Round(float v) { return int32_t(std::nearbyint(Saturate(v))); }
int32_t Floor(float v) { return int32_t(std::floor(Saturate(v))); }

// Right and bottom are exclusive, so a zero-width or inverted rectangle counts as empty.
bool IsEmpty(const gCRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The smallest rectangle holding every pixel whose position lies in [minX, maxX] x [minY, maxY].
gCRect CoverRect(float minX, float minY, float maxX, float maxY)
{
    // Worked example: minX 2.3 and maxX 5.0 give left 2 and an exclusive right of 6, so pixel 5 is
    // included.
    return {Floor(minX), Floor(minY), Floor(maxX) + 1, Floor(maxY) + 1};
}

// The smallest and largest coordinates of four shape points.
gCFRect BoundsOf(const gCFPoint p[4])
{
    gCFRect r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < 4; ++i) {
        r.left = std::fmin(r.left, p[i].x);
        r.right = std::fmax(r.right, p[i].x);
        r.top = std::fmin(r.top, p[i].y);
        r.bottom = std::fmax(r.bottom, p[i].y);
    }
    return r;
}

// Box of a circle of radius rad around c, as the painters bound it.
gCRect CircleBox(gCFPoint c, float rad)
{
    // Left and top truncate toward zero; right and bottom round after adding 0.5. Example: centre
    // x 10 and rad 4.2 give left Trunc(5.8) = 5 and right Round(14.7) = 15.
    return {Trunc(c.x - rad), Trunc(c.y - rad), Round(c.x + rad + 0.5f), Round(c.y + rad + 0.5f)};
}

// Each channel moved by weight/256 of the way from p towards q (alpha kept from p).
CPixel Lerp(CPixel p, CPixel q, int32_t weight)
{
    CPixel out = p & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t pc = int32_t((p >> shift) & 0xFF);
        const int32_t qc = int32_t((q >> shift) & 0xFF);
        // Worked example: with p = 0, q = 255 and weight 128, the result is 0 + ((256 * 128) >> 8)
        // = 128.
        const int32_t v = pc + (((qc + 1 - pc) * weight) >> 8);
        out |= CPixel(v & 0xFF) << shift;
    }
    return out;
}

// Tints, lights and blends one pixel at signed band distance e with normal n.
void PaintPixel(CPixel* pixel, float e, const float n[3], COutlineShader& shader)
{
    // Coverage is the distance inside the band's edge, scaled to 255. Pixels with |e| up to 1.75
    // get full coverage. At |e| = 2.0 the value is 0.75 * 255, which rounds to 191. At 2.75 and
    // beyond the pixel is left untouched.
    const float coverage = std::nearbyint((kOutlineBandHalfWidth - std::fabs(e)) * 255.0f);
    const int32_t m = coverage >= 255.0f ? 255 : (coverage > 0.0f ? int32_t(coverage) : 0);
    if (m == 0) return;
    // The lit colour starts halfway between the existing pixel and a fixed colour; the shader then
    // relights it from the normal at specular level 255.
    CPixel lit = Lerp(*pixel, gMakePixel(0, 240, 240, 255), 128);
    shader.ShadePixel(n, &lit, 255);
    *pixel = m == 255 ? ((*pixel & 0xFF000000u) | (lit & 0x00FFFFFFu)) : Lerp(*pixel, lit, m);
}

// The glass-tube angle across the band: -pi/2 at the inner edge to pi/2 at the outer one.
void BandSinCos(float e, float* s, float* c)
{
    // Maps e linearly onto the tube angle. At e = 0 the sine is 0 and the cosine is 1, so the
    // normal points straight along -z. At e = +/-2.75 the cosine is 0 and the normal lies flat,
    // pointing radially.
    CToolOutline::TableSinCos(kHalfPi / kOutlineBandHalfWidth * e, s, c);
}

// Walks the pixels of box within dirty; pixel(x, y, row pointer) is called for each.
template <class PixelFn>
void ForEachPixel(CImageBase* target, const gCRect& box, const gCRect& dirty, PixelFn&& pixel)
{
    const gCRect area = box & dirty;
    // Nothing is walked for a null target or an empty clipped area; the next check also stops when
    // the navigator yields no rows or no size.
    if (!target || IsEmpty(area)) return;
    CImNav nav(target, &area);
    if (!nav.Row(0) || nav.width <= 0 || nav.height <= 0) return;
    const int32_t left = nav.clip.left - target->origin.x;
    const int32_t top = nav.clip.top - target->origin.y;
    for (int32_t j = 0; j < nav.height; ++j) {
        CPixel* row = nav.Row(j);
        for (int32_t i = 0; i < nav.width; ++i) pixel(left + i, top + j, row + i);
    }
}

// Paints a band around a centre whose test gives the signed distance e and radial length d.
template <class BandFn>
void PaintRadial(CImageBase* target, const gCRect& box, const gCRect& dirty, gCFPoint c, BandFn&& band,
                 COutlineShader& shader)
{
    ForEachPixel(target, box, dirty, [&](int32_t x, int32_t y, CPixel* p) {
        const float dx = float(x) - c.x;
        const float dy = float(y) - c.y;
        float e = 0.0f, d = 0.0f;
        // Pixels outside the band are skipped. So is any pixel with d not above zero (including
        // NaN), because the normal divides by d.
        if (!band(dx, dy, &e, &d) || !(d > 0.0f)) return;
        float s = 0.0f, co = 0.0f;
        BandSinCos(e, &s, &co);
        // The normal is the radial unit vector (dx/d, dy/d) scaled by the tube sine, with z =
        // -cos. It tilts inward on the inner half of the band and outward on the outer half.
        const float n[3] = {s * dx / d, s * dy / d, -co};
        PaintPixel(p, e, n, shader);
    });
}

// Scans box row by row, testing every fourth column, and hands the inside runs (widened by four
// pixels) to the sink, merged over rows while they keep the same columns.
template <class InsideFn>
void InvalidateScanned(const gCRect& fullBox, const gCRect& clip, InsideFn&& inside, COutlineSink& sink)
{
    // Only every fourth column is sampled. Each run is widened by the same step on both sides, so
    // columns between samples stay covered.
    constexpr int32_t kStep = 4;
    // A sample just outside the clip still widens into it.
    const gCRect box = fullBox & gCRect{clip.left - kStep, clip.top, clip.right + kStep, clip.bottom};
    if (IsEmpty(box)) return;
    std::vector<gCRect> open, next;
    auto addRun = [&](int32_t y, int32_t first, int32_t last) {
        // Samples at 8 and 16 give the run [4, 21), one row tall.
        const gCRect run{first - kStep, y, last + kStep + 1, y + 1};
        for (gCRect& r : open)
            if (r.bottom == y && r.left == run.left && r.right == run.right) {
                next.push_back({r.left, r.top, r.right, y + 1});
                r.bottom = -1; // taken over
                return;
            }
        next.push_back(run);
    };
    for (int32_t y = box.top; y < box.bottom; ++y) {
        int32_t first = 0, last = 0;
        bool inRun = false;
        for (int32_t x = box.left; x < box.right; x += kStep) {
            if (inside(x, y)) {
                if (!inRun) first = x;
                last = x;
                inRun = true;
            } else if (inRun) {
                addRun(y, first, last);
                inRun = false;
            }
        }
        if (inRun) addRun(y, first, last);
        // Open rectangles that were not continued on this row are finished and sent to the sink;
        // next then becomes the new open list.
        for (const gCRect& r : open)
            if (r.bottom != -1) sink.AddRect(r);
        open.swap(next);
        next.clear();
    }
    // Rectangles still open after the last row are flushed here.
    for (const gCRect& r : open) sink.AddRect(r);
}

} // namespace

void CToolOutline::TableSinCos(float a, float* sine, float* cosine)
{
    // The table is filled at start-up; code that runs without the application fills it here.
    if (gSinCosTable[0].cosine != 1.0f) gInitSinCosTable();
    // Only one full turn is added, so an input below -2 pi stays negative.
    if (a < 0.0f) a += kTwoPi;
    const gSinCosEntry sc = gSinCosLookup(a);
    *sine = sc.sine;
    *cosine = sc.cosine;
}

void CToolOutline::BladePoints(float k, gCFPoint out[2]) const
{
    float s = 0.0f, c = 0.0f;
    TableSinCos(angle, &s, &c);
    // M(0, y) = (-y cos, y sin)
    const float y = k * radius;
    // The two points lie k * radius either side of the centre along (cos, -sin). Example: k = 1,
    // radius 10, angle 0 gives the centre plus and minus (10, 0).
    out[0] = {centre.x + y * c, centre.y - y * s};
    out[1] = {centre.x - y * c, centre.y + y * s};
}

void CToolOutline::RollerRectPoints(gCFPoint out[4]) const
{
    float s = 0.0f, c = 0.0f;
    TableSinCos(angle, &s, &c);
    const float xs[4] = {radius2, radius2, -radius2, -radius2};
    const float ys[4] = {-radius, radius, radius, -radius};
    // At angle 0, radius 10 and radius2 4, the corners are centre + (10, 4), (-10, 4), (-10, -4),
    // (10, -4). They are in order, so consecutive points share an edge.
    for (int i = 0; i < 4; ++i) out[i] = {centre.x + (xs[i] * s - ys[i] * c), centre.y + (xs[i] * c + ys[i] * s)};
}

void CToolOutline::EllipseBoxPoints(gCFPoint out[4]) const
{
    float s = 0.0f, c = 0.0f;
    TableSinCos(angle, &s, &c);
    const float a = 0.9f * radius;
    const float b = 0.9f * radius2;
    const float xs[4] = {b, b, -b, -b};
    const float ys[4] = {-a, a, a, -a};
    // The semi-axes are 0.9 * radius and 0.9 * radius2. At angle 0 the first corner is centre +
    // (-a, -b).
    for (int i = 0; i < 4; ++i) out[i] = {centre.x + (xs[i] * s + ys[i] * c), centre.y + (ys[i] * s - xs[i] * c)};
}

void CToolOutline::SprayBoxPoints(gCFPoint out[4]) const
{
    float s = 0.0f, c = 0.0f;
    TableSinCos(angle, &s, &c);
    const float r = 0.9f * radius + kOutlineCover;
    const float t2 = tilt * tilt;
    // For tilt between 0 and 1, the denominator stays at or above about 0.23.
    const float g = t2 / ((1.0f / 0.81f - 2.0f) * (1.0f - t2) + 1.0f);
    const float top = -r - 1.4f * (1.0f - tilt) * r;
    // At tilt 1, g is 1, top is -r and bottom is r, giving a square. At tilt 0, g is 0, top is
    // -2.4r and bottom is 0.1r.
    const float bottom = (0.1f + 0.9f * g) * r;
    const float xs[4] = {-r, r, r, -r};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) out[i] = {centre.x + (xs[i] * c + ys[i] * s), centre.y + (ys[i] * c - xs[i] * s)};
}

bool CToolOutline::EllipseBand(float dx, float dy, float w, float* e, float* d) const
{
    const float a = 0.9f * radius;
    const float b = 0.9f * radius2;
    const float d2 = dx * dx + dy * dy;
    // A cheap rejection against the annulus from b - w to a + w is made before any trigonometry.
    if (d2 < (b - w) * (b - w) || d2 > (a + w) * (a + w)) return false;
    float s = 0.0f, c = 0.0f;
    // atan2 lies in [-pi, pi] and angle lies in [0, 2 pi), so after TableSinCos adds a turn the
    // argument falls in [0, 2 pi).
    TableSinCos(std::atan2(-dx, dy) + (angle - kPi), &s, &c);
    const float bs = b * b * s * s;
    const float ac = a * a * c * c;
    const float den = bs + ac;
    if (!(den > 0.0f)) return false;
    // The ellipse's polar radius in this direction is ab / sqrt(den). The inner and outer squared
    // limits use the semi-axes shrunk or grown by w. When a equals b this reduces to (a - w)
    // squared and (a + w) squared.
    const float inner = ((a - w) * (a - w) * bs + (b - w) * (b - w) * ac) / den;
    const float outer = ((a + w) * (a + w) * bs + (b + w) * (b + w) * ac) / den;
    if (d2 < inner || d2 > outer) return false;
    *d = std::sqrt(d2);
    *e = *d - a * b / std::sqrt(den);
    return true;
}

bool CToolOutline::SprayBand(float dx, float dy, float w, float* e, float* d) const
{
    float s = 0.0f, c = 0.0f;
    TableSinCos(angle, &s, &c);
    const float r = 0.9f * radius;
    // u runs along the angle direction, offset by 1.2 * (1 - tilt) * r; v runs across it,
    // stretched by 1.5 - tilt/2. At tilt 1, q is simply u^2 + v^2, a circle of radius r. Lower
    // tilt stretches and shifts the shape.
    const float u = -(dy * c + dx * s) - 1.2f * (1.0f - tilt) * r;
    const float v = -(dx * c - dy * s) * (1.5f - tilt / 2.0f);
    const float q = (15.0f / 16.0f + tilt / 16.0f) * u * u + v * v;
    if (q < (r - w) * (r - w) || q > (r + w) * (r + w)) return false;
    *d = std::sqrt(q);
    *e = *d - r;
    return true;
}

void CToolOutline::InvalidateRing(float ringRadius, COutlineSink& sink) const
{
    // Twelve sectors of 30 degrees; each sector's bounding box holds its part of the band.
    const float outer = ringRadius + kOutlineRingCover;
    // Rings smaller than the cover width clamp inner to 0, so every sector box reaches the centre.
    const float inner = ringRadius > kOutlineRingCover ? ringRadius - kOutlineRingCover : 0.0f;
    static const float kCos[13] = {1.0f, 0.8660254f, 0.5f, 0.0f, -0.5f, -0.8660254f, -1.0f,
                                   -0.8660254f, -0.5f, 0.0f, 0.5f, 0.8660254f, 1.0f};
    for (int i = 0; i < 12; ++i) {
        const float c0 = kCos[i], c1 = kCos[i + 1];
        const float s0 = kCos[(i + 9) % 12], s1 = kCos[(i + 10) % 12]; // sin(a) = cos(a - 90 degrees)
        const gCFPoint corners[4] = {{inner * c0, inner * s0}, {inner * c1, inner * s1},
                                     {outer * c0, outer * s0}, {outer * c1, outer * s1}};
        // The axis extremes fall at multiples of 90 degrees, which are sector ends. Within a
        // sector x and y are monotone, so the four corners bound both arcs.
        const gCFRect b = BoundsOf(corners);
        sink.AddRect(CoverRect(centre.x + b.left, centre.y + b.top, centre.x + b.right, centre.y + b.bottom));
    }
}

void CToolOutline::InvalidateEllipse(COutlineSink& sink, const gCRect& clip) const
{
    const float rad = 0.9f * radius + kOutlineCover;
    // The scan box is a square sized from radius alone, not from radius2.
    const gCRect box = CoverRect(centre.x - rad, centre.y - rad, centre.x + rad, centre.y + rad);
    InvalidateScanned(box, clip,
                      [&](int32_t x, int32_t y) {
                          float e = 0.0f, d = 0.0f;
                          // This is the painter's own band test, run with the wider kOutlineCover
                          // half-width.
                          return EllipseBand(float(x) - centre.x, float(y) - centre.y, kOutlineCover, &e, &d);
                      },
                      sink);
}

void CToolOutline::InvalidateSpray(const gCFPoint box[4], COutlineSink& sink, const gCRect& clip) const
{
    const gCFRect bounds = BoundsOf(box);
    InvalidateScanned(CoverRect(bounds.left, bounds.top, bounds.right, bounds.bottom), clip,
                      [&](int32_t x, int32_t y) {
                          float e = 0.0f, d = 0.0f;
                          return SprayBand(float(x) - centre.x, float(y) - centre.y, kOutlineCover, &e, &d);
                      },
                      sink);
}

void CToolOutline::InvalidateSegment(gCFPoint a, gCFPoint b, COutlineSink& sink)
{
    // The painter reaches a little beyond the ends (its column and row limits round outwards), so the
    // segment is lengthened by 5 pixels at each end; then strips of at most 12.5 pixels across the
    // shorter axis, each widened by the cover width all round.
    constexpr float kEndReach = 5.0f;
    constexpr float kStripAcross = 12.5f;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment is widened 5 pixels diagonally in both directions instead.
    if (len > 0.0f) {
        const float ux = dx / len * kEndReach, uy = dy / len * kEndReach;
        a = {a.x - ux, a.y - uy};
        b = {b.x + ux, b.y + uy};
    } else {
        a = {a.x - kEndReach, a.y - kEndReach};
        b = {b.x + kEndReach, b.y + kEndReach};
    }
    const float across = std::fmin(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    // Example: a 100 by 30 box gives ceil(30 / 12.5) = 3 strips, each about 33 by 10 before the
    // cover is added. The cap bounds the number of rectangles.
    const float pieces = std::fmin(std::ceil(across / kStripAcross), 4096.0f);
    // At least one strip is always emitted, for example for a horizontal segment where across is
    // 0.
    const int32_t n = pieces >= 1.0f ? int32_t(pieces) : 1;
    for (int32_t i = 0; i < n; ++i) {
        const float t0 = float(i) / float(n), t1 = float(i + 1) / float(n);
        const gCFPoint p0{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0};
        const gCFPoint p1{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
        sink.AddRect(CoverRect(std::fmin(p0.x, p1.x) - kOutlineCover, std::fmin(p0.y, p1.y) - kOutlineCover,
                               std::fmax(p0.x, p1.x) + kOutlineCover, std::fmax(p0.y, p1.y) + kOutlineCover));
    }
}

void CToolOutline::PaintRing(CImageBase* target, const gCRect& dirty, float ringRadius, COutlineShader& shader) const
{
    constexpr float w = kOutlineBandHalfWidth;
    const float lo = (ringRadius - w) * (ringRadius - w);
    const float hi = (ringRadius + w) * (ringRadius + w);
    PaintRadial(target, CircleBox(centre, ringRadius + w), dirty, centre,
                [&](float dx, float dy, float* e, float* d) {
                    const float d2 = dx * dx + dy * dy;
                    if (d2 < lo || d2 > hi) return false;
                    *d = std::sqrt(d2);
                    *e = *d - ringRadius;
                    return true;
                },
                shader);
}

void CToolOutline::PaintEllipse(CImageBase* target, const gCRect& dirty, COutlineShader& shader) const
{
    // The paint box is a square built from 0.9 * radius plus the band half-width; radius2 does not
    // enter it.
    PaintRadial(target, CircleBox(centre, 0.9f * radius + kOutlineBandHalfWidth), dirty, centre,
                [&](float dx, float dy, float* e, float* d) {
                    return EllipseBand(dx, dy, kOutlineBandHalfWidth, e, d);
                },
                shader);
}

void CToolOutline::PaintSpray(CImageBase* target, const gCRect& dirty, const gCFPoint box[4],
                              COutlineShader& shader) const
{
    const gCFRect bounds = BoundsOf(box);
    const gCRect paintBox{Trunc(bounds.left), Trunc(bounds.top), Round(bounds.right + 0.5f),
                          Round(bounds.bottom + 0.5f)};
    PaintRadial(target, paintBox, dirty, centre,
                [&](float dx, float dy, float* e, float* d) {
                    return SprayBand(dx, dy, kOutlineBandHalfWidth, e, d);
                },
                shader);
}

void CToolOutline::PaintSegment(CImageBase* target, const gCRect& dirty, gCFPoint a, gCFPoint b,
                                COutlineShader& shader)
{
    constexpr float w = kOutlineBandHalfWidth;
    // Swapping makes a the upper end, so dy is never negative.
    if (a.y > b.y) std::swap(a, b);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float minX = std::fmin(a.x, b.x), maxX = std::fmax(a.x, b.x);
    const gCRect box{Trunc(minX - w), Trunc(a.y - w), Round(maxX + w + 0.5f), Round(b.y + w + 0.5f)};
    const gCRect area = box & dirty;
    if (IsEmpty(area)) return;

    // For a horizontal segment, e is the row's offset from the line, and only columns Trunc(minX)
    // to Trunc(maxX) are painted.
    if (dy < 1e-10f) {
        // Horizontal: the band runs along the rows.
        const int32_t x0 = Trunc(minX), x1 = Trunc(maxX);
        ForEachPixel(target, area, area, [&](int32_t x, int32_t y, CPixel* p) {
            if (x < x0 || x > x1) return;
            const float e = float(y) - b.y;
            float s = 0.0f, c = 0.0f;
            BandSinCos(e, &s, &c);
            const float n[3] = {0.0f, std::fabs(e) / w * s, -c};
            PaintPixel(p, e, n, shader);
        });
        return;
    }
    const float nx = dx / len, ny = dy / len;
    // h is the band's horizontal half-width on one row: w * len / dy. For a 45 degree segment that
    // is 2.75 * sqrt(2), about 3.89.
    const float h = w / (dy / len);
    // Flat segments limit columns to the segment's x range and take every row of the area; steep
    // ones limit rows to its y range and take every column.
    const bool flat = std::fabs(dx) > std::fabs(dy);
    const int32_t rowFirst = flat ? area.top : Round(a.y);
    const int32_t rowLast = flat ? area.bottom - 1 : Round(b.y);
    const int32_t colFirst = flat ? Round(minX) : area.left;
    const int32_t colEnd = flat ? Round(maxX + 1.0f) : area.right;
    ForEachPixel(target, area, area, [&](int32_t x, int32_t y, CPixel* p) {
        if (y < rowFirst || y > rowLast || x < colFirst || x >= colEnd) return;
        // xc is where the centre line crosses row y.
        const float xc = (float(y) - a.y) * dx / dy + a.x;
        if (x < Trunc(xc - h) || x >= Round(xc + h + 1.5f)) return;
        // Scaling the horizontal offset by dy / len turns it into the signed perpendicular
        // distance from the line.
        const float e = (float(x) - xc) * dy / len;
        float s = 0.0f, c = 0.0f;
        BandSinCos(e, &s, &c);
        // (ny, -nx) is perpendicular to the segment; scaled by the tube sine, it tilts the normal
        // across the band.
        const float n[3] = {s * ny, -s * nx, -c};
        PaintPixel(p, e, n, shader);
    });
}
