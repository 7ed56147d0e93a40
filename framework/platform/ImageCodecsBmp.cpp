// BMP and ICO: our own reader and writer of device-independent bitmaps.
#include <algorithm>
#include <cstring>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecsInternal.h"

namespace platform::codecs {

namespace {

constexpr int64_t kMaxFileBytes = int64_t(1) << 30;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
int32_t S32(const uint8_t* p) { return int32_t(U32(p)); }

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One colour channel described by a bit mask.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    uint8_t Get(uint32_t px) const
    {
        if (!max) return 0;
        const uint32_t v = (px & mask) >> shift;
        return uint8_t((uint64_t(v) * 255 + max / 2) / max);
    }
};

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

// Decodes a DIB (info header, palette, pixels) held in data[0..size). pixelOffset < 0 means the pixels
// follow the palette. An icon's DIB holds twice its height (colour rows, then the 1-bit mask).
int32_t DecodeDib(const uint8_t* data, int64_t size, int64_t pixelOffset, bool icon, CodecImage& out)
{
    if (size < 12) return kCodecBadData;
    const uint32_t headerSize = U32(data);
    int64_t w, h;
    uint32_t bpp, compression = kRgb, colours = 0;
    int32_t xppm = 0, yppm = 0;
    int paletteEntryBytes = 4;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool haveMasks = false;
    if (headerSize == 12) {
        w = U16(data + 4);
        h = int16_t(U16(data + 6));
        bpp = U16(data + 10);
        paletteEntryBytes = 3;
    } else if (headerSize >= 40 && headerSize <= 124 && size >= headerSize) {
        w = S32(data + 4);
        h = S32(data + 8);
        bpp = U16(data + 14);
        compression = U32(data + 16);
        xppm = S32(data + 24);
        yppm = S32(data + 28);
        colours = U32(data + 32);
        if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i) masks[i] = U32(data + 40 + 4 * i);
            haveMasks = true;
        }
        if (headerSize >= 56) masks[3] = U32(data + 52);
    } else {
        return kCodecBadData;
    }
    int64_t at = headerSize;
    if (!haveMasks && (compression == kBitfields || compression == kAlphaBitfields)) {
        const int n = compression == kAlphaBitfields ? 4 : 3;
        if (at + 4 * n > size) return kCodecBadData;
        for (int i = 0; i < n; ++i) masks[i] = U32(data + at + 4 * i);
        at += 4 * n;
        haveMasks = true;
    }
    if (icon) h /= 2;
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0) return kCodecBadData;
    if (int32_t rc = CheckSize(w, h)) return rc;

    const bool paletted = bpp == 1 || bpp == 4 || bpp == 8;
    if (!paletted && bpp != 16 && bpp != 24 && bpp != 32) return kCodecBadData;
    if (compression == kRle8 && bpp != 8) return kCodecBadData;
    if (compression == kRle4 && bpp != 4) return kCodecBadData;
    if ((compression == kBitfields || compression == kAlphaBitfields) && bpp != 16 && bpp != 32) return kCodecBadData;
    if (compression > kBitfields && compression != kAlphaBitfields) return kCodecBadData;

    uint32_t palette[256] = {};
    if (paletted) {
        const uint32_t most = 1u << bpp;
        const uint32_t n = (colours == 0 || colours > most) ? most : colours;
        if (at + int64_t(n) * paletteEntryBytes > size) return kCodecBadData;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* p = data + at + int64_t(i) * paletteEntryBytes;
            palette[i] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        at += int64_t(n) * paletteEntryBytes;
    }
    if (!haveMasks || (compression != kBitfields && compression != kAlphaBitfields)) {
        if (bpp == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
        } else if (bpp == 32) {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
            // A plain 32-bit bitmap has no alpha unless its header says so; a 32-bit icon always
            // carries its alpha in the top byte (its AND mask is not applied).
            if (icon) masks[3] = 0xFF000000u;
            else if (compression == kRgb && !(headerSize >= 56)) masks[3] = 0;
        }
    }
    if (pixelOffset >= 0) at = pixelOffset;
    if (at > size) return kCodecBadData;

    // The data the header promises must be there before anything is allocated for it: every
    // uncompressed row, or enough run-length codes to paint the image (a two-byte code paints at most
    // 255 pixels, so at least one byte for every 128 pixels).
    const int64_t stride = ((w * bpp + 31) / 32) * 4;
    const bool rle = compression == kRle8 || compression == kRle4;
    if (!rle && stride * h > size - at) return kCodecBadData;
    if (rle && (w * h + 127) / 128 > size - at) return kCodecBadData;
    if (int32_t rc = Allocate(out, w, h, PixelFormat::kArgb32)) return rc;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(out.Rows());
    auto dstRow = [&](int64_t fileRow) { return pixels + (topDown ? fileRow : h - 1 - fileRow) * w; };

    const uint8_t* src = data + at;
    const int64_t left = size - at;
    if (rle) {
        if (topDown) return kCodecBadData;
        // Pixels never reached stay transparent black, as the format leaves them undefined.
        int64_t x = 0, y = 0, i = 0;
        // A run paints only its pixels on the row: the rest of it costs nothing, however many codes
        // the file spends past the row's end. The pixels the loop walked are charged.
        auto run = [&](int count, auto&& index) {
            const int64_t n = std::clamp<int64_t>(w - x, 0, count);
            int64_t k = 0;
            for (; k < n; ++k) dstRow(y)[x + k] = palette[index(int(k)) & 0xFF];
            x += count;
            return ChargeDecodeWork(k);
        };
        while (i + 1 < left && y < h) {
            const uint8_t count = src[i], value = src[i + 1];
            i += 2;
            if (count) {
                if (!run(count, [&](int k) { return compression == kRle8 ? value : ((k & 1) ? value & 0x0F : value >> 4); }))
                    return kCodecBadData;
            } else if (value == 0) {
                x = 0, ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (i + 1 >= left) return kCodecBadData;
                x += src[i], y += src[i + 1];
                i += 2;
            } else {
                const int64_t bytes = compression == kRle8 ? value : (value + 1) / 2;
                if (i + bytes > left) return kCodecBadData;
                const uint8_t* codes = src + i;
                if (!run(value, [&](int k) {
                        return compression == kRle8 ? codes[k] : ((k & 1) ? codes[k / 2] & 0x0F : codes[k / 2] >> 4);
                    }))
                    return kCodecBadData;
                i += (bytes + 1) & ~int64_t(1);
            }
        }
    } else {
        const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
        for (int64_t fy = 0; fy < h; ++fy) {
            const uint8_t* row = src + fy * stride;
            uint32_t* d = dstRow(fy);
            if (!ChargeDecodeWork(w)) return kCodecBadData;
            for (int64_t x = 0; x < w; ++x) {
                switch (bpp) {
                case 1: d[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
                case 4: d[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
                case 8: d[x] = palette[row[x]]; break;
                case 24: d[x] = 0xFF000000u | (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]; break;
                default: {
                    const uint32_t px = bpp == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                    const uint32_t alpha = masks[3] ? a.Get(px) : 0xFF;
                    d[x] = (alpha << 24) | (uint32_t(r.Get(px)) << 16) | (uint32_t(g.Get(px)) << 8) | b.Get(px);
                    break;
                }
                }
            }
        }
        if (icon) {
            // The AND mask follows the colour rows; a set bit makes the pixel transparent. A 32-bit icon
            // carries its own alpha, unless every alpha byte is 0: then it is opaque and masked.
            bool masked = bpp < 32;
            if (!masked) {
                masked = true;
                for (int64_t i = 0; i < w * h && masked; ++i) masked = (pixels[i] >> 24) == 0;
                if (masked)
                    for (int64_t i = 0; i < w * h; ++i) pixels[i] |= 0xFF000000u;
            }
            const int64_t maskStride = ((w + 31) / 32) * 4;
            const int64_t maskAt = stride * h;
            if (masked && maskAt + maskStride * h <= left) {
                for (int64_t fy = 0; fy < h; ++fy) {
                    const uint8_t* row = src + maskAt + fy * maskStride;
                    uint32_t* d = dstRow(fy);
                    for (int64_t x = 0; x < w; ++x)
                        if ((row[x >> 3] >> (7 - (x & 7))) & 1) d[x] = 0;
                }
            }
        }
    }
    out.dpiX = DpiFromPixelsPerMetre(xppm);
    out.dpiY = DpiFromPixelsPerMetre(yppm);
    return kCodecOk;
}

// The icon entry the decoder takes: the largest, then the deepest, of those whose bytes lie within the
// file's size. entry(i, e) fetches the 16 bytes of directory entry i.
template <class Entry>
int32_t PickIconEntry(int count, int64_t size, Entry&& entry, int64_t* offset, int64_t* bytes)
{
    if (count == 0 || 6 + 16 * int64_t(count) > size) return kCodecBadData;
    int64_t bestArea = -1, bestBpp = -1;
    *offset = -1;
    for (int i = 0; i < count; ++i) {
        uint8_t e[16];
        if (int32_t rc = entry(i, e)) return rc;
        const int64_t area = int64_t(e[0] ? e[0] : 256) * (e[1] ? e[1] : 256);
        const int64_t bpp = U16(e + 6);
        const int64_t n = U32(e + 8), at = U32(e + 12);
        if (n == 0 || at + n > size) continue;
        if (area > bestArea || (area == bestArea && bpp > bestBpp)) bestArea = area, bestBpp = bpp, *bytes = n, *offset = at;
    }
    return *offset < 0 ? kCodecBadData : kCodecOk;
}

// The sides a DIB's info header gives, as the decoder reads them (an icon's DIB holds twice its
// height; a negative height is a top-down image). False for a header the decoder refuses.
bool DibSize(const uint8_t* data, int64_t size, bool icon, int64_t* w, int64_t* h)
{
    if (size < 12) return false;
    const uint32_t headerSize = U32(data);
    if (headerSize == 12) {
        *w = U16(data + 4);
        *h = int16_t(U16(data + 6));
    } else if (headerSize >= 40 && headerSize <= 124) {
        *w = S32(data + 4);
        *h = S32(data + 8);
    } else {
        return false;
    }
    if (icon) *h /= 2;
    if (*h < 0) *h = -*h;
    return *w > 0 && *h > 0;
}

} // namespace

