#pragma once
// Integer and float points. Plain records: every operation returns a new value (or writes it to an
// out argument) and leaves its operands alone. Integer sums wrap modulo 2^32 rather than overflow.
#include <cstdint>

struct gCPoint {
    int32_t x = 0;
    int32_t y = 0;

    gCPoint operator+(const gCPoint& p) const { return {Wrap(int64_t(x) + p.x), Wrap(int64_t(y) + p.y)}; }
    gCPoint operator-(const gCPoint& p) const { return {Wrap(int64_t(x) - p.x), Wrap(int64_t(y) - p.y)}; }
    gCPoint Negate() const { return {Wrap(-int64_t(x)), Wrap(-int64_t(y))}; }
    gCPoint Copy() const { return {x, y}; }
    // out = (x / d, y / d), truncating toward zero; returns out. Division by 0 gives 0 and
    // INT32_MIN / -1, which does not fit, saturates.
    gCPoint* Divide(gCPoint* out, int32_t d) const
    {
        const gCPoint q{DivideValue(x, d), DivideValue(y, d)};
        *out = q;
        return out;
    }

    bool operator==(const gCPoint&) const = default;

    static int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }

private:
    static int32_t DivideValue(int32_t v, int32_t d)
    {
        if (d == -1 && v == INT32_MIN) return INT32_MAX;
        return d == 0 ? 0 : v / d;
    }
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
