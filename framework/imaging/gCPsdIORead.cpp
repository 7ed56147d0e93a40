// Reading PSD files: only the merged image is read, with the transparency its layer section announces.
#include <cstring>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gCPsdIO.h"
#include "framework/imaging/gReadExact.h"
#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecs.h"

namespace {

int32_t ReadBE16(gCStream* s, uint16_t* v)
{
    uint8_t b[2];
    if (int32_t rc = gReadExact(s, b, 2)) return rc;
    *v = uint16_t((b[0] << 8) | b[1]);
    return kResultSuccess;
}

int32_t ReadBE32(gCStream* s, uint32_t* v)
{
    uint8_t b[4];
    if (int32_t rc = gReadExact(s, b, 4)) return rc;
    *v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return kResultSuccess;
}

// Moves forward n bytes. A target beyond the end of the data is a read past the end (16), never
// growth of the stream.
int32_t Skip(gCStream* s, int64_t n)
{
    const int64_t target = s->GetPosition() + n;
    if (n < 0) return kResultInvalidFile;
    if (target > s->GetLength()) return kResultReadWriteFailed;
    return s->Seek(target);
}

int32_t SeekWithin(gCStream* s, int64_t target)
{
    if (target < 0) return kResultInvalidFile;
    if (target > s->GetLength()) return kResultReadWriteFailed;
    return s->Seek(target);
}

// Walks the layer records only to learn whether the merged image carries transparency and to check
// them; nothing is kept.
int32_t ReadLayerRecords(gCStream* s, bool* transparent)
{
    uint16_t raw = 0;
    if (int32_t rc = ReadBE16(s, &raw)) return rc;
    const int16_t count = int16_t(raw);
    *transparent = count < 0;
    const int32_t layers = count < 0 ? -int32_t(count) : count;
    const int64_t length = s->GetLength();
    for (int32_t layer = 0; layer < layers; ++layer) {
        if (int32_t rc = Skip(s, 16)) return rc; // top, left, bottom, right
        uint16_t channels = 0;
        if (int32_t rc = ReadBE16(s, &channels)) return rc;
        if (channels > 1000) return kResultInvalidFile;
        for (uint16_t c = 0; c < channels; ++c) {
            uint16_t id;
            uint32_t bytes;
            if (int32_t rc = ReadBE16(s, &id)) return rc;
            if (int32_t rc = ReadBE32(s, &bytes)) return rc;
            if (int64_t(bytes) > length) return kResultInvalidFile;
        }
        uint8_t signature[4];
        if (int32_t rc = gReadExact(s, signature, 4)) return rc;
        if (std::memcmp(signature, "8BIM", 4) != 0) return kResultSuccess;
        if (int32_t rc = Skip(s, 8)) return rc; // blend key, opacity, clipping, flags, filler
        uint32_t extra = 0;
        if (int32_t rc = ReadBE32(s, &extra)) return rc;
        const int64_t extraStart = s->GetPosition();
        const int64_t extraEnd = extraStart + extra;
        if (extraEnd > length) return kResultReadWriteFailed;
        // Mask data and blending ranges: length-prefixed blocks; the name: a length byte and the
        // characters, padded to a multiple of 4; then tagged blocks, each skipped by its length.
        for (int block = 0; block < 2; ++block) {
            uint32_t n = 0;
            if (s->GetPosition() + 4 > extraEnd || ReadBE32(s, &n) || s->GetPosition() + int64_t(n) > extraEnd) break;
            if (int32_t rc = Skip(s, n)) return rc;
        }
        uint8_t nameLength = 0;
        if (s->GetPosition() < extraEnd && gReadExact(s, &nameLength, 1) == kResultSuccess) {
            const int64_t padded = ((int64_t(nameLength) + 1 + 3) & ~int64_t(3)) - 1;
            if (s->GetPosition() + padded <= extraEnd) {
                if (int32_t rc = Skip(s, padded)) return rc;
                while (s->GetPosition() + 12 <= extraEnd) {
                    uint8_t tag[8];
                    uint32_t n = 0;
                    if (gReadExact(s, tag, 8) || ReadBE32(s, &n)) break;
                    if (s->GetPosition() + int64_t(n) > extraEnd) break;
                    if (int32_t rc = Skip(s, n)) return rc;
                }
            }
        }
        if (int32_t rc = SeekWithin(s, extraEnd)) return rc;
    }
    return kResultSuccess;
}

// Puts sample value v of plane p into pixel x of a row.
inline void Store32(uint32_t* px, int32_t plane, bool grey, uint32_t v)
{
    if (grey) {
        if (plane == 0) *px = 0xFF000000u | v * 0x010101u;
        else *px = (*px & 0x00FFFFFFu) | (v << 24);
        return;
    }
    switch (plane) {
    case 0: *px = (*px & 0x0000FFFFu) | (v << 16) | 0xFF000000u; break;
    case 1: *px = (*px & 0xFFFF00FFu) | (v << 8); break;
    case 2: *px = (*px & 0xFFFFFF00u) | v; break;
    default: *px = (*px & 0x00FFFFFFu) | (v << 24); break;
    }
}

inline void Store8(uint8_t* px, int32_t plane, bool grey, uint32_t v)
{
    if (grey) {
        if (plane == 0) *px = uint8_t(v);
        return;
    }
    switch (plane) {
    case 0: *px = uint8_t(v); break;
    case 1: *px = uint8_t((v + *px) >> 1); break;
    case 2: *px = uint8_t((v + 2u * *px) / 3); break;
    default: break;
    }
}

// What the merged image data must hold: its shape, and the packed length of every row of every
// channel when it is packed.
struct MergedLayout {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    int32_t planes = 0;
    int32_t sampleBytes = 1;
    bool grey = false;
    bool transparent = false;
    bool packed = false;
    CMemBlockT<uint16_t> lengths; // channels x height entries when packed
};

// Reads the compression and, for packed data, the length table, and checks that the rows they promise
// are all in the stream before any pixel is allocated for them.
int32_t ReadMergedLayout(gCStream* s, MergedLayout* m)
{
    uint16_t compression = 0;
    if (int32_t rc = ReadBE16(s, &compression)) return rc;
    if (compression > 1) return kResultNotWritten;
    m->packed = compression == 1;
    const int64_t rows = int64_t(m->planes) * m->height;
    int64_t promised = rows * m->width * m->sampleBytes;
    if (m->packed) {
        const int64_t entries = int64_t(m->channels) * m->height;
        if (entries * 2 > s->GetLength() - s->GetPosition()) return kResultReadWriteFailed;
        CMemBlock table;
        if (!m->lengths.SetSize(int32_t(entries), false) || !table.SetSize(int32_t(entries * 2), false))
            return kResultNoMemory;
        if (int32_t rc = gReadExact(s, table.data, uint32_t(entries * 2))) return rc;
        promised = 0;
        for (int64_t i = 0; i < entries; ++i) {
            m->lengths.data[i] = uint16_t((table.data[2 * i] << 8) | table.data[2 * i + 1]);
            if (i < rows) promised += m->lengths.data[i];
        }
    }
    if (promised > s->GetLength() - s->GetPosition()) return kResultReadWriteFailed;
    return kResultSuccess;
}

int32_t ReadMergedRows(gCStream* s, CImageBase* image, const MergedLayout& m)
{
    const int32_t w = m.width, h = m.height;
    CImNavBase nav(image, nullptr);
    if (!nav.locked) return kResultNoMemory;
    if (!m.transparent && nav.bytesPerPixel == 4)
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(nav.RowBytes(y));
            for (int32_t x = 0; x < w; ++x) row[x] = 0xFF000000u;
        }
    CMemBlock row;
    if (!row.SetSize(w * m.sampleBytes, true)) return kResultNoMemory;
    for (int32_t p = 0; p < m.planes; ++p) {
        for (int32_t y = 0; y < h; ++y) {
            // Every row of every plane walks the width: a spent budget stops the read as damage.
            if (!platform::ChargeDecodeWork(w)) return kResultInvalidFile;
            if (m.packed) {
                std::memset(row.data, 0, size_t(row.count));
                if (int32_t rc = gPsdUnpackRow(s, &row, m.sampleBytes, m.lengths.data[p * h + y])) return rc;
            } else if (int32_t rc = gReadExact(s, row.data, uint32_t(row.count))) {
                return rc;
            }
            // A 16-bit sample is big-endian: its first byte is the high byte.
            const uint8_t* v = row.data;
            if (nav.bytesPerPixel == 4) {
                uint32_t* d = reinterpret_cast<uint32_t*>(nav.RowBytes(y));
                for (int32_t x = 0; x < w; ++x) Store32(d + x, p, m.grey, v[x * m.sampleBytes]);
            } else {
                uint8_t* d = nav.RowBytes(y);
                for (int32_t x = 0; x < w; ++x) Store8(d + x, p, m.grey, v[x * m.sampleBytes]);
            }
        }
    }
    return kResultSuccess;
}

} // namespace

