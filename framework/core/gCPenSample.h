#pragma once
// gCPenSample: one pen sample {x, y, pressure 0..1, tilt (1 upright), rotation (fraction of a turn),
// from-tablet flag}. The coordinates are whatever the reader or the caller made them (client,
// screen or canvas pixels). A plain record; the arithmetic below returns new samples.
#include <cstdint>

struct gCPenSample {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 0.0f;
    float tilt = 1.0f;
    float rotation = 0.0f;
    int32_t fromTablet = 0;

    // x, y, pressure and tilt component by component; the left operand's rotation; fromTablet is
    // set when either operand has it.
    gCPenSample operator+(const gCPenSample& p) const
    {
        return {x + p.x, y + p.y, pressure + p.pressure, tilt + p.tilt, rotation, (fromTablet | p.fromTablet) ? 1 : 0};
    }
    gCPenSample operator-(const gCPenSample& p) const
    {
        return {x - p.x, y - p.y, pressure - p.pressure, tilt - p.tilt, rotation, (fromTablet | p.fromTablet) ? 1 : 0};
    }
    // x, y, pressure and tilt scaled; rotation and fromTablet kept.
    gCPenSample operator*(float f) const { return {x * f, y * f, pressure * f, tilt * f, rotation, fromTablet}; }
    gCPenSample operator/(float f) const { return {x / f, y / f, pressure / f, tilt / f, rotation, fromTablet}; }

    void Assign(const gCPenSample& other) { *this = other; }

    bool operator==(const gCPenSample&) const = default;
};
