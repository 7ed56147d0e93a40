#pragma once
// Painting files with previews for the thumbnail tests: pictures made from a pixel function,
// encoded as PNG by the platform codecs, and the files built around them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "framework/platform/ImageCodecs.h"
#include "tests/support/DocumentPaintingFile.h"

namespace testsupport {

using PixelFunction = std::function<uint32_t(int32_t x, int32_t y)>;

// A w x h picture of 0xAARRGGBB words from the function.
inline std::vector<uint32_t> PictureOf(int32_t w, int32_t h, const PixelFunction& pixel)
{
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y);
    return out;
}

// A colourful, opaque test picture: every pixel differs from its neighbours.
inline uint32_t Pattern(int32_t x, int32_t y)
{
    return 0xFF000000u | uint32_t((x * 7 + y * 3) & 0xFF) << 16 | uint32_t((x * 5 + y * 11) & 0xFF) << 8 |
           uint32_t((x * y + 17) & 0xFF);
}

inline FileBytes PngOfPixels(int32_t w, int32_t h, const std::vector<uint32_t>& pixels)
{
    platform::BuiltinImageCodecs codecs;
    const platform::PixelView view{w, h, w * 4, platform::PixelFormat::kArgb32,
                                   reinterpret_cast<const uint8_t*>(pixels.data())};
    platform::MemoryCodecStream out;
    const auto* png = platform::BuiltinImageCodecs::ByDescription("PNG");
    if (!png || codecs.Encode(out, png->clsid, view, platform::EncodeOptions{}) != 0) return {};
    return out.bytes;
}

inline FileBytes PngOfPattern(int32_t w, int32_t h, const PixelFunction& pixel = Pattern)
{
    return PngOfPixels(w, h, PictureOf(w, h, pixel));
}

// A PNG of an 8 x 8 picture whose header (IHDR, its check sum made to match) claims w x h.
inline FileBytes PngClaiming(uint32_t w, uint32_t h)
{
    FileBytes png = PngOfPattern(8, 8);
    // Signature 8 bytes, IHDR length and type 8, its data 13 (width and height first), its CRC 4.
    for (int i = 0; i < 4; ++i) {
        png[size_t(16 + i)] = uint8_t(w >> (24 - 8 * i));
        png[size_t(20 + i)] = uint8_t(h >> (24 - 8 * i));
    }
    const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[size_t(29 + i)] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

// A real w x h PNG of one-bit grey pixels, all black: a few kilobytes for millions of pixels.
inline FileBytes PngOneBit(uint32_t w, uint32_t h)
{
    FileBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&png](const char* type, const FileBytes& data) {
        const uint32_t n = uint32_t(data.size());
        for (int i = 0; i < 4; ++i) png.push_back(uint8_t(n >> (24 - 8 * i)));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uint32_t crc = uint32_t(crc32(0, png.data() + start, uInt(png.size() - start)));
        for (int i = 0; i < 4; ++i) png.push_back(uint8_t(crc >> (24 - 8 * i)));
    };
    FileBytes header(13, 0);
    for (int i = 0; i < 4; ++i) {
        header[size_t(i)] = uint8_t(w >> (24 - 8 * i));
        header[size_t(4 + i)] = uint8_t(h >> (24 - 8 * i));
    }
    header[8] = 1; // bit depth; colour type 0 (grey), no interlace
    const FileBytes rows(size_t(h) * (1 + (size_t(w) + 7) / 8), 0); // filter 0 and black pixels
    uLongf packedSize = compressBound(uLong(rows.size()));
    FileBytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 9) != Z_OK) return {};
    packed.resize(packedSize);
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// A current painting file: the canvas header, the preview, optionally the full painting, and one
// chunk after them as the program writes.
inline FileBytes PaintingWith(const FileBytes& preview, const FileBytes& full = {})
{
    PaintingFileBytes file;
    file.Header().Canvas(640, 480, u"Test");
    file.Chunk(kChunkPreview, preview);
    if (!full.empty()) file.Chunk(kChunkFullComposite, full);
    file.Int(kChunkColour, int32_t(0xFF102030));
    return file.bytes;
}

#ifdef TINTORA_BINARY_DIR
// A folder of its own below the build tree's test folder, emptied first.
inline std::filesystem::path FreshFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(TINTORA_BINARY_DIR) / "test-thumbnails" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
#endif

} // namespace testsupport
