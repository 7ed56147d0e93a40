#pragma once
// Shared by the tool outline and cursor manager tests: a lighting double whose result depends on
// the normal, a sink that records invalidated rectangles, and golden PNG comparison.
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

inline std::vector<CPixel> PixelsOf(CImage& image)
{
    CImNav nav(&image, nullptr);
    std::vector<CPixel> out;
    for (int32_t y = 0; y < nav.height; ++y) out.insert(out.end(), nav.Row(y), nav.Row(y) + nav.width);
    return out;
}

// Compares the image with tests/data/<name>.png exactly. With TINTORA_UPDATE_GOLDEN set the file is
// written instead (and the test passes).
inline void ExpectGolden(CImage& image, const std::string& name)
{
    const std::string path = std::string(TINTORA_SOURCE_DIR) + "/tests/data/" + name + ".png";
    std::vector<CPixel> pixels = PixelsOf(image);
    platform::BuiltinImageCodecs codecs;
    if (std::getenv("TINTORA_UPDATE_GOLDEN")) {
        platform::MemoryCodecStream out;
        const platform::PixelView view{image.width, image.height, image.width * 4, platform::PixelFormat::kArgb32,
                                       reinterpret_cast<const uint8_t*>(pixels.data())};
        const auto* png = platform::BuiltinImageCodecs::ByDescription("PNG");
        ASSERT_NE(png, nullptr);
        ASSERT_EQ(codecs.Encode(out, png->clsid, view, platform::EncodeOptions{}), 0);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.bytes.data()),
                                                    std::streamsize(out.bytes.size()));
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << path;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    platform::MemoryCodecStream in(bytes.data(), int64_t(bytes.size()));
    platform::CodecImage golden;
    ASSERT_EQ(codecs.Decode(in, platform::PixelFormat::kArgb32, golden), 0) << path;
    ASSERT_EQ(golden.width, image.width);
    ASSERT_EQ(golden.height, image.height);
    std::vector<CPixel> expected(size_t(golden.width) * size_t(golden.height));
    ASSERT_EQ(golden.pixels.size(), expected.size() * 4);
    std::memcpy(expected.data(), golden.pixels.data(), golden.pixels.size());
    int32_t differing = 0;
    size_t first = 0;
    for (size_t i = expected.size(); i-- > 0;)
        if (expected[i] != pixels[i]) {
            ++differing;
            first = i;
        }
    EXPECT_EQ(differing, 0) << name << ": first difference at x " << first % size_t(image.width) << ", y "
                            << first / size_t(image.width);
}

} // namespace outline
