// Drawing the canvas image, the desk, the drop shadow and the tracing image into the view.
// (DRAW owns this file.)
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/gCanvasPixels.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gCompositing.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// The backdrop's own background colour, for a view that hangs under no backdrop at all.
constexpr uint32_t kLooseDeskColour = 0xFF303050u;
// Zooms at or below this are drawn by averaging boxes of texels.
constexpr float kBoxZoom = 0.5001f;

// nearest(v) as a 64-bit integer: ties to even, out of range saturated, NaN 0.
int64_t Nearest(float v)
{
    const float r = std::nearbyint(v);
    if (!(r == r)) return 0;
    if (r >= 9.2e18f) return INT64_MAX;
    if (r <= -9.2e18f) return INT64_MIN;
    return int64_t(r);
}

int64_t FloorMod(int64_t v, int64_t m)
{
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

bool IsEmpty(const gCRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The local rectangle of the target that a navigator opened over `area` reaches.
gCRect DrawnArea(const CImNav& nav, const CImageBase* target)
{
    return {nav.clip.left - target->origin.x, nav.clip.top - target->origin.y, nav.clip.right - target->origin.x,
            nav.clip.bottom - target->origin.y};
}

bool Is32(const CImNav& nav) { return nav.locked && nav.pixels && nav.bytesPerPixel == 4; }

// The main window's root, else the root above the view.
CBackdrop* DeskRoot(CWidget* view)
{
    if (CWindowBase* window = CAppBase::GetMainWindow())
        if (CBackdrop* root = gBackdropOf(window)) return root;
    return view ? dynamic_cast<CBackdrop*>(view->GetRoot()) : nullptr;
}

// The desk around the canvas: the backdrop's colour, multiplied by its texture where it has one.
class Desk {
public:
    explicit Desk(CWidget* view)
    {
        CBackdrop* root = DeskRoot(view);
        colour = root ? root->backgroundColour : kLooseDeskColour;
        if (root && root->backgroundImage) {
            texture.emplace(root->backgroundImage, nullptr);
            ok = Is32(*texture) && texture->width > 0 && texture->height > 0;
        }
    }

    uint32_t At(int32_t x, int32_t y) const
    {
        if (!texture) return colour;
        const uint32_t* row = texture->Row(int32_t(FloorMod(y, texture->height)));
        return gMultiplyRule(row[FloorMod(x, texture->width)], colour);
    }

    // Desk pixels for x0..x1-1 of row y; out points at x0.
    void Fill(uint32_t* out, int32_t x0, int32_t x1, int32_t y) const
    {
        if (!texture) {
            for (int32_t x = x0; x < x1; ++x) *out++ = colour;
            return;
        }
        const int32_t tw = texture->width;
        const uint32_t* row = texture->Row(int32_t(FloorMod(y, texture->height)));
        int32_t tx = int32_t(FloorMod(x0, tw));
        for (int32_t x = x0; x < x1; ++x) {
            *out++ = gMultiplyRule(row[tx], colour);
            if (++tx == tw) tx = 0;
        }
    }

    bool ok = true;

private:
    uint32_t colour = kLooseDeskColour;
    std::optional<CImNav> texture;
};

uint32_t ShadowOver(uint32_t p, uint32_t shadow, uint32_t s)
{
    if (s == 0) return p;
    if (s >= 255) return shadow;
    return gCanvasMixTowards(p, shadow, int32_t(s));
}

// The 8-bit smoothstep of a 16-bit fraction, in unsigned 32-bit arithmetic (the product stays below 2^32).
uint32_t Smooth8(uint32_t f) { return (((f * f) >> 16) * (0x30000u - 2u * f)) >> 24; }
uint32_t Smooth16(uint32_t f) { return (((f * f) >> 16) * (0x30000u - 2u * f)) >> 16; }

// One texel index and its 8-bit weight towards the next texel, clamped to the image; a one-texel-wide
// image mixes its only texel with itself.
struct Tap {
    int32_t i0 = 0;
    int32_t i1 = 0;
    uint32_t w = 0;
};

Tap ClampTap(int64_t c, int32_t size)
{
    int64_t i = c >> 16;
    uint32_t f = uint32_t(c & 0xFFFF);
    if (i < 0) {
        i = 0;
        f = 0;
    } else if (i >= size - 1) {
        i = size - 2 < 0 ? 0 : size - 2;
        f = 0xFFFF;
    }
    const int32_t i0 = int32_t(i);
    return {i0, i0 + 1 < size ? i0 + 1 : i0, Smooth8(f)};
}

// The source range [start, start + count) of one target column or row of the box-averaging drawer.
struct Box {
    int32_t start = 0;
    int32_t count = 0;
};

// The boxes of n target positions starting at rel (relative to canvasRect) over a source axis of
// `size` texels, mirrored when flip is set.
std::vector<Box> BoxAxis(int32_t rel, int32_t n, int32_t size, int64_t step, bool flip)
{
    std::vector<Box> boxes(size_t(n > 0 ? n : 0));
    const int64_t nearEdge = (int64_t(rel) * step) >> 16;
    const int64_t farEdge = (int64_t(rel + n + 1) * step) >> 16;
    int64_t lo = flip ? size - farEdge : nearEdge;
    int64_t hi = flip ? size - nearEdge : farEdge;
    if (lo < 0) lo = 0;
    if (hi > size) hi = size;
    const int64_t span = hi - lo;
    for (int32_t k = 0; k < n; ++k) {
        const int64_t j0 = (int64_t(k) * step) >> 16;
        int64_t j1 = (int64_t(k + 1) * step) >> 16;
        if (j1 > span) j1 = span;
        if (j1 <= j0) continue;
        boxes[size_t(k)] = {int32_t(flip ? hi - j1 : lo + j0), int32_t(j1 - j0)};
    }
    return boxes;
}

// floor(n / d) for the sums of a box (n below 2^24, d in 1..65536) as a multiply and a shift: with
// m = ceil(2^40 / d), (n x m) >> 40 is exact for every such n.
// The multiplier is kept for the last divisor: the boxes of a view come in one or two sizes.
struct Reciprocal {
    void Use(uint32_t divisor)
    {
        if (divisor == d) return;
        d = divisor;
        m = ((uint64_t(1) << 40) + d - 1) / d;
    }
    uint32_t Divide(uint32_t n) const { return uint32_t((uint64_t(n) * m) >> 40); }
    uint32_t d = 1;
    uint64_t m = uint64_t(1) << 40;
};

// The average of the box's red, green and blue as an opaque pixel; an empty box keeps the pixel.
uint32_t BoxAverage(const CImNav& src, const Box& xb, const Box& yb, uint32_t keep, Reciprocal& by)
{
    if (xb.count == 0 || yb.count == 0) return keep;
    uint32_t red = 0, green = 0, blue = 0;
    for (int32_t y = yb.start; y < yb.start + yb.count; ++y) {
        const uint32_t* in = src.Row(y) + xb.start;
        for (int32_t x = 0; x < xb.count; ++x) {
            red += (in[x] >> 16) & 0xFF;
            green += (in[x] >> 8) & 0xFF;
            blue += in[x] & 0xFF;
        }
    }
    const uint32_t size = uint32_t(xb.count) * uint32_t(yb.count);
    if (size > 65536) return 0xFF000000u | ((red / size) << 16) | ((green / size) << 8) | (blue / size);
    by.Use(size);
    return 0xFF000000u | (by.Divide(red) << 16) | (by.Divide(green) << 8) | by.Divide(blue);
}

// The tracing image laid over a layout area, sampled at 16.16 image positions and put on white paper.
class Tracing {
public:
    Tracing(const CCanvas& canvas, int64_t layoutW, int64_t layoutH, float zoom) : nav(canvas.tracingImage, nullptr)
    {
        ok = Is32(nav);
        const float opacity = std::nearbyint(canvas.tracingOpacity * 220.0f);
        // An opacity beyond 1.16 would push the mix past one byte per channel.
        strength = opacity >= 255.0f ? 255 : opacity > 0.0f ? int32_t(opacity) : 0;
        iw = nav.width;
        ih = nav.height;
        if (!ok || strength == 0 || iw < 1 || ih < 1 || layoutW < 1 || layoutH < 1) {
            strength = 0;
            return;
        }
        mode = canvas.tracingFit;
        if (mode < 0 || mode > 4) mode = 1;
        const int64_t iw16 = int64_t(iw) << 16;
        const int64_t ih16 = int64_t(ih) << 16;
        sx = iw16 / layoutW;
        sy = ih16 / layoutH;
        if (mode == 0) return;
        int64_t s = 0;
        if (mode == 1) s = sx > sy ? sx : sy;
        else if (mode == 2) s = sx < sy ? sx : sy;
        const float curve = PaperStrengthCurve(canvas.tracingScale * canvas.tracingScale);
        if (mode >= 3) s = Nearest(65536.0f / curve / zoom);
        sx = sy = s;
        xOffset = (iw16 - layoutW * s) / 2;
        yOffset = (ih16 - layoutH * s) / 2;
        if (mode >= 3) {
            const int64_t unit = Nearest(65536.0f / curve);
            xOffset -= unit * canvas.tracingOffset[0];
            yOffset -= unit * canvas.tracingOffset[1];
        }
    }

    bool Shown() const { return strength > 0; }

    // The unrotated drawer's sample: four texels inside, the faded margin one texel around.
    uint32_t SampleWithMargin(int64_t X, int64_t Y) const
    {
        if (mode == 4) return Wrapped(X, Y);
        const int64_t tx = X >> 16, ty = Y >> 16;
        const uint32_t fx = Fraction(X), fy = Fraction(Y);
        if (tx >= 0 && tx < iw - 1 && ty >= 0 && ty < ih - 1) {
            const int32_t x = int32_t(tx), y = int32_t(ty);
            return gCanvasScaleAlpha(Mix4(At(x, y), At(x + 1, y), At(x, y + 1), At(x + 1, y + 1), fx, fy), 121);
        }
        if (tx < -1 || tx > iw - 1 || ty < -1 || ty > ih - 1) return 0;
        const bool left = tx == -1, right = tx == iw - 1, top = ty == -1, bottom = ty == ih - 1;
        const int32_t x = left ? 0 : int32_t(tx), y = top ? 0 : int32_t(ty);
        uint32_t c = 0;
        uint32_t w = 0;
        if (top || bottom) {
            if (left || right) {
                c = At(x, y);
                if (top) w = left ? ((fy + 1) * fx * 120) >> 16 : ((256 - fx) * fy * 120) >> 16;
                else w = left ? ((256 - fy) * fx * 120) >> 16 : ((256 - fx) * (255 - fy) * 120) >> 16;
            } else {
                c = Mix2(At(x, y), At(x + 1, y), fx);
                w = top ? (fy * 121) >> 8 : ((256 - fy) * 120) >> 8;
            }
        } else {
            c = Mix2(At(x, y), At(x, y + 1), fy);
            w = left ? (fx * 121) >> 8 : ((256 - fx) * 120) >> 8;
        }
        return gCanvasScaleAlpha(c, w + 1);
    }

    // The rotated drawer's sample: four texels, those outside the image transparent.
    uint32_t SampleOpen(int64_t X, int64_t Y) const
    {
        if (mode == 4) return Wrapped(X, Y);
        const int64_t tx = X >> 16, ty = Y >> 16;
        const uint32_t fx = Fraction(X), fy = Fraction(Y);
        if (tx < -1 || tx >= iw || ty < -1 || ty >= ih) return 0;
        const int32_t x = int32_t(tx), y = int32_t(ty);
        return gCanvasScaleAlpha(Mix4(Safe(x, y), Safe(x + 1, y), Safe(x, y + 1), Safe(x + 1, y + 1), fx, fy), 121);
    }

    // The target pixel moved towards the sample on white paper.
    uint32_t Over(uint32_t target, uint32_t sample) const
    {
        const uint32_t a = sample >> 24;
        uint32_t paper = 0xFFFFFFFFu;
        if (a == 255) paper = sample;
        else if (a != 0) {
            paper = 0xFF000000u;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const int32_t c = int32_t((sample >> shift) & 0xFF);
                paper |= uint32_t(255 + (((c - 254) * int32_t(a)) >> 8)) << shift;
            }
        }
        if (strength == 255) return (target & 0xFF000000u) | (paper & 0x00FFFFFFu);
        return gCanvasMixTowards(target, paper, strength);
    }

    bool ok = true;
    int32_t mode = 1;
    int64_t sx = 0, sy = 0, xOffset = 0, yOffset = 0;

private:
    uint32_t At(int32_t x, int32_t y) const { return nav.Row(y)[x]; }
    uint32_t Safe(int32_t x, int32_t y) const { return x >= 0 && x < iw && y >= 0 && y < ih ? At(x, y) : 0; }

    static uint32_t Fraction(int64_t position) { return uint32_t((position >> 8) & 0xFF); }

    // Fit mode 4 repeats the image: positions wrap and the texel after the last is the first.
    uint32_t Wrapped(int64_t X, int64_t Y) const
    {
        const uint32_t fx = Fraction(X), fy = Fraction(Y);
        const int32_t x = int32_t(FloorMod(X >> 16, iw)), y = int32_t(FloorMod(Y >> 16, ih));
        const int32_t x1 = x + 1 == iw ? 0 : x + 1, y1 = y + 1 == ih ? 0 : y + 1;
        return gCanvasScaleAlpha(Mix4(At(x, y), At(x1, y), At(x, y1), At(x1, y1), fx, fy), 121);
    }

    static uint32_t Mix2(uint32_t p, uint32_t q, uint32_t f)
    {
        const uint32_t ap = p >> 24, aq = q >> 24;
        if (ap == 0) return aq == 0 ? p : (q & 0x00FFFFFFu) | (((aq * f) >> 8) << 24);
        if (aq == 0) return (p & 0x00FFFFFFu) | (((ap * (256 - f)) >> 8) << 24);
        return gCanvasLerpDown(p, q, f);
    }

    // A transparent texel borrows the colour of its row neighbour, or of the other row when its whole
    // row is transparent, so that no dark fringe bleeds in from transparent black.
    static uint32_t Mix4(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
    {
        const bool t00 = (p00 >> 24) == 0, t10 = (p10 >> 24) == 0, t01 = (p01 >> 24) == 0, t11 = (p11 >> 24) == 0;
        if (t00 && t10 && t01 && t11) return 0;
        if (t00 || t10 || t01 || t11) {
            if (t00 && !t10) p00 = p10 & 0x00FFFFFFu;
            if (t10 && !t00) p10 = p00 & 0x00FFFFFFu;
            if (t01 && !t11) p01 = p11 & 0x00FFFFFFu;
            if (t11 && !t01) p11 = p01 & 0x00FFFFFFu;
            if (t00 && t10) {
                p00 = p01 & 0x00FFFFFFu;
                p10 = p11 & 0x00FFFFFFu;
            } else if (t01 && t11) {
                p01 = p00 & 0x00FFFFFFu;
                p11 = p10 & 0x00FFFFFFu;
            }
        }
        return gCanvasLerpDown(gCanvasLerpDown(p00, p10, fx), gCanvasLerpDown(p01, p11, fx), fy);
    }

    CImNav nav;
    int32_t iw = 0, ih = 0;
    int32_t strength = 0;
};

// The picture the view shows: the canvas image, or the coarse picture a layer transform's drag step
// left, drawn at the view's scale (*factor canvas cells to its pixel).
CImage* ShownPicture(CCanvas& canvas, int32_t* factor)
{
    CTZ3Renderer* renderer = canvas.GetRenderer();
    int32_t k = 1;
    CImage* coarse = renderer ? renderer->CoarsePicture(&k) : nullptr;
    *factor = coarse ? k : 1;
    return coarse ? coarse : canvas.image;
}

// What both drawers open first: the target over the area, the picture shown and the desk.
struct Surfaces {
    Surfaces(CImageBase* target, const gCRect& area, CCanvas& canvas, CWidget* view)
        : dst(target, &area), src(ShownPicture(canvas, &factor), nullptr), desk(view)
    {
    }
    bool Ok() const { return Is32(dst) && Is32(src) && desk.ok; }

    int32_t factor = 1; // canvas cells to a pixel of src, on each axis
    CImNav dst;
    CImNav src;
    Desk desk;
};

} // namespace

int32_t CCanvas::DrawUnrotated(const gCRect& area, CImageBase* target)
{
    Surfaces surfaces(target, area, *this, view);
    if (!surfaces.Ok()) return kResultNoMemory;
    CImNav& dst = surfaces.dst;
    CImNav& src = surfaces.src;
    const Desk& desk = surfaces.desk;
    const gCRect drawn = DrawnArea(dst, target);
    auto pixel = [&](int32_t x, int32_t y) { return dst.Row(y - drawn.top) + (x - drawn.left); };

    // The desk and the shadow around the canvas.
    gCRect strips[4];
    const int32_t stripCount = IsEmpty(drawn) ? 0 : gSubtractRect(drawn, canvasRect, strips);
    const gCRect profiled{shadowRect.left, shadowRect.top, shadowRect.left + shadowColumns.count,
                          shadowRect.top + shadowRows.count};
    for (int32_t n = 0; n < stripCount; ++n) {
        const gCRect& s = strips[n];
        if (IsEmpty(s)) continue;
        for (int32_t y = s.top; y < s.bottom; ++y) desk.Fill(pixel(s.left, y), s.left, s.right, y);
        // A profile shorter than the shadow's rectangle (not rebuilt yet) shades only what it covers.
        const gCRect sh = s & shadowRect & profiled;
        if (IsEmpty(sh)) continue;
        for (int32_t y = sh.top; y < sh.bottom; ++y) {
            const uint32_t rowAlpha = shadowRows.data[y - shadowRect.top];
            const uint32_t* columns = shadowColumns.data + (sh.left - shadowRect.left);
            uint32_t* out = pixel(sh.left, y);
            for (int32_t x = 0; x < sh.right - sh.left; ++x)
                out[x] = ShadowOver(out[x], shadowColour, (rowAlpha * columns[x]) >> 24);
        }
    }

    // The canvas itself.
    const gCRect r = drawn & canvasRect;
    if (IsEmpty(r)) return kResultSuccess;
    const int32_t W = src.width, H = src.height;
    const int32_t u0 = r.left - canvasRect.left, v0 = r.top - canvasRect.top;
    const int32_t cols = r.right - r.left, rows = r.bottom - r.top;
    const float z = zoom * float(surfaces.factor);
    if (z == 1.0f) {
        const int32_t n = u0 + cols <= W ? cols : W - u0;
        for (int32_t k = 0; k < rows && n > 0; ++k) {
            const int32_t v = v0 + k;
            if (v >= H) break;
            const uint32_t* in = src.Row(flipY ? H - 1 - v : v);
            uint32_t* out = pixel(r.left, r.top + k);
            if (!flipX) std::memcpy(out, in + u0, size_t(n) * 4);
            else
                for (int32_t i = 0; i < n; ++i) out[i] = in[W - 1 - u0 - i];
        }
    } else if (z > kBoxZoom) {
        int64_t step = Nearest(65536.0f / z);
        std::vector<Tap> taps(static_cast<size_t>(cols));
        int64_t X = flipX ? Nearest((float(W - 1) - float(u0) / z) * 65536.0f) : Nearest(float(u0) / z * 65536.0f);
        if (flipX) step = -step;
        for (int32_t k = 0; k < cols; ++k, X += step) taps[size_t(k)] = ClampTap(X, W);
        // Rows mixed along x, kept while successive target rows read the same source rows.
        std::vector<uint32_t> upper(static_cast<size_t>(cols)), lower(static_cast<size_t>(cols));
        int32_t upperRow = -1, lowerRow = -1;
        auto mixRow = [&](int32_t y, std::vector<uint32_t>& out) {
            const uint32_t* in = src.Row(y);
            for (int32_t i = 0; i < cols; ++i) {
                const Tap& t = taps[size_t(i)];
                out[size_t(i)] = gCanvasLerpDown(in[t.i0], in[t.i1], t.w);
            }
        };
        for (int32_t k = 0; k < rows; ++k) {
            int64_t Y = Nearest((float(v0) / z + float(k) / z) * 65536.0f);
            if (flipY) Y = (int64_t(H) - 1) * 65536 - Y;
            const Tap ty = ClampTap(Y, H);
            if (ty.i0 != upperRow) {
                if (ty.i0 == lowerRow) {
                    upper.swap(lower);
                    std::swap(upperRow, lowerRow);
                } else {
                    mixRow(ty.i0, upper);
                    upperRow = ty.i0;
                }
            }
            if (ty.i1 != lowerRow) {
                if (ty.i1 == upperRow) lower = upper;
                else mixRow(ty.i1, lower);
                lowerRow = ty.i1;
            }
            uint32_t* out = pixel(r.left, r.top + k);
            if (ty.w == 0) std::memcpy(out, upper.data(), size_t(cols) * 4); // on a source row exactly
            else gLerpDownSpan(out, upper.data(), lower.data(), ty.w, cols);
        }
    } else {
        const int64_t step = Nearest(65536.0f / z);
        const std::vector<Box> bx = BoxAxis(u0, cols, W, step, flipX != 0);
        const std::vector<Box> by = BoxAxis(v0, rows, H, step, flipY != 0);
        // The columns from pairStart on whose boxes are 2 texels wide and follow each other (zoom 0.5
        // without flipX): there a row's boxes are averaged two texel pairs at a time.
        int32_t pairStart = 0;
        while (pairStart < cols && bx[size_t(pairStart)].count == 0) ++pairStart;
        int32_t pairEnd = pairStart;
        if (!flipX)
            while (pairEnd < cols && bx[size_t(pairEnd)].count == 2 &&
                   bx[size_t(pairEnd)].start == bx[size_t(pairStart)].start + 2 * (pairEnd - pairStart))
                ++pairEnd;
        Reciprocal reciprocal;
        for (int32_t k = 0; k < rows; ++k) {
            const Box& yb = by[size_t(k)];
            if (yb.count == 0) continue;
            uint32_t* out = pixel(r.left, r.top + k);
            int32_t i = 0;
            if (yb.count == 2 && pairEnd > pairStart) {
                gBoxAverage2x2(out + pairStart, src.Row(yb.start) + bx[size_t(pairStart)].start,
                               src.Row(yb.start + 1) + bx[size_t(pairStart)].start, pairEnd - pairStart);
                for (; i < pairStart; ++i) out[i] = BoxAverage(src, bx[size_t(i)], yb, out[i], reciprocal);
                i = pairEnd;
            }
            for (; i < cols; ++i) out[i] = BoxAverage(src, bx[size_t(i)], yb, out[i], reciprocal);
        }
    }

    // The tracing image over the canvas, laid out over canvasRect in view pixels.
    if (!tracingImage || !tracingShown) return kResultSuccess;
    const int64_t cw = canvasRect.right - canvasRect.left, ch = canvasRect.bottom - canvasRect.top;
    Tracing tracing(*this, cw, ch, zoom);
    if (!tracing.ok) return kResultNoMemory;
    if (!tracing.Shown()) return kResultSuccess;
    const int64_t stepX = flipX ? -tracing.sx : tracing.sx;
    for (int32_t k = 0; k < rows; ++k) {
        const int64_t v = v0 + k;
        const int64_t Y = tracing.yOffset + (flipY ? ch - v : v) * tracing.sy;
        int64_t X = tracing.xOffset + (flipX ? cw - u0 : u0) * tracing.sx;
        uint32_t* out = pixel(r.left, r.top + k);
        for (int32_t i = 0; i < cols; ++i, X += stepX) out[i] = tracing.Over(out[i], tracing.SampleWithMargin(X, Y));
    }
    return kResultSuccess;
}

int32_t CCanvas::DrawRotated(const gCRect& area, CImageBase* target)
{
    Surfaces surfaces(target, area, *this, view);
    if (!surfaces.Ok()) return kResultNoMemory;
    CImNav& dst = surfaces.dst;
    CImNav& src = surfaces.src;
    const Desk& desk = surfaces.desk;
    const int32_t W = src.width, H = src.height;
    // The scale of the picture drawn: the canvas's own, or a coarse picture's k times smaller one.
    const int32_t k = surfaces.factor;
    const float zoomed = zoom * float(k);
    std::optional<Tracing> tracing;
    if (tracingImage && tracingShown) {
        // Laid over the canvas's cells: a coarse picture's positions are k times as far apart.
        tracing.emplace(*this, W * k, H * k, 1.0f);
        if (!tracing->ok) return kResultNoMemory;
        if (!tracing->Shown()) tracing.reset();
    }
    const gCRect drawn = DrawnArea(dst, target);
    if (IsEmpty(drawn)) return kResultSuccess;

    // Canvas positions (16.16 texels) of the area's top-left pixel and their steps.
    const float theta = -6.2831855f * rotation;
    const float C = std::cos(theta), S = std::sin(theta);
    const float q = 1.0f / zoomed;
    const float cx = float(int64_t(canvasRect.left) + canvasRect.right) / 2.0f;
    const float cy = float(int64_t(canvasRect.top) + canvasRect.bottom) / 2.0f;
    const float ax = float(area.left), ay = float(area.top);
    int64_t X0 = Nearest(((float(W) / 2.0f - 0.5f) + ((ax - cx) * C - (ay - cy) * S) * q) * 65536.0f);
    int64_t Y0 = Nearest(((float(H) / 2.0f - 0.5f) + ((ax - cx) * S + (ay - cy) * C) * q) * 65536.0f);
    int64_t colX = Nearest(q * C * 65536.0f), colY = Nearest(q * S * 65536.0f);
    int64_t rowX = Nearest(-q * S * 65536.0f), rowY = Nearest(q * C * 65536.0f);
    if (flipX) {
        X0 = int64_t(W) * 65536 - X0;
        colX = -colX;
        rowX = -rowX;
    }
    if (flipY) {
        Y0 = int64_t(H) * 65536 - Y0;
        colY = -colY;
        rowY = -rowY;
    }
    // The shadow's unrotated profile positions; the flips do not apply to them.
    const float sw = float(canvasRect.right - canvasRect.left), shh = float(canvasRect.bottom - canvasRect.top);
    const float g = float(int32_t(shadowSize * 2.4f));
    const float sax = float(area.left - shadowOffset[0]) - cx, say = float(area.top - shadowOffset[1]) - cy;
    const int64_t SX0 = Nearest(((sw / 2.0f + g) + (sax * C - say * S)) * 65536.0f);
    const int64_t SY0 = Nearest(((shh / 2.0f + g) + (sax * S + say * C)) * 65536.0f);
    const int64_t sColX = Nearest(C * 65536.0f), sColY = Nearest(S * 65536.0f);
    const int64_t sRowX = Nearest(-S * 65536.0f), sRowY = Nearest(C * 65536.0f);
    const int64_t shadowCols = shadowColumns.count, shadowRowCount = shadowRows.count;

    const bool box = zoomed <= kBoxZoom;
    const int64_t boxStep = box ? Nearest(65536.0f / zoomed) : 0;
    const bool smooth = navigating == 0;

    // The canvas sample at 16.16 position (X, Y).
    auto sampleBilinear = [&](int64_t X, int64_t Y) -> uint32_t {
        const int64_t ix = X >> 16, iy = Y >> 16;
        const uint32_t fx = uint32_t(X & 0xFFFF), fy = uint32_t(Y & 0xFFFF);
        const uint32_t wx = smooth ? Smooth16(fx) : fx, wy = smooth ? Smooth16(fy) : fy;
        const uint32_t wx8 = wx >> 8, wy8 = wy >> 8;
        // Most pixels lie inside: one unsigned test per axis.
        if (uint64_t(ix) < uint64_t(W - 1) && uint64_t(iy) < uint64_t(H - 1)) {
            const uint32_t* a = src.Row(int32_t(iy));
            const uint32_t* b = a + src.stridePixels;
            return gCanvasLerpDown(gCanvasLerpDown(a[ix], a[ix + 1], wx8), gCanvasLerpDown(b[ix], b[ix + 1], wx8), wy8);
        }
        if (ix < -1 || ix > W - 1 || iy < -1 || iy > H - 1) return 0;
        const bool left = ix == -1, right = !left && ix == W - 1;
        const bool top = iy == -1, bottom = !top && iy == H - 1;
        const int32_t x = left ? 0 : int32_t(ix), y = top ? 0 : int32_t(iy);
        if (!left && !right && !top && !bottom) {
            const uint32_t* a = src.Row(y);
            const uint32_t* b = src.Row(y + 1);
            return gCanvasLerpDown(gCanvasLerpDown(a[x], a[x + 1], wx8), gCanvasLerpDown(b[x], b[x + 1], wx8), wy8);
        }
        if (left || right) {
            if (top || bottom) {
                const uint32_t kx = left ? wx : 0xFFFF - wx;
                const uint32_t ky = top ? wy : 0xFFFF - wy;
                return gCanvasScaleAlpha(src.Row(y)[x], ((kx * ky) >> 24) + 1);
            }
            const uint32_t c = gCanvasLerpDown(src.Row(y)[x], src.Row(y + 1)[x], wy8);
            return gCanvasScaleAlpha(c, left ? wx8 + 1 : 256 - wx8);
        }
        const uint32_t* a = src.Row(y);
        return gCanvasScaleAlpha(gCanvasLerpDown(a[x], a[x + 1], wx8), top ? wy8 + 1 : 256 - wy8);
    };
    auto sampleBox = [&](int64_t X, int64_t Y) -> uint32_t {
        int64_t x0 = X >> 16, x1 = (X + boxStep) >> 16, y0 = Y >> 16, y1 = (Y + boxStep) >> 16;
        const int64_t boxArea = (x1 - x0) * (y1 - y0);
        if (x0 < 0) x0 = 0;
        if (y0 < 0) y0 = 0;
        if (x1 > W) x1 = W;
        if (y1 > H) y1 = H;
        uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
        for (int64_t y = y0; y < y1; ++y) {
            const uint32_t* in = src.Row(int32_t(y));
            for (int64_t x = x0; x < x1; ++x) {
                const uint32_t p = in[x], a = p >> 24;
                sa += a;
                sr += ((p >> 16) & 0xFF) * a;
                sg += ((p >> 8) & 0xFF) * a;
                sb += (p & 0xFF) * a;
            }
        }
        if (sa == 0 || boxArea <= 0) return 0x00FFFFFFu;
        return uint32_t(sa / uint64_t(boxArea)) << 24 | uint32_t(sr / sa) << 16 | uint32_t(sg / sa) << 8 |
               uint32_t(sb / sa);
    };

    // The canvas sample c over the desk and shadow, then the tracing paper.
    auto Composite = [&](int32_t x, int32_t y, uint32_t c, int64_t X, int64_t Y, int64_t SX, int64_t SY) {
        const uint32_t ca = c >> 24;
        uint32_t out = c;
        if (ca != 255) {
            uint32_t b = desk.At(x, y);
            const int64_t ix = SX >> 16, iy = SY >> 16;
            if (ix >= 0 && ix < shadowCols - 1 && iy >= 0 && iy < shadowRowCount - 1) {
                const uint32_t fx = uint32_t((SX & 0xFFFF) >> 8), fy = uint32_t((SY & 0xFFFF) >> 8);
                const uint32_t column = gLerpRGB24(shadowColumns.data[ix], shadowColumns.data[ix + 1], fx);
                const uint32_t row = gLerpRGB24(shadowRows.data[iy], shadowRows.data[iy + 1], fy);
                b = ShadowOver(b, shadowColour, (column * row) >> 24);
            }
            out = ca == 0 ? b : gCanvasMixTowards(b, c, int32_t(ca));
        }
        if (tracing && X >= 0 && Y >= 0 && (X >> 16) < W && (Y >> 16) < H)
            out = tracing->Over(out, tracing->SampleOpen(((X * k * tracing->sx) >> 16) + tracing->xOffset,
                                                          ((Y * k * tracing->sy) >> 16) + tracing->yOffset));
        return out;
    };
    // One loop per sampler, so that each is inlined into its own copy.
    auto walk = [&](auto sample) {
        const int64_t dx = drawn.left - area.left;
        for (int32_t y = drawn.top; y < drawn.bottom; ++y) {
            const int64_t dy = y - area.top;
            int64_t X = X0 + dx * colX + dy * rowX, Y = Y0 + dx * colY + dy * rowY;
            int64_t SX = SX0 + dx * sColX + dy * sRowX, SY = SY0 + dx * sColY + dy * sRowY;
            uint32_t* out = dst.Row(y - drawn.top);
            for (int32_t x = drawn.left; x < drawn.right; ++x, ++out, X += colX, Y += colY, SX += sColX, SY += sColY)
                *out = Composite(x, y, sample(X, Y), X, Y, SX, SY);
        }
    };
    if (box) walk(sampleBox);
    else walk(sampleBilinear);
    return kResultSuccess;
}
