/*
 * Turns the image into a packed row-by-row pixel vector, then either encodes it as PNG over the
 * golden file or decodes the stored PNG and compares pixel for pixel. The comparison counts every
 * differing pixel and reports the position of the one with the lowest index.
 */
#pragma once
// Golden images: a 32-bit image compared exactly with a PNG under tests/data. With
// TINTORA_UPDATE_GOLDEN set the PNG is written instead (and the test passes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/ImageCodecs.h"

namespace tztest {

inline std::vector<CPixel> PixelsOf(CImage& image)
{
    CImNav nav(&image, nullptr);
    std::vector<CPixel> out;
    // Only width pixels of each row are copied, so any row padding in the image is left out and
    // the vector has the same packed layout as the decoded PNG.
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
        // The stride is width * 4 because pixels holds the rows packed, with no padding between
        // them.
        const platform::PixelView view{image.width, image.height, image.width * 4, platform::PixelFormat::kArgb32,
                                       reinterpret_cast<const uint8_t*>(pixels.data())};
        const auto* png = platform::BuiltinImageCodecs::ByDescription("PNG");
        // A failed ASSERT returns from this function at once, so nothing is written when no PNG
        // encoder is listed.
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
    // The byte count must match before the memcpy, or a decoded picture of another size would
    // overrun expected.
    ASSERT_EQ(golden.pixels.size(), expected.size() * 4);
    std::memcpy(expected.data(), golden.pixels.data(), golden.pixels.size());
    int32_t differing = 0;
    size_t first = 0;
    // Scanning backwards leaves first at the lowest differing index; with a width of 10, index 23
    // is reported as x 3, y 2.
    for (size_t i = expected.size(); i-- > 0;)
        if (expected[i] != pixels[i]) {
            ++differing;
            first = i;
        }
    EXPECT_EQ(differing, 0) << name << ": first difference at x " << first % size_t(image.width) << ", y "
                            << first / size_t(image.width);
}

} // namespace tztest
