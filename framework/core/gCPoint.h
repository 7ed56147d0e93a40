#pragma once
// Integer and float points. Plain records: every operation returns a new value and leaves its
// operands alone. Integer sums wrap modulo 2^32 rather than overflow.
#include <cstdint>

struct gCPoint {
    int32_t x = 0;
    int32_t y = 0;

    gCPoint operator+(const gCPoint& p) const { return {Wrap(int64_t(x) + p.x), Wrap(int64_t(y) + p.y)}; }
    gCPoint operator-(const gCPoint& p) const { return {Wrap(int64_t(x) - p.x), Wrap(int64_t(y) - p.y)}; }
    gCPoint Negate() const { return {Wrap(-int64_t(x)), Wrap(-int64_t(y))}; }
    gCPoint Copy() const { return {x, y}; }

    bool operator==(const gCPoint&) const = default;

    static int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }
};

struct gCFPoint {
    float x = 0.0f;
    float y = 0.0f;

    gCFPoint operator+(const gCFPoint& p) const { return {x + p.x, y + p.y}; }
    gCFPoint operator-(const gCFPoint& p) const { return {x - p.x, y - p.y}; }
    gCFPoint operator*(float f) const { return {x * f, y * f}; }
    gCFPoint operator/(float f) const { return {x / f, y / f}; }
    gCFPoint MulComponents(const gCFPoint& p) const { return {x * p.x, y * p.y}; }
    gCFPoint Negate() const { return {-x, -y}; }
    gCFPoint Copy() const { return {x, y}; }

    bool operator==(const gCFPoint&) const = default;
};
