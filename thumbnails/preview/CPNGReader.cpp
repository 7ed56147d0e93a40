/*
 * Decodes a preview or full-painting PNG to packed 32-bit ARGB and scales it onto a thumbnail
 * canvas. Decode checks the header's size against a pixel budget, chosen by PixelBudgetOf, before
 * any pixels are decoded. Place resamples into a scratch buffer through Resample, which picks a
 * copy, a box average or bilinear filtering, then copies the result opaque into the canvas. Box
 * and Bilinear composite each source pixel over the reader's background as they read it.
 */
#include "thumbnails/preview/CPNGReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "framework/core/gPaintingFormat.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/imaging/gPngSignature.h"
#include "framework/platform/DecodeBudget.h"

int64_t CPNGReader::PixelBudgetOf(uint32_t chunkId)
{
    // Only the full composite chunk gets kFullPixelBudget; every other id gets the preview budget.
    return chunkId == kChunkFullComposite ? kFullPixelBudget : kPreviewPixelBudget;
}

bool CPNGReader::ReadSize(platform::CodecStream& source, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    // Outputs are zeroed first, so a failure leaves 0 x 0; a non-PNG stream never reaches the
    // codec.
    return gIsPngCodecStream(source) && platform::ImageCodecs::Get().ReadSize(source, width, height) == platform::kCodecOk;
}

bool CPNGReader::Decode(platform::CodecStream& source, platform::CodecImage* out, int64_t pixelBudget) const
{
    *out = platform::CodecImage{};
    platform::ImageCodecs& codecs = platform::ImageCodecs::Get();
    int32_t w = 0;
    int32_t h = 0;
    if (!ReadSize(source, &w, &h)) return false;
    // Width times height is computed in 64 bits, so 100000 x 100000 is compared as 10^10 rather
    // than wrapping.
    if (int64_t(w) * int64_t(h) > pixelBudget) return false;
    // The picture is the thumbnail's whole read: it may cost what a sound one of its size needs.
    const platform::DecodeBudget budget(gSoundDecodeWork(w, h));
    platform::CodecImage image;
    // Besides the codec's success, the image must be kArgb32, non-empty and exactly width x height
    // x 4 bytes. Pixels and Resample rely on this when they read it as width x height words.
    if (codecs.Decode(source, platform::PixelFormat::kArgb32, image) != platform::kCodecOk ||
        image.format != platform::PixelFormat::kArgb32 || image.width < 1 || image.height < 1 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4u) {
        return false;
    }
    *out = std::move(image);
    return true;
}

uint32_t CPNGReader::Composite(uint32_t p, uint32_t b)
{
    const uint32_t a = p >> 24;
    // A fully transparent pixel takes the background, and an opaque one stays as it is. In
    // between, red and blue blend together in one word and green on its own. For alpha 128, pixel
    // channel 200 and background 100: 100 + (101 x 128 >> 8) = 150.
    if (a == 0) return b;
    if (a == 255) return p;
    const uint32_t rb = ((b & 0x00FF00FFu) + ((((p & 0x00FF00FFu) + 0x00010001u - (b & 0x00FF00FFu)) * a) >> 8)) &
                        0x00FF00FFu;
    const uint32_t ag = ((b & 0xFF00FF00u) + ((((p >> 8) & 0xFFu) + 1u - ((b >> 8) & 0xFFu)) * a)) & 0xFF00FF00u;
    return ag | rb;
}

uint32_t CPNGReader::Interpolate(uint32_t x, uint32_t y, uint32_t f)
{
    // Red and blue are handled in one word; f = 128 between channels 0 and 200 gives 100.
    const uint32_t rb = ((x & 0x00FF00FFu) + ((((y & 0x00FF00FFu) - (x & 0x00FF00FFu)) * f) >> 8)) & 0x00FF00FFu;
    const uint32_t ag = ((x & 0xFF00FF00u) + f * (((y >> 8) & 0x00FF00FFu) - ((x >> 8) & 0x00FF00FFu))) & 0xFF00FF00u;
    return ag | rb;
}

bool CPNGReader::Resample(uint32_t* destination, int32_t dw, int32_t dh, const uint32_t* source, int32_t sw,
                          int32_t sh) const
{
    if (!destination || !source || dw < 1 || dh < 1 || sw < 1 || sh < 1) return false;
    if (dw == sw && dh == sh) {
        std::memcpy(destination, source, size_t(sw) * size_t(sh) * 4u);
        return true;
    }
    // 16.16 steps in 64 bits: sides up to 100000 overflow 32-bit positions.
    const int64_t sx = (int64_t(sw) << 16) / dw;
    const int64_t sy = (int64_t(sh) << 16) / dh;
    // Box is used only when both steps are at least 2.0 in 16.16. Shrinking 1000 to 128 gives sx =
    // 65536000 / 128 = 512000, about 7.8.
    if (sx >= 0x20000 && sy >= 0x20000) Box(destination, dw, dh, source, sw, sh, sx, sy);
    else Bilinear(destination, dw, dh, source, sw, sh, sx, sy);
    return true;
}

