#pragma once
// Reproducible random ARGB words for tests that compare two ways of computing the same pixels:
// alphas of 0 and 255 come often, since the pixel rules treat them apart.
#include <cstdint>
#include <vector>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

struct RandomPixels {
    uint32_t seed = 0x9E3779B9u;
    uint32_t Next()
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    }
    uint32_t WithAlpha(uint32_t a) { return a << 24 | (Next() & 0x00FFFFFFu); }
    uint32_t Pixel()
    {
        const uint32_t w = Next();
        switch (w & 7) {
        case 0: return w & 0x00FFFFFFu;
        case 1: return w | 0xFF000000u;
        case 2: return (w & 0x01000000u) ? 0xFFFFFFFFu : 0;
        default: return w;
        }
    }
};

// The pixels of a 32-bit image row by row.
inline std::vector<uint32_t> ImagePixels(CImage& image)
{
    CImNav nav(&image, nullptr);
    std::vector<uint32_t> out;
    for (int y = 0; y < nav.height; ++y)
        for (int x = 0; x < nav.width; ++x) out.push_back(nav.Row(y)[x]);
    return out;
}
