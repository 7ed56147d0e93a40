#include "framework/shell/gClipboardBitmap.h"

#include <bit>
#include <cstring>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/DecodeBudget.h"

namespace {

constexpr int32_t kNoImage = kResultHandled; // 2
constexpr int32_t kDamaged = kResultInvalidFile;

enum eBitmapCompression : uint32_t { kPlain = 0, kBitFields = 3, kJpeg = 4, kPng = 5 };

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The 8 bits that start at the mask's highest set bit, taken with the mask's own bits.
uint32_t Channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0) return 0;
    const int high = 31 - std::countl_zero(mask);
    const uint32_t v = pixel & mask;
    return (high >= 7 ? v >> (high - 7) : v << (7 - high)) & 0xFFu;
}

// Writes one row of 0xAARRGGBB pixels into a 32-bit or 8-bit (grey) image.
void PutRow(const CImNavBase& nav, int32_t y, const uint32_t* argb, int32_t width)
{
    uint8_t* row = nav.RowBytes(y);
    if (nav.bytesPerPixel == 4) {
        std::memcpy(row, argb, size_t(width) * 4);
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = argb[x];
        row[x] = uint8_t((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    }
}

// Sizes target and fills it row by row; row(y, out) gives source row y (0 = the image's top).
template <class RowSource>
int32_t Fill(CImageBase* target, int32_t width, int32_t height, RowSource&& row)
{
    if (int32_t rc = target->SetSize(width, height)) return rc;
    CImNavBase nav(target, nullptr);
    if (!nav.pixels || (nav.bytesPerPixel != 4 && nav.bytesPerPixel != 1)) return kNoImage;
    std::vector<uint32_t> line(size_t(width), 0);
    for (int32_t y = 0; y < height; ++y) {
        row(y, line.data());
        PutRow(nav, y, line.data(), width);
    }
    return kResultSuccess;
}

} // namespace

int32_t gWriteClipboardBitmap(CImageBase* image, std::vector<uint8_t>* block)
{
    if (!image || !image->pixels || image->IsCompressed() || image->width <= 0 || image->height <= 0) return kNoImage;
    if (image->bytesPerPixel != 4 && image->bytesPerPixel != 1) return kNoImage;
    const int32_t w = image->width;
    const int32_t h = image->height;
    const uint64_t imageBytes = uint64_t(w) * uint64_t(h) * 4;
    if (imageBytes > UINT32_MAX - kClipboardBitmapPixelOffset) return kNoImage;
    block->assign(kClipboardBitmapPixelOffset + imageBytes, 0);
    uint8_t* b = block->data();
    Put32(b + 0, kClipboardBitmapHeaderBytes);
    Put32(b + 4, uint32_t(w));
    Put32(b + 8, uint32_t(-h)); // rows run from top to bottom
    b[12] = 1;                  // planes
    b[14] = 32;                 // bits per pixel
    Put32(b + 16, kBitFields);
    Put32(b + 20, uint32_t(imageBytes));
    Put32(b + 40, 0x00FF0000u);
    Put32(b + 44, 0x0000FF00u);
    Put32(b + 48, 0x000000FFu);
    Put32(b + 52, 0xFF000000u);
    Put32(b + 56, 0x57696E20u); // the system's own colour space
    Put32(b + 108, 4);          // intent: images
    Put32(b + 124, 0x000000FFu);
    Put32(b + 128, 0x0000FF00u);
    Put32(b + 132, 0x00FF0000u);

    CImNavBase nav(image, nullptr);
    if (!nav.pixels) return kNoImage;
    uint8_t* out = b + kClipboardBitmapPixelOffset;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = nav.RowBytes(y);
        for (int32_t x = 0; x < w; ++x, out += 4) {
            const uint32_t p = nav.bytesPerPixel == 4 ? Get32(row + size_t(x) * 4) : 0xFF000000u | row[x] * 0x010101u;
            Put32(out, p);
        }
    }
    return kResultSuccess;
}

