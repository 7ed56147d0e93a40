#pragma once
// Integer and float rectangles {left, top, right, bottom}. Width is right - left and height
// bottom - top: right and bottom lie just outside. Plain records (value-initialise to zero them);
// every operation returns a new value or writes it to an out argument, leaving the rectangle alone.
#include <cmath>
#include <cstdint>

#include "framework/core/gCPoint.h"

struct gCRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    gCPoint TopLeft() const { return {left, top}; }
    gCPoint TopRight() const { return {right, top}; }
    gCPoint BottomLeft() const { return {left, bottom}; }
    gCPoint BottomRight() const { return {right, bottom}; }
    // Halves round towards minus infinity (arithmetic shift); the sum is taken wide so it cannot overflow.
    gCPoint Centre() const
    {
        return {int32_t((int64_t(left) + right) >> 1), int32_t((int64_t(top) + bottom) >> 1)};
    }
    gCPoint GetSize() const { return {gCPoint::Wrap(int64_t(right) - left), gCPoint::Wrap(int64_t(bottom) - top)}; }

    gCRect operator+(const gCPoint& p) const
    {
        return {gCPoint::Wrap(int64_t(left) + p.x), gCPoint::Wrap(int64_t(top) + p.y),
                gCPoint::Wrap(int64_t(right) + p.x), gCPoint::Wrap(int64_t(bottom) + p.y)};
    }
    gCRect operator-(const gCPoint& p) const
    {
        return {gCPoint::Wrap(int64_t(left) - p.x), gCPoint::Wrap(int64_t(top) - p.y),
                gCPoint::Wrap(int64_t(right) - p.x), gCPoint::Wrap(int64_t(bottom) - p.y)};
    }
    // Each edge scaled in single precision and rounded to the nearest integer, halves to even.
    gCRect operator*(float f) const
    {
        return {ScaleEdge(left, f), ScaleEdge(top, f), ScaleEdge(right, f), ScaleEdge(bottom, f)};
    }
    // Intersection. Disjoint rectangles give right < left or bottom < top; callers test for that.
    gCRect operator&(const gCRect& r) const
    {
        return {r.left > left ? r.left : left, r.top > top ? r.top : top,
                r.right < right ? r.right : right, r.bottom < bottom ? r.bottom : bottom};
    }
    // out = {min left, min top, max right, max bottom} of the two; an empty rectangle is not treated
    // specially. out may be either operand. Returns out.
    gCRect* Union(gCRect* out, const gCRect& other) const
    {
        const gCRect r{other.left < left ? other.left : left, other.top < top ? other.top : top,
                       other.right > right ? other.right : right, other.bottom > bottom ? other.bottom : bottom};
        *out = r;
        return out;
    }
    // The bounding box of the rectangle rotated by angle (radians) about its centre, with the shared
    // sine table (filled here when the application has not filled it yet). A null out is ignored.
    void GetRotatedBounds(gCRect* out, float angle) const;

    bool operator==(const gCRect&) const = default;

private:
    // Out-of-range products saturate and NaN becomes 0, so no conversion is undefined.
    static int32_t ScaleEdge(int32_t edge, float f)
    {
        const float scaled = std::nearbyint(float(edge) * f);
        if (!(scaled >= -2147483648.0f)) return scaled < 0.0f ? INT32_MIN : 0;
        if (scaled >= 2147483648.0f) return INT32_MAX;
        return int32_t(scaled);
    }
};

struct gCFRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    gCFPoint TopLeft() const { return {left, top}; }
    gCFPoint TopRight() const { return {right, top}; }
    gCFPoint BottomLeft() const { return {left, bottom}; }
    gCFPoint BottomRight() const { return {right, bottom}; }
    gCFPoint Centre() const { return {(left + right) / 2.0f, (top + bottom) / 2.0f}; }

    gCFRect operator*(float f) const { return {left * f, top * f, right * f, bottom * f}; }
    gCFRect operator/(float f) const { return {left / f, top / f, right / f, bottom / f}; }

    bool operator==(const gCFRect&) const = default;
};
