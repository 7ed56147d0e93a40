#pragma once
// Image files built byte by byte for the decoder tests: shapes no encoder writes (empty scans, tiles
// larger than their image, compressed data past the last row, codecs the decoders refuse). The
// decoder fuzz targets' seeds of these shapes are written by these same functions (fuzz/corpus/README.md).
#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

using CraftedBytes = std::vector<uint8_t>;

inline void PutBE16(CraftedBytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

inline void PutBE32(CraftedBytes& out, uint32_t v)
{
    PutBE16(out, v >> 16);
    PutBE16(out, v & 0xFFFF);
}

inline void PutLE(CraftedBytes& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A PNG chunk: length (as given, whatever the data holds), type, data and the CRC of type and data.
inline void PutPngChunk(CraftedBytes& out, const char* type, const CraftedBytes& data, uint32_t length)
{
    PutBE32(out, length);
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = typeAt; i < out.size(); ++i) {
        crc ^= out[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    PutBE32(out, crc ^ 0xFFFFFFFFu);
}

// A JPEG of w x h with components samples a pixel (1 grey, 4 CMYK) and the given number of scans, none
// of which carries data: a DC scan of every component, then first-AC scans of the first component,
// each a 10-byte header. The frame is progressive with Huffman coding (0xC2) unless another start of
// frame marker is given (0xCA: progressive, arithmetic coding). Huffman tables of one code each, so
// that the zero bits the decoder puts in place of the missing data decode to zero coefficients.
inline CraftedBytes ProgressiveJpeg(int w, int h, int components, int scans, uint8_t frame = 0xC2)
{
    CraftedBytes b = {0xFF, 0xD8};
    b.insert(b.end(), {0xFF, 0xDB, 0x00, 67, 0x00});
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, frame});
    PutBE16(b, uint32_t(8 + 3 * components));
    b.push_back(8);
    PutBE16(b, uint32_t(h));
    PutBE16(b, uint32_t(w));
    b.push_back(uint8_t(components));
    for (int c = 1; c <= components; ++c) b.insert(b.end(), {uint8_t(c), 0x11, 0x00});
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 38});
    for (uint8_t table : {0x00, 0x10}) {
        b.push_back(table);
        b.push_back(1);
        b.insert(b.end(), 15, 0);
        b.push_back(0);
    }
    b.insert(b.end(), {0xFF, 0xDA});
    PutBE16(b, uint32_t(6 + 2 * components));
    b.push_back(uint8_t(components));
    for (int c = 1; c <= components; ++c) b.insert(b.end(), {uint8_t(c), 0x00});
    b.insert(b.end(), {0, 0, 0});
    for (int s = 1; s < scans; ++s) b.insert(b.end(), {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 1, 63, 0x00});
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// One entry of a little-endian TIFF's first directory, its value (or the offset of its values) as
// given, or one of the places TiffOf fills in.
struct TiffEntry {
    uint16_t tag, type;
    uint32_t count, value;
};
constexpr uint32_t kTiffData = 0xFFFFFFFF;   // the offset of the data
constexpr uint32_t kTiffExtras = 0xFFFFFFFE; // the offset of `extras` 16-bit values, before the data

// A little-endian TIFF directory of the entries given, as they are, and no next directory.
inline CraftedBytes TiffDirectory(const std::vector<TiffEntry>& entries)
{
    CraftedBytes b;
    PutLE(b, uint32_t(entries.size()), 2);
    for (const TiffEntry& e : entries) {
        PutLE(b, e.tag, 2);
        PutLE(b, e.type, 2);
        PutLE(b, e.count, 4);
        PutLE(b, e.value, 4);
    }
    PutLE(b, 0, 4);
    return b;
}

