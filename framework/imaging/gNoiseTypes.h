#pragma once
// The library behind the noise-type and blend-mode numbers of a noise-settings object: 38 noise
// functions, each turning a point (x, y) in noise units into a 16-bit intensity, and the blend
// modes that combine a new intensity into an existing 16-bit value. Every type reads the seed from
// the first word of gNoiseSeed; the Perlin types also read gNoiseGradients.
#include <cstdint>

// Returns an integer whose low 16 bits are the intensity (the upper bits carry no meaning).
using gNoiseFunction = int32_t (*)(float x, float y);

// Stores ((65536 - amount) * *value + amount * op(*value, intensity)) >> 16 into *value;
// intensity is taken modulo 65536, amount is 0..65536.
using gNoiseBlendFunction = void (*)(uint16_t* value, uint32_t intensity, uint32_t amount);

constexpr int32_t kNoiseTypeCount = 38;

// The function of types 0..37; null for any other number.
gNoiseFunction gNoiseTypeFunction(int32_t type);

// The blend function of mode 0..9 and of every mode from 12 up (which stores the intensity unmixed);
// null for modes 10 and 11 (11 draws a second noise type instead). CNoise::GetBlendFunction.
gNoiseBlendFunction gGetNoiseBlendFunction(int32_t mode);

// The program's list of type names: entry 0 "No Noise", entries 1 to 38 name types 0 to 37, entry 39
// "Noise Count".
extern const char* const gNoiseTypeNames[kNoiseTypeCount + 2];

// V(i, j) / 65535 with the current seed.
float gNoiseLatticeValue(int32_t i, int32_t j);
// One-dimensional value noise at a 16.16 coordinate with the current seed; 0..65535.
uint32_t gNoiseValue1D(int32_t x);
// Perlin gradient noise (type 12); the low 16 bits are the intensity.
uint32_t gPerlinNoise(float x, float y);