int32_t gPsdUnpackRow(gCStream* stream, CMemBlock* row, int32_t sampleBytes, int32_t packedLength)
{
    (void)sampleBytes; // packets count bytes as the format defines; samples are only whole rows of them
    if (!stream || !row || !row->data) return kResultBadParameter;
    if (packedLength <= 0) return kResultNoMemory; // the reader's code for an empty packed row
    CMemBlock packed;
    if (!packed.SetSize(packedLength, false)) return kResultNoMemory;
    if (int32_t rc = gReadExact(stream, packed.data, uint32_t(packedLength))) return rc;
    const uint8_t* in = packed.data;
    uint8_t* out = row->data;
    const int32_t capacity = row->count;
    int32_t i = 0, o = 0;
    while (i < packedLength) {
        const int32_t header = int8_t(in[i++]);
        if (header >= 0) {
            const int32_t n = header + 1;
            if (i + n > packedLength || o + n > capacity) return kResultReadWriteFailed;
            std::memcpy(out + o, in + i, size_t(n));
            i += n;
            o += n;
        } else if (header != -128) {
            const int32_t n = 1 - header;
            if (i >= packedLength || o + n > capacity) return kResultReadWriteFailed;
            std::memset(out + o, in[i++], size_t(n));
            o += n;
        }
    }
    return kResultSuccess;
}