int32_t ReadSizeBmp(CodecStream& stream, int64_t* w, int64_t* h)
{
    // The file header and the start of the info header, up to its height.
    uint8_t head[26];
    if (int32_t rc = ReadHeaderAt(stream, stream.Tell(), head, sizeof head)) return rc;
    if (head[0] != 'B' || head[1] != 'M') return kCodecBadData;
    return DibSize(head + 14, sizeof head - 14, false, w, h) ? kCodecOk : kCodecBadData;
}

int32_t ReadSizeIco(CodecStream& stream, int64_t* w, int64_t* h)
{
    const int64_t base = stream.Tell();
    const int64_t length = stream.Length();
    if (base < 0 || length < 0) return kCodecReadWriteFailed;
    const int64_t size = length - base;
    uint8_t head[6];
    if (int32_t rc = ReadHeaderAt(stream, base, head, sizeof head)) return rc;
    if (U16(head) != 0 || (U16(head + 2) != 1 && U16(head + 2) != 2)) return kCodecBadData;
    int64_t offset = 0, bytes = 0;
    auto entry = [&](int i, uint8_t* e) { return ReadHeaderAt(stream, base + 6 + 16 * int64_t(i), e, 16); };
    if (int32_t rc = PickIconEntry(U16(head + 4), size, entry, &offset, &bytes)) return rc;
    // Enough for a PNG's IHDR chunk or a DIB's sides, never more than the entry holds.
    uint8_t data[24] = {};
    const int64_t n = std::min<int64_t>(bytes, sizeof data);
    if (int32_t rc = ReadHeaderAt(stream, base + offset, data, n)) return rc;
    if (IdentifyBytes(data, n) == kPng) return PngHeaderSize(data, n, w, h) ? kCodecOk : kCodecBadData;
    return DibSize(data, n, true, w, h) ? kCodecOk : kCodecBadData;
}