bool CPNGReader::Place(const platform::CodecImage& picture, int32_t tw, int32_t th, uint32_t* canvas, int32_t cw,
                       int32_t ch, int32_t x, int32_t y) const
{
    if (tw < 1 || th < 1 || !canvas) return false;
    std::vector<uint32_t> buffer;
    try {
        buffer.resize(size_t(tw) * size_t(th));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!Resample(buffer.data(), tw, th, Pixels(picture), picture.width, picture.height)) return false;
    // The thumbnail is a screen bitmap: it has no alpha of its own.
    for (int32_t r = std::max(0, -y); r < th && y + r < ch; ++r) {
        const uint32_t* from = buffer.data() + size_t(r) * size_t(tw);
        uint32_t* to = canvas + size_t(y + r) * size_t(cw);
        for (int32_t c = std::max(0, -x); c < tw && x + c < cw; ++c) to[x + c] = from[c] | 0xFF000000u;
    }
    return true;
}

void CPNGReader::Box(uint32_t* destination, int32_t dw, int32_t dh, const uint32_t* source, int32_t sw,
                     int32_t sh, int64_t sx, int64_t sy) const
{
    // Column j of the destination sums source columns columnStart[j] ... columnStart[j + 1] - 1.
    std::vector<int32_t> columnStart(size_t(dw) + 1);
    // With sx = 512000, columnStart runs 0, 7, 15, ..., so destination columns average seven or
    // eight source columns. The min keeps the last end at sw.
    for (int32_t j = 0; j <= dw; ++j) columnStart[size_t(j)] = int32_t(std::min<int64_t>((sx * j) >> 16, sw));
    std::vector<uint64_t> sums(size_t(dw) * 3);
    const uint32_t b = background;
    for (int32_t i = 0; i < dh; ++i) {
        // Rows split the same way, and sums holds each destination column's red, green and blue
        // totals over rows r0 to r1 - 1.
        const int32_t r0 = int32_t(std::min<int64_t>((sy * i) >> 16, sh));
        const int32_t r1 = int32_t(std::min<int64_t>((sy * (i + 1)) >> 16, sh));
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t r = r0; r < r1; ++r) {
            const uint32_t* row = source + size_t(r) * size_t(sw);
            uint64_t* sum = sums.data();
            for (int32_t j = 0; j < dw; ++j, sum += 3) {
                uint32_t red = 0, green = 0, blue = 0; // at most 2^23 pixels a row: no overflow
                for (int32_t c = columnStart[size_t(j)]; c < columnStart[size_t(j) + 1]; ++c) {
                    const uint32_t p = Composite(row[c], b);
                    red += (p >> 16) & 0xFF;
                    green += (p >> 8) & 0xFF;
                    blue += p & 0xFF;
                }
                sum[0] += red;
                sum[1] += green;
                sum[2] += blue;
            }
        }
        uint32_t* out = destination + size_t(i) * size_t(dw);
        const uint64_t rows = uint64_t(r1 - r0);
        for (int32_t j = 0; j < dw; ++j) {
            const uint64_t count = rows * uint64_t(columnStart[size_t(j) + 1] - columnStart[size_t(j)]);
            const uint64_t* sum = &sums[size_t(j) * 3];
            // An empty range gives opaque black instead of a division by zero; every average is
            // truncated.
            out[j] = count == 0 ? 0xFF000000u
                                : 0xFF000000u | uint32_t(sum[0] / count) << 16 | uint32_t(sum[1] / count) << 8 |
                                      uint32_t(sum[2] / count);
        }
    }
}

void CPNGReader::Bilinear(uint32_t* destination, int32_t dw, int32_t dh, const uint32_t* source, int32_t sw,
                          int32_t sh, int64_t sx, int64_t sy) const
{
    // The source position is sx x j + sx - 1.0 when sx is at least 0.5, else sx x j - 0.5.
    // Doubling 100 to 200 gives sx = 0x8000: j = 0 lands at -0.5 and takes the edge, and j = 3
    // lands on column 1 with fx 0.
    const int64_t ox = sx >= 0x8000 ? sx - 0x8000 : 0;
    const int64_t oy = sy >= 0x8000 ? sy - 0x8000 : 0;
    const uint32_t b = background;
    for (int32_t i = 0; i < dh; ++i) {
        const int64_t y = sy * i + oy - 0x8000;
        const uint32_t fy = uint32_t((y >> 8) & 0xFF);
        int64_t top = 0;
        int64_t bottom = 0;
        // A position above the source uses row 0 for both lines, and the last row pairs with
        // itself.
        if (y >= 0) {
            top = std::min<int64_t>(y >> 16, sh - 1); // never past the last row
            bottom = top < sh - 1 ? top + 1 : top;
        }
        const uint32_t* upper = source + size_t(top) * size_t(sw);
        const uint32_t* lower = source + size_t(bottom) * size_t(sw);
        uint32_t* out = destination + size_t(i) * size_t(dw);
        for (int32_t j = 0; j < dw; ++j) {
            const int64_t x = sx * j + ox - 0x8000;
            const uint32_t fx = uint32_t((x >> 8) & 0xFF);
            const int64_t c = x < 0 ? -1 : x >> 16;
            if (c >= 0 && c < sw - 1) {
                const uint32_t t = Interpolate(Composite(upper[c], b), Composite(upper[c + 1], b), fx);
                const uint32_t u = Interpolate(Composite(lower[c], b), Composite(lower[c + 1], b), fx);
                out[j] = Interpolate(t, u, fy);
            } else {
                // Left of the first column, or at the last one, only the vertical blend is done,
                // on the clamped column.
                const int64_t column = c < 0 ? 0 : std::min<int64_t>(c, sw - 1);
                out[j] = Interpolate(Composite(upper[column], b), Composite(lower[column], b), fy);
            }
        }
    }
}
