#pragma once
// Pictures in the formats the program never stores inside its own files (everything the codecs
// write but PNG, and a PSD), for the readers that take PNG alone, and a PNG of the same picture
// beside them. Each is a sound w x h picture of one colour: a reader that decoded it would succeed.
// The PSD writer encodes its thumbnail through the image file types: make them under the codec tables
// (PaintingCodecs).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/ImageCodecs.h"

namespace testsupport {

struct EncodedPicture {
    std::string format;
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> EncodedAs(const char* description, int32_t w, int32_t h, uint32_t argb)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), argb);
    platform::PixelView view;
    view.width = w;
    view.height = h;
    view.strideBytes = w * 4;
    view.pixels = reinterpret_cast<const uint8_t*>(pixels.data());
    const platform::ImageCodecInfo* codec = platform::BuiltinImageCodecs::ByDescription(description);
    platform::MemoryCodecStream out;
    if (!codec || platform::BuiltinImageCodecs().Encode(out, codec->clsid, view, {}) != platform::kCodecOk) return {};
    return out.bytes;
}

inline std::vector<uint8_t> PsdOf(int32_t w, int32_t h, uint32_t argb)
{
    CImage image(w, h);
    for (int32_t i = 0; i < w * h; ++i) std::memcpy(image.pixels + 4 * i, &argb, 4);
    gCFileType psd;
    psd.id = kFileTypePsd;
    gCMemFile out;
    if (gEncodeImage(&out, &image, psd, gDefaultImageSaveParams) != 0) return {};
    return std::vector<uint8_t>(out.block->data, out.block->data + out.size);
}

// The foreign pictures: TIFF, JPEG, GIF, BMP and PSD.
inline std::vector<EncodedPicture> ForeignPictures(int32_t w, int32_t h, uint32_t argb)
{
    std::vector<EncodedPicture> out;
    for (const char* format : {"TIFF", "JPEG", "GIF", "BMP"}) out.push_back({format, EncodedAs(format, w, h, argb)});
    out.push_back({"PSD", PsdOf(w, h, argb)});
    return out;
}

inline std::vector<uint8_t> PngPicture(int32_t w, int32_t h, uint32_t argb) { return EncodedAs("PNG", w, h, argb); }

// PNGs no decoder can read, each named: one cut short (two thirds of it), and a PNG signature followed
// by a JPEG of the picture.
inline std::vector<EncodedPicture> UndecodablePngs(int32_t w, int32_t h, uint32_t argb)
{
    const std::vector<uint8_t> whole = PngPicture(w, h, argb);
    std::vector<uint8_t> otherFormat(whole.begin(), whole.begin() + 8);
    const std::vector<uint8_t> jpeg = EncodedAs("JPEG", w, h, argb);
    otherFormat.insert(otherFormat.end(), jpeg.begin(), jpeg.end());
    return {{"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 2 / 3))},
            {"another format after the signature", otherFormat}};
}

} // namespace testsupport