int32_t DecodeBmp(CodecStream& stream, CodecImage& out)
{
    std::vector<uint8_t> file;
    if (int32_t rc = ReadRest(stream, file, kMaxFileBytes)) return rc;
    if (file.size() < 26 || file[0] != 'B' || file[1] != 'M') return kCodecBadData;
    const int64_t offset = int64_t(U32(file.data() + 10)) - 14;
    if (offset < 12) return kCodecBadData;
    return DecodeDib(file.data() + 14, int64_t(file.size()) - 14, offset, false, out);
}

int32_t DecodeIco(CodecStream& stream, CodecImage& out)
{
    std::vector<uint8_t> file;
    if (int32_t rc = ReadRest(stream, file, kMaxFileBytes)) return rc;
    const int64_t size = int64_t(file.size());
    if (size < 6 || U16(file.data()) != 0 || (U16(file.data() + 2) != 1 && U16(file.data() + 2) != 2))
        return kCodecBadData;
    int64_t offset = 0, bytes = 0;
    auto entry = [&](int i, uint8_t* e) {
        std::memcpy(e, file.data() + 6 + 16 * i, 16);
        return kCodecOk;
    };
    if (int32_t rc = PickIconEntry(U16(file.data() + 4), size, entry, &offset, &bytes)) return rc;
    const uint8_t* data = file.data() + offset;
    if (IdentifyBytes(data, bytes) == kPng) {
        MemoryCodecStream inner(data, bytes);
        return DecodePng(inner, PixelFormat::kArgb32, out);
    }
    return DecodeDib(data, bytes, -1, true, out);
}

