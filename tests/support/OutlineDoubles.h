#pragma once
// Shared by the tool outline and cursor manager tests: a lighting double whose result depends on
// the normal, a sink that records invalidated rectangles, and golden PNG comparison (GoldenImage.h).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tools/cursor/CToolOutline.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/ImageCodecs.h"
#include "tests/support/GoldenImage.h"

namespace outline {

// A light from the upper left and in front, with a small highlight.
class TestShader : public COutlineShader {
public:
    void ShadePixel(const float n[3], CPixel* colour, int32_t specularLevel) override
    {
        ++calls;
        lastLevel = specularLevel;
        float diffuse = -0.48f * n[0] - 0.6f * n[1] - 0.64f * n[2];
        if (diffuse < 0.0f) diffuse = 0.0f;
        const float highlight = 60.0f * diffuse * diffuse * diffuse * diffuse;
        CPixel out = *colour & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const float v = float((*colour >> shift) & 0xFF) * (0.3f + 0.7f * diffuse) + highlight;
            const long c = std::lrintf(v);
            out |= CPixel(c > 255 ? 255 : (c < 0 ? 0 : c)) << shift;
        }
        *colour = out;
    }
    int32_t calls = 0;
    int32_t lastLevel = -1;
};

// Lights every pixel white: a painted channel over black then equals the coverage.
class WhiteShader : public COutlineShader {
public:
    void ShadePixel(const float*, CPixel* colour, int32_t) override { *colour |= 0x00FFFFFFu; }
};

class RecordingSink : public COutlineSink {
public:
    void AddRect(const gCRect& rect) override { rects.push_back(rect); }
    bool Covers(int32_t x, int32_t y) const
    {
        for (const gCRect& r : rects)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    }
    std::vector<gCRect> rects;
};

// A w x h image with a colour ramp, so that tinting and blending show in every channel.
inline void FillRamp(CImage& image)
{
    CImNav nav(&image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x)
            nav.Row(y)[x] = gMakePixel(255, uint32_t(x * 5) & 0xFF, uint32_t(y * 5) & 0xFF, 0x50);
}

using tztest::ExpectGolden;
using tztest::PixelsOf;

} // namespace outline
