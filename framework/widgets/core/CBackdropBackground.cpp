// The root's background: a colour or a tiled image, optionally covered by a vertical, linear or
// radial gradient. The arithmetic is fixed to the bit, so that backgrounds look the same everywhere.
#include <climits>
#include <cmath>
#include <cstdint>

#include "framework/core/gResult.h"
#include "framework/imaging/CGradient.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kLastIndex = CGradient::kTableSize - 1;

// The gradient colour g over the base pixel b with the gradient's alpha scaled by the opacity.
inline uint32_t CoverWithGradient(uint32_t b, uint32_t g, uint32_t opacityPlusOne)
{
    const uint32_t a = ((g >> 8) * opacityPlusOne) >> 24;
    if (a == 0) return b;
    if (a == 255) return g | 0xFF000000u;
    const uint32_t rb = ((b & 0x00FF00FFu) + ((((g & 0x00FF00FFu) - (b & 0x00FF00FFu) + 0x00010001u) * a) >> 8)) &
                        0x00FF00FFu;
    const uint32_t green = ((b & 0x0000FF00u) + (((g >> 8) & 0xFFu) - ((b >> 8) & 0xFFu) + 1u) * a) & 0x0000FF00u;
    return (b & 0xFF000000u) | rb | green;
}

// An index that leaves the table at the far corners is held at its ends.
inline int32_t ClampIndex(int64_t i) { return i < 0 ? 0 : i > kLastIndex ? kLastIndex : int32_t(i); }

// Round half to even; the settings come from resource data, so out-of-range values saturate and NaN
// gives 0.
inline int32_t RoundToInt32(float v)
{
    const float r = std::rint(v);
    if (!(r >= -2147483648.0f)) return r < 0.0f ? INT32_MIN : 0;
    if (r >= 2147483648.0f) return INT32_MAX;
    return int32_t(r);
}

inline int32_t FloorMod(int64_t v, int32_t m)
{
    const int64_t r = v % m;
    return int32_t(r < 0 ? r + m : r);
}

enum class eGradientKind { kNone, kVertical, kLinear, kRadial };

} // namespace

int32_t CBackdrop::Draw(const gCRect* r, CImageBase* target, int32_t /*alpha: the background is opaque*/)
{
    if (!r || !target) return kResultNoMemory;
    const int32_t w = frameRect.right - frameRect.left;
    const int32_t h = frameRect.bottom - frameRect.top;
    const uint32_t colour = backgroundColour | 0xFF000000u;

    const uint32_t* table = nullptr;
    eGradientKind kind = eGradientKind::kNone;
    if (gradient && gradientOpacity != 0) {
        table = gradient->GetTable();
        kind = radialGradient == 1 ? eGradientKind::kRadial
               : gradientAngle != 0.0f ? eGradientKind::kLinear
                                       : eGradientKind::kVertical;
    }
    const uint32_t opacityPlusOne = uint32_t(gradientOpacity) + 1u;

    // Gradient geometry, once per call, in single precision.
    int32_t centreX = 0, centreY = 0;
    float scale = 0.0f;
    int32_t stepX = 0, stepY = 0, start = 0;
    if (kind == eGradientKind::kRadial) {
        const float cx = gradientCentreX, cy = gradientCentreY;
        centreX = RoundToInt32(float(w) * cx);
        centreY = RoundToInt32(float(h) * cy);
        const float ex = (cx > 0.5f ? cx : 1.0f - cx) * float(w);
        const float ey = (cy > 0.5f ? cy : 1.0f - cy) * float(h);
        const float reach = std::sqrt(ex * ex + ey * ey);
        scale = reach > 0.0f && std::isfinite(reach) ? 4095.0f / reach : 0.0f;
    } else if (kind == eGradientKind::kLinear) {
        const float angle = gradientAngle * 6.2831855f;
        const float s = std::sin(angle), c = std::cos(angle);
        const float span = std::fabs(float(w) * s) + std::fabs(float(h) * c);
        if (span > 0.0f) {
            stepX = RoundToInt32(-s / span * 65535.0f * 4095.0f);
            stepY = RoundToInt32(c / span * 65535.0f * 4095.0f);
        }
        start = -((w * stepX) / 2) - ((h * stepY) / 2) + 134180865;
    }

    CImNav out(target, r);
    if (!out.locked || out.bytesPerPixel != 4) return kResultNoMemory;
    // The navigated part in root coordinates.
    const int32_t left = out.clip.left - target->origin.x;
    const int32_t top = out.clip.top - target->origin.y;

    // The tiled image, when it has pixels.
    CImageBase* tile = backgroundImage && backgroundImage->allocated && backgroundImage->pixels ? backgroundImage
                                                                                                 : nullptr;
    int32_t tileW = 0, tileH = 0;
    if (tile) {
        tileW = tile->width;
        tileH = tile->height;
        if (tileW <= 0 || tileH <= 0) return kResultSuccess;
    }
    CImNav tilePixels(tile, nullptr);
    if (tile && !tilePixels.Row(0)) return kResultNoMemory;
    const int32_t tileX0 = tile ? FloorMod(left, tileW) : 0;
    int32_t tileY = tile ? FloorMod(top, tileH) : 0;

    for (int32_t j = 0; j < out.height; ++j) {
        uint32_t* row = out.Row(j);
        const int32_t y = top + j;
        if (tile) {
            const uint32_t* src = tilePixels.Row(tileY);
            int32_t tx = tileX0;
            for (int32_t i = 0; i < out.width; ++i) {
                row[i] = src[tx];
                if (++tx == tileW) tx = 0;
            }
            if (++tileY == tileH) tileY = 0;
        } else {
            for (int32_t i = 0; i < out.width; ++i) row[i] = colour;
        }

        switch (kind) {
        case eGradientKind::kNone: break;
        case eGradientKind::kVertical: {
            if (h <= 0) break;
            uint32_t g = 0;
            (void)gradient->Sample(&g, y < 0 ? 0 : y >= h ? h - 1 : y, h);
            for (int32_t i = 0; i < out.width; ++i) row[i] = CoverWithGradient(row[i], g, opacityPlusOne);
            break;
        }
        case eGradientKind::kLinear: {
            int64_t v = int64_t(start) + int64_t(left) * stepX + int64_t(y) * stepY;
            for (int32_t i = 0; i < out.width; ++i, v += stepX)
                row[i] = CoverWithGradient(row[i], table[ClampIndex(v >> 16)], opacityPlusOne);
            break;
        }
        case eGradientKind::kRadial: {
            // The squared distance is exact in double for any real root size and cannot overflow for
            // a centre far outside it.
            const double dy = double(int64_t(y) - centreY);
            for (int32_t i = 0; i < out.width; ++i) {
                const double dx = double(int64_t(left) + i - centreX);
                const float index = std::rint(std::sqrt(float(dx * dx + dy * dy)) * scale);
                const int32_t k = index >= float(kLastIndex) ? kLastIndex : int32_t(index);
                row[i] = CoverWithGradient(row[i], table[k], opacityPlusOne);
            }
            break;
        }
        }
    }
    return kResultSuccess;
}