// A little-endian TIFF: the header, the first directory of the entries given (in that order), the
// extras values, then the data.
inline CraftedBytes TiffOf(const std::vector<TiffEntry>& entries, const CraftedBytes& data, uint32_t extras = 0)
{
    const uint32_t extrasAt = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
    const uint32_t dataAt = extrasAt + 2 * extras;
    CraftedBytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    PutLE(b, uint32_t(entries.size()), 2);
    for (const TiffEntry& e : entries) {
        PutLE(b, e.tag, 2);
        PutLE(b, e.type, 2);
        PutLE(b, e.count, 4);
        PutLE(b, e.value == kTiffData ? dataAt : e.value == kTiffExtras ? extrasAt : e.value, 4);
    }
    PutLE(b, 0, 4);
    b.resize(dataAt, 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A progressive JPEG of w x h with `components` components of one sample each (4: CMYK) in the scans
// a common encoder's standard progression writes for them: the DC coefficients of all components
// first, then each component's AC coefficients alone in a first and a refining pass of two bands, the
// DC refinement of all components, and each component's last AC refinement: 18 scans for four
// components. No scan carries data, as in ProgressiveJpeg.
inline CraftedBytes StandardProgressionJpeg(int w, int h, int components)
{
    CraftedBytes b = ProgressiveJpeg(w, h, components, 1);
    b.resize(b.size() - 2); // the end marker comes last
    const auto scan = [&](int first, int count, int ss, int se, int ah, int al) {
        b.insert(b.end(), {0xFF, 0xDA});
        PutBE16(b, uint32_t(6 + 2 * count));
        b.push_back(uint8_t(count));
        for (int c = first; c < first + count; ++c) b.insert(b.end(), {uint8_t(c), 0x00});
        b.insert(b.end(), {uint8_t(ss), uint8_t(se), uint8_t(ah << 4 | al)});
    };
    // The first scan (DC of every component, full precision) is ProgressiveJpeg's: its successive
    // approximation is rewritten to the standard's first bit.
    const size_t firstScanAl = b.size() - 1;
    b[firstScanAl] = 0x01;
    for (int c = 1; c <= components; ++c) scan(c, 1, 1, 5, 0, 2);
    for (int c = 1; c <= components; ++c) scan(c, 1, 6, 63, 0, 2);
    for (int c = 1; c <= components; ++c) scan(c, 1, 1, 63, 2, 1);
    scan(1, components, 0, 0, 1, 0);
    for (int c = 1; c <= components; ++c) scan(c, 1, 1, 63, 1, 0);
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// A grey little-endian TIFF of w x h held in one uncompressed tile of tw x th, or in one strip when tw
// is 0, its pixels spp samples of the given bits (the samples past the first unspecified extras). Or
// its one strip holds the data given, under the compression given.
inline CraftedBytes Tiff(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint32_t spp = 1, uint32_t bits = 8,
                         const CraftedBytes& strip = {}, uint32_t compression = 7)
{
    const bool tiled = tw > 0;
    const uint32_t dataBytes =
        strip.empty() ? (tiled ? tw : w) * (tiled ? th : h) * spp * bits / 8 : uint32_t(strip.size());
    std::vector<TiffEntry> entries = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, bits},
                                      {259, 3, 1, strip.empty() ? 1 : compression}, {262, 3, 1, 1}};
    if (!tiled) entries.push_back({273, 4, 1, kTiffData});
    entries.push_back({277, 3, 1, spp});
    if (!tiled) {
        entries.push_back({278, 4, 1, h});
        entries.push_back({279, 4, 1, dataBytes});
    } else {
        entries.push_back({322, 4, 1, tw});
        entries.push_back({323, 4, 1, th});
        entries.push_back({324, 4, 1, kTiffData});
        entries.push_back({325, 4, 1, dataBytes});
    }
    if (spp > 1) entries.push_back({338, 3, spp - 1, spp > 3 ? kTiffExtras : 0});
    CraftedBytes data(dataBytes, 0x40);
    std::copy(strip.begin(), strip.end(), data.begin());
    return TiffOf(entries, data, spp);
}

// A 1 x 1 one-bit TIFF whose strip is JBIG-compressed, the strip's own header naming a plane of
// 2^18 x 2^21 pixels: a library that believes it asks for 64 GB.
inline CraftedBytes JbigTiff()
{
    CraftedBytes bih = {0, 0, 1, 0};  // lowest and highest resolution layer, one bit plane
    PutBE32(bih, uint32_t(1) << 18); // plane width
    PutBE32(bih, uint32_t(1) << 21); // plane height
    PutBE32(bih, 1);                 // rows per stripe
    bih.insert(bih.end(), {0, 0, 0, 0});
    bih.insert(bih.end(), 16, 0);    // a little stripe data
    return Tiff(1, 1, 0, 0, 1, 1, bih, 34661);
}

// Writes a deflate stream bit by bit, the first bit in the lowest place of each byte.
class DeflateBits {
public:
    void Bits(uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
    }
    // A Huffman code: its highest bit first.
    void Code(uint32_t code, int n)
    {
        for (int i = n - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void Align() { filled = 0; }
    void Byte(uint8_t b)
    {
        Align();
        bytes.push_back(b);
    }
    CraftedBytes bytes;

private:
    void Bit(uint32_t bit)
    {
        if (filled == 0) bytes.push_back(0);
        bytes.back() |= uint8_t(bit << filled);
        filled = (filled + 1) % 8;
    }
    int filled = 0;
};

// The grey value of pixel (x, y) of GreyPng at the given bit depth.
inline uint8_t GreyPngSample(int x, int y, int depth)
{
    return depth == 1 ? uint8_t(((x + y) & 1) * 255) : uint8_t(x * 37 + y * 101);
}

// A grey PNG of w x h (depth 1 or 8 bits, interlaced or not) of GreyPngSample's pixels, its rows held
// in a stored deflate block. When zeroMatches is above 0 the deflate stream goes on past the last row
// with that many matches of 258 zeros, 13 bits each: 1 MB of them inflates to 165 MB.
inline CraftedBytes GreyPng(int w, int h, int depth, bool interlaced, int64_t zeroMatches = 0)
{
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
    CraftedBytes rows;
    for (const Pass& p : passes) {
        const int pw = (w - p.x0 + p.dx - 1) / p.dx, ph = (h - p.y0 + p.dy - 1) / p.dy;
        if (pw <= 0 || ph <= 0) continue;
        for (int py = 0; py < ph; ++py) {
            rows.push_back(0); // no filter
            const size_t at = rows.size();
            rows.resize(at + size_t((pw * depth + 7) / 8), 0);
            for (int px = 0; px < pw; ++px) {
                const uint8_t v = GreyPngSample(p.x0 + px * p.dx, p.y0 + py * p.dy, depth);
                if (depth == 8) rows[at + size_t(px)] = v;
                else if (v) rows[at + size_t(px / 8)] |= uint8_t(0x80 >> (px % 8));
            }
        }
    }
    DeflateBits z;
    z.Byte(0x78);
    z.Byte(0x01);
    for (size_t at = 0; at < rows.size();) {
        const size_t n = std::min<size_t>(rows.size() - at, 65535);
        const bool last = at + n == rows.size() && zeroMatches == 0;
        z.Bits(last ? 1 : 0, 1);
        z.Bits(0, 2); // stored
        z.Align();
        z.Byte(uint8_t(n)), z.Byte(uint8_t(n >> 8)), z.Byte(uint8_t(~n)), z.Byte(uint8_t(~n >> 8));
        for (size_t i = 0; i < n; ++i) z.Byte(rows[at + i]);
        at += n;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : rows) a = (a + v) % 65521, b = (b + a) % 65521;
    if (zeroMatches > 0) {
        z.Bits(1, 1);
        z.Bits(1, 2); // fixed Huffman codes
        z.Code(0x30, 8); // a literal 0, so that a distance of 1 reaches a byte
        for (int64_t i = 0; i < zeroMatches; ++i) {
            z.Code(0xC5, 8); // length 258
            z.Code(0, 5);    // distance 1
        }
        z.Code(0, 7); // end of block
        const int64_t zeros = 1 + 258 * zeroMatches;
        b = uint32_t((b + uint64_t(a) * uint64_t(zeros % 65521)) % 65521);
    }
    z.Align();
    for (int shift = 24; shift >= 0; shift -= 8) z.Byte(uint8_t(((b << 16) | a) >> shift));

    CraftedBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    CraftedBytes header;
    PutBE32(header, uint32_t(w));
    PutBE32(header, uint32_t(h));
    header.insert(header.end(), {uint8_t(depth), 0, 0, 0, uint8_t(interlaced ? 1 : 0)});
    PutPngChunk(png, "IHDR", header, 13);
    PutPngChunk(png, "IDAT", z.bytes, uint32_t(z.bytes.size()));
    PutPngChunk(png, "IEND", {}, 0);
    return png;
}

} // namespace testsupport
