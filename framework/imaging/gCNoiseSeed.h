#pragma once
// Deterministic, seeded 2-D value noise in 16-bit fixed point, and the lattice hash that every
// noise type shares. All arithmetic is on 32-bit words with wrap-around, so results are identical
// on every machine.
#include <cstdint>

#include "framework/core/gCRandom.h"

namespace gNoiseMath {

constexpr uint32_t kK = 0x9E3779B9u;
constexpr uint32_t kM = 214013u;
constexpr uint32_t kP = 0xD5B132B9u; // kK * 257 modulo 2^32

// Row hash of lattice column i with seed s.
inline uint32_t RowHash(uint32_t s, int32_t i)
{
    const uint32_t u = uint32_t(i);
    return (s + kM * u + kK) * (u + kK) * kP;
}
// Column factor of lattice row j.
inline uint32_t ColumnFactor(int32_t j)
{
    const uint32_t u = uint32_t(j);
    return (kM * u + kK) * (u + kK);
}
inline uint32_t Hash(uint32_t s, int32_t i, int32_t j)
{
    const uint32_t a = RowHash(s, i);
    return a ^ (ColumnFactor(j) * a);
}
inline uint32_t Fold16(uint32_t h) { return ((h >> 16) ^ h) & 0xFFFFu; }
// The 16-bit lattice value V(i, j).
inline uint32_t Value(uint32_t s, int32_t i, int32_t j) { return Fold16(Hash(s, i, j)); }

// The smoothstep fade 3t^2 - 2t^3 on a 16-bit fraction, in 32-bit wrap-around arithmetic (callers
// that pass more than 16 bits get the wrapped value on purpose).
inline uint32_t Fade(uint32_t u) { return ((((u * u) >> 16) * (0x18000u - u)) * 2u) >> 16; }

// Linear interpolation by a 16-bit weight; a falling step rounds towards minus infinity.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t t) { return (a + (((b - a) * t) >> 16)) & 0xFFFFu; }

} // namespace gNoiseMath

// The receiver of the evaluated noise functions: only the seed word is read.
class gCNoiseSeed {
public:
    // Smoothed value noise at signed 16.16 coordinates (integer part = lattice cell); 0..65535.
    uint32_t ValueNoise(int32_t x, int32_t y) const;
    // Five octaves of value noise; 0 to 17 * 31 * 65535 / 512 (slightly above 65535).
    uint32_t FractalNoise(int32_t x, int32_t y) const;
    // The octave sum through the marble curve; 0..65280.
    uint32_t MarbleNoise(int32_t x, int32_t y) const;

    uint32_t s = 0;

private:
    uint32_t OctaveSum(int32_t x, int32_t y) const;
};

// A gradient vector of the Perlin noise types, scaled to 32767.
struct gCNoiseGradient {
    int32_t x = 0;
    int32_t y = 0;
};

constexpr int32_t kNoiseGradientCount = 4096;

// Process-wide noise state (UI thread only): the seed of every noise type (its first word) and the
// gradient table, zero until the first noise-settings object fills it.
extern gCRandom gNoiseSeed;
extern gCNoiseGradient gNoiseGradients[kNoiseGradientCount];

// Fills gNoiseGradients once: only while record 0 is still {0, 0}.
void gFillNoiseGradients();
