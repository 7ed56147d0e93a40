#pragma once
// Shared by the image file tests: the codec type tables built from the program's own codecs, and
// small pictures to save and load.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage16.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/ImageCodecs.h"
#include "tests/support/CodecTypeTables.h"

namespace imagefiles {

inline std::vector<platform::ImageCodecInfo> Listed(bool decoders)
{
    std::vector<platform::ImageCodecInfo> list;
    platform::BuiltinImageCodecs codecs;
    EXPECT_TRUE(decoders ? codecs.ListDecoders(list) : codecs.ListEncoders(list));
    return list;
}

class ImageFiles : public ::testing::Test {
protected:
    testsupport::ScopedCodecTables tables{Listed(true), Listed(false)};
};

// A 32-bit picture with varied colours; alpha varies when asked.
inline void Paint(CImage& image, bool alpha)
{
    CImNav nav(&image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) {
            const uint32_t i = uint32_t(y * nav.width + x);
            const uint32_t a = alpha ? 255 - (i * 29) % 256 : 255;
            nav.Row(y)[x] = (a << 24) | ((i * 11 & 0xFF) << 16) | ((y * 53 + i) & 0xFF) << 8 | ((x * 37 + y) & 0xFF);
        }
}

inline void Paint(CImage8& image)
{
    CImNav8 nav(&image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = uint8_t((y * nav.width + x) * 7 + y);
}

inline void Paint(CImage16& image)
{
    CImNav16 nav(&image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = uint16_t((y * nav.width + x) * 4099 + y * 3);
}

// The pixels of an image as bytes, row by row without padding.
inline std::vector<uint8_t> Pixels(CImageBase& image)
{
    CImNavBase nav(&image, nullptr);
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < nav.height; ++y)
        out.insert(out.end(), nav.RowBytes(y), nav.RowBytes(y) + size_t(nav.width) * nav.bytesPerPixel);
    return out;
}

inline std::vector<uint8_t> Bytes(gCMemFile& file)
{
    return std::vector<uint8_t>(file.block->data, file.block->data + file.GetSize());
}

// The data of an "imag" resource: the byte count, then a PNG of a painted w x h picture.
inline std::vector<uint8_t> PngResource(int32_t w, int32_t h)
{
    CImage source(w, h);
    Paint(source, true);
    gCMemFile png;
    EXPECT_EQ(gSaveImageAsType(&png, &source, u"PNG", gDefaultImageSaveParams), 0);
    const std::vector<uint8_t> bytes = Bytes(png);
    std::vector<uint8_t> data;
    for (int shift = 0; shift < 32; shift += 8) data.push_back(uint8_t(bytes.size() >> shift));
    data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}

} // namespace imagefiles