int32_t EncodeBmp(CodecStream& stream, const PixelView& view, const EncodeOptions& options)
{
    const bool colour = view.format == PixelFormat::kArgb32;
    const int64_t w = view.width, h = view.height;
    const uint32_t headerSize = colour ? 108 : 40;
    const uint32_t paletteBytes = colour ? 0 : 1024;
    const int64_t stride = colour ? w * 4 : ((w + 3) / 4) * 4;
    const int64_t imageBytes = stride * h;
    const int64_t offset = 14 + headerSize + paletteBytes;
    if (offset + imageBytes > int64_t(UINT32_MAX)) return kCodecReadWriteFailed;

    std::vector<uint8_t> head;
    head.push_back('B');
    head.push_back('M');
    Put32(head, uint32_t(offset + imageBytes));
    Put32(head, 0);
    Put32(head, uint32_t(offset));
    Put32(head, headerSize);
    Put32(head, uint32_t(w));
    Put32(head, uint32_t(h)); // bottom-up
    Put16(head, 1);
    Put16(head, colour ? 32 : 8);
    Put32(head, colour ? kBitfields : kRgb);
    Put32(head, uint32_t(imageBytes));
    Put32(head, PixelsPerMetreFromDpi(options.dpiX));
    Put32(head, PixelsPerMetreFromDpi(options.dpiY));
    Put32(head, colour ? 0 : 256);
    Put32(head, 0);
    if (colour) {
        Put32(head, 0x00FF0000);
        Put32(head, 0x0000FF00);
        Put32(head, 0x000000FF);
        Put32(head, 0xFF000000);
        Put32(head, 0x73524742); // sRGB colour space
        head.resize(14 + headerSize, 0);
    } else {
        for (uint32_t i = 0; i < 256; ++i) Put32(head, i * 0x010101u);
    }
    if (!stream.Write(head.data(), int64_t(head.size()))) return kCodecReadWriteFailed;

    std::vector<uint8_t> row(size_t(stride), 0);
    for (int64_t y = h - 1; y >= 0; --y) {
        const uint8_t* src = view.pixels + y * int64_t(view.strideBytes);
        if (colour)
            std::memcpy(row.data(), src, size_t(w * 4));
        else
            for (int32_t x = 0; x < w; ++x) row[size_t(x)] = GreyAt(view, src, x);
        if (!stream.Write(row.data(), stride)) return kCodecReadWriteFailed;
    }
    return kCodecOk;
}

} // namespace platform::codecs
