#pragma once
// gCRandom: a fast 16-bit generator made of two multiply-with-carry streams (integer multiplies and
// shifts only). A generator that is never seeded starts with both states 0.
#include <cstdint>

class gCRandom {
public:
    // The next value in 0..65535.
    uint32_t Next()
    {
        s1 = (s1 & 0xFFFFu) * 36969u + (s1 >> 16) + 214013u;
        s2 = (s2 & 0xFFFFu) * 18000u + (s2 >> 16) + 0x9E3779B9u;
        return (s1 ^ s2) & 0xFFFFu;
    }
    // Next() / 65535: 0 to 1 inclusive.
    float NextFloat() { return float(Next()) / 65535.0f; }
    // Seeds both states (each below 65536) from the calendar clock; returns the new s1.
    uint32_t Seed();

    uint32_t s1 = 0;
    uint32_t s2 = 0;
};