bool gPsdIsSignature(gCStream* stream)
{
    if (!stream) return false;
    const int64_t at = stream->GetPosition();
    if (at < 0 || stream->GetLength() - at < 4) return false;
    uint8_t b[4] = {};
    const bool read = gReadExact(stream, b, 4) == kResultSuccess;
    (void)stream->Seek(at);
    return read && std::memcmp(b, "8BPS", 4) == 0;
}

int32_t gPsdReadHeader(gCStream* s, gPsdHeader* header)
{
    uint8_t b[26];
    if (int32_t rc = gReadExact(s, b, 26)) return rc;
    if (std::memcmp(b, "8BPS", 4) != 0) return kResultInvalidFile;
    if (b[4] != 0 || b[5] != 1) return kResultInvalidFile;
    header->channels = (b[12] << 8) | b[13];
    header->height = int32_t((uint32_t(b[14]) << 24) | (b[15] << 16) | (b[16] << 8) | b[17]);
    header->width = int32_t((uint32_t(b[18]) << 24) | (b[19] << 16) | (b[20] << 8) | b[21]);
    header->depth = (b[22] << 8) | b[23];
    header->mode = (b[24] << 8) | b[25];
    return kResultSuccess;
}

int32_t gCPsdIO::Read(gCStream* s, CImageBase* image)
{
    if (!image || !s) return kResultBadParameter;
    if (image->bitsPerPixel != 32 && image->bitsPerPixel != 8) return kResultBadParameter;
    gPsdHeader header;
    if (int32_t rc = gPsdReadHeader(s, &header)) return rc;
    MergedLayout m;
    m.channels = header.channels;
    m.height = header.height;
    m.width = header.width;
    const int32_t depth = header.depth;
    const int32_t mode = header.mode;
    if (mode != 1 && mode != 3) return kResultNotWritten;
    if (depth != 8 && depth != 16) return kResultNotWritten;
    if (m.height > kPsdMaxSide || m.width > kPsdMaxSide) return kResultInvalidFile;
    if (m.height < 1 || m.width < 1) return kResultNotWritten;
    if (m.channels > 24) return kResultInvalidFile;
    // Outside images share the codecs' pixel cap: a small header never buys a giant buffer.
    if (int64_t(m.width) * m.height > platform::kCodecMaxPixels) return kResultInvalidFile;

    for (int section = 0; section < 2; ++section) {
        uint32_t n = 0;
        if (int32_t rc = ReadBE32(s, &n)) return rc;
        if (int32_t rc = Skip(s, n)) return rc;
    }
    uint32_t layerSection = 0;
    if (int32_t rc = ReadBE32(s, &layerSection)) return rc;
    const int64_t p = s->GetPosition();
    if (layerSection != 0 && image->bitsPerPixel == 32) {
        uint32_t n = 0;
        if (int32_t rc = ReadBE32(s, &n)) return rc;
        if (n != 0) {
            const int64_t after = s->GetPosition();
            if (int32_t rc = ReadLayerRecords(s, &m.transparent)) return rc;
            if (int32_t rc = SeekWithin(s, after + n)) return rc;
        }
    }
    if (int32_t rc = SeekWithin(s, p + layerSection)) return rc;
    m.grey = mode == 1;
    m.planes = (m.grey ? 1 : 3) + (m.transparent ? 1 : 0);
    m.sampleBytes = depth / 8;
    // Every plane read has its own rows (and entries in the packed-length table).
    if (m.planes > m.channels) return kResultInvalidFile;
    if (int32_t rc = ReadMergedLayout(s, &m)) return rc;
    if (int32_t rc = image->SetSize(m.width, m.height)) return rc;
    // A read that opened no budget of its own is bounded as any codec decode is.
    const platform::DefaultDecodeBudget budget;
    return ReadMergedRows(s, image, m);
}