int32_t gLoadClipboardPicture(CMemBlock* file, CImageBase* target)
{
    // The paste is one read: it may cost what a sound picture of its header's size needs. A picture
    // whose header cannot be read is not decoded.
    gCMemFile header(file);
    int32_t w = 0, h = 0;
    if (int32_t rc = gReadImageSize(&header, &w, &h)) return rc;
    const platform::DecodeBudget budget(gSoundDecodeWork(w, h));
    if (int32_t rc = gLoadImageFromMemBlock(file, target, nullptr)) return rc;
    // The decoder must keep the header's promise.
    return target->width == w && target->height == h ? kResultSuccess : kResultInvalidFile;
}

int32_t gReadClipboardBitmap(const uint8_t* b, size_t size, CImageBase* target)
{
    if (!target || !b || size <= kClipboardBitmapHeaderBytes) return kNoImage;
    if (Get32(b) != kClipboardBitmapHeaderBytes) return kNoImage;
    // From here the block is in the form the program writes itself: sizes that do not fit the block
    // are damage, which the painter is told of, where a form that is not read is no image.
    const int64_t width = int32_t(Get32(b + 4));
    const int64_t height = int32_t(Get32(b + 8));
    const uint16_t bits = Get16(b + 14);
    const uint32_t compression = Get32(b + 16);

    if (compression == kJpeg || compression == kPng) {
        const uint32_t length = Get32(b + 20);
        if (size < kClipboardBitmapPixelOffset || length == 0 || length > size - kClipboardBitmapPixelOffset ||
            length > uint32_t(INT32_MAX)) {
            return kDamaged;
        }
        gCOSMemBlock file(const_cast<uint8_t*>(b + kClipboardBitmapPixelOffset), int32_t(length));
        return gLoadClipboardPicture(&file, target);
    }

    // Widths and heights as 64-bit magnitudes: INT32_MIN has no 32-bit one.
    const int64_t w = width < 0 ? -width : width;
    const int64_t h = height < 0 ? -height : height;
    if (w == 0 || h == 0 || w > kClipboardBitmapMaxSide || h > kClipboardBitmapMaxSide) return kDamaged;
    const bool topDown = height < 0;
    auto sourceRow = [&](int32_t y) { return topDown ? y : int32_t(h) - 1 - y; };

    if (bits == 32 && (compression == kPlain || compression == kBitFields)) {
        if (uint64_t(kClipboardBitmapPixelOffset) + uint64_t(w * h * 4) > size) return kDamaged;
        const bool fields = compression == kBitFields;
        const uint32_t red = Get32(b + (fields ? 40 : 124));
        const uint32_t green = Get32(b + (fields ? 44 : 128));
        const uint32_t blue = Get32(b + (fields ? 48 : 132));
        const uint32_t alpha = fields ? Get32(b + 52) : 0;
        const uint32_t opaque = Get32(b + 52) == 0 ? 0xFF000000u : 0;
        const uint8_t* pixels = b + kClipboardBitmapPixelOffset;
        return Fill(target, int32_t(w), int32_t(h), [&](int32_t y, uint32_t* out) {
            const uint8_t* row = pixels + size_t(sourceRow(y)) * size_t(w) * 4;
            for (int64_t x = 0; x < w; ++x) {
                const uint32_t p = Get32(row + x * 4);
                out[x] = opaque | Channel(p, alpha) << 24 | Channel(p, red) << 16 | Channel(p, green) << 8 |
                         Channel(p, blue);
            }
        });
    }

    if (bits == 24 && compression == kPlain) {
        // Rows padded to 4 bytes, straight after the header; no alpha.
        const uint64_t rowBytes = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
        if (uint64_t(kClipboardBitmapHeaderBytes) + rowBytes * uint64_t(h) > size) return kDamaged;
        const uint8_t* pixels = b + kClipboardBitmapHeaderBytes;
        return Fill(target, int32_t(w), int32_t(h), [&](int32_t y, uint32_t* out) {
            const uint8_t* row = pixels + size_t(sourceRow(y)) * rowBytes;
            for (int64_t x = 0; x < w; ++x, row += 3) out[x] = 0xFF000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
        });
    }
    return kNoImage;
}
