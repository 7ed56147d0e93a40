/*
 * Reads and writes PSD-format images through a gCStream. Read checks the 26-byte header and skips
 * the two sections that follow it. It then walks the layer records only to learn whether the
 * merged image has an alpha plane, and ReadMerged fills the image plane by plane from raw or
 * PackBits rows. Write emits the header, a resource block built in a memory file, a one-layer
 * section when the image has transparency, and the merged planes through WritePlanes, which picks
 * raw or PackBits by size. Lengths not known in advance are written as zero and patched later with
 * Patch32, so the output stream must allow seeking back.
 */
#include "framework/imaging/gCPsdIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/platform/ImageCodecs.h"

namespace {

// ---- PackBits ----

// The packing walk shared by the size and encode functions; Emit gets each packet.
template <class Get, class Emit>
void PackWalk(int32_t n, Get b, Emit emit)
{
    // Each packet is a run of 2 to 127 equal bytes or a literal of 1 to 127 bytes: for A A A B C
    // the walk emits a run of 3 at 0, then a literal of 2 at 3. A literal stops before two
    // adjacent equal bytes, the last byte alone always goes out as a literal of 1, and a false
    // from emit ends the walk.
    int32_t i = 0;
    while (i < n) {
        if (i != n - 1) {
            int32_t k = 1;
            while (k < 127 && i + k < n && b(i + k) == b(i)) ++k;
            if (k >= 2) {
                if (!emit(true, i, k)) return;
                i += k;
                continue;
            }
        }
        int32_t k = 1;
        while (i + k - 1 < n - 1 && k < 127 && b(i + k - 1) != b(i + k)) ++k;
        if (!emit(false, i, k)) return;
        i += k;
    }
}

template <class Get>
uint16_t PackSize(int32_t n, Get b)
{
    uint32_t total = 0;
    PackWalk(n, b, [&](bool run, int32_t, int32_t k) {
        // A run costs a header byte and one value byte, a literal a header byte and its k bytes;
        // the total is returned in 16 bits.
        total += run ? 2 : uint32_t(k) + 1;
        return true;
    });
    return uint16_t(total);
}

template <class Get>
int32_t PackEncode(int32_t n, Get b, uint8_t* out, int32_t capacity)
{
    int32_t at = 0;
    PackWalk(n, b, [&](bool run, int32_t i, int32_t k) {
        const int32_t need = run ? 2 : k + 1;
        // The walk stops at the first packet that would not fit, or at once when out is null, and
        // the return counts only the bytes written so far.
        if (!out || at + need > capacity) return false;
        if (run) {
            // A run header is 1 - k, so a run of 3 is written as -2 (0xFE) followed by the byte; a
            // literal header is k - 1.
            out[at++] = uint8_t(int8_t(1 - k));
            out[at++] = b(i);
        } else {
            out[at++] = uint8_t(k - 1);
            for (int32_t j = 0; j < k; ++j) out[at++] = b(i + j);
        }
        return true;
    });
    return at;
}

// ---- big-endian stream helpers ----

int32_t ReadExact(gCStream* s, void* d, uint32_t n)
{
    // The stream's own error code is returned first; otherwise a position that moved by less than
    // n counts as a failed read, so a short read at the end of data never passes as success.
    const int64_t before = s->GetPosition();
    if (int32_t rc = s->ReadBytes(d, n)) return rc;
    return s->GetPosition() - before == int64_t(n) ? kResultSuccess : kResultReadWriteFailed;
}

int32_t ReadBE16(gCStream* s, uint16_t* v)
{
    uint8_t b[2];
    if (int32_t rc = ReadExact(s, b, 2)) return rc;
    *v = uint16_t((b[0] << 8) | b[1]);
    return kResultSuccess;
}

int32_t ReadBE32(gCStream* s, uint32_t* v)
{
    uint8_t b[4];
    if (int32_t rc = ReadExact(s, b, 4)) return rc;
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

// Takes an absolute target rather than a distance, and lands the stream exactly at a section's end
// whatever its parser consumed.
int32_t SeekWithin(gCStream* s, int64_t target)
{
    if (target < 0) return kResultInvalidFile;
    if (target > s->GetLength()) return kResultReadWriteFailed;
    return s->Seek(target);
}

int32_t WriteBE16(gCStream* s, uint32_t v)
{
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    return s->WriteBytes(b, 2);
}

int32_t WriteBE32(gCStream* s, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return s->WriteBytes(b, 4);
}

// Writes value at an earlier position and comes back.
int32_t Patch32(gCStream* s, int64_t at, uint32_t value)
{
    // Fills a length field that was written as 0 once the data after it is known; the saved
    // position is restored so writing carries on at the end.
    const int64_t back = s->GetPosition();
    if (int32_t rc = s->Seek(at)) return rc;
    if (int32_t rc = WriteBE32(s, value)) return rc;
    return s->Seek(back);
}

// ---- reading ----

// Walks the layer records only to learn whether the merged image carries transparency and to check
// them; nothing is kept.
int32_t ReadLayerRecords(gCStream* s, bool* transparent)
{
    uint16_t raw = 0;
    if (int32_t rc = ReadBE16(s, &raw)) return rc;
    const int16_t count = int16_t(raw);
    *transparent = count < 0;
    // A negative count marks that the merged image carries transparency; the layers still number
    // its absolute value.
    const int32_t layers = count < 0 ? -int32_t(count) : count;
    const int64_t length = s->GetLength();
    for (int32_t layer = 0; layer < layers; ++layer) {
        if (int32_t rc = Skip(s, 16)) return rc; // top, left, bottom, right
        uint16_t channels = 0;
        if (int32_t rc = ReadBE16(s, &channels)) return rc;
        // More than 1000 channels is treated as corrupt; each channel's byte count must not exceed
        // the whole stream but is otherwise unused.
        if (channels > 1000) return kResultInvalidFile;
        for (uint16_t c = 0; c < channels; ++c) {
            uint16_t id;
            uint32_t bytes;
            if (int32_t rc = ReadBE16(s, &id)) return rc;
            if (int32_t rc = ReadBE32(s, &bytes)) return rc;
            if (int64_t(bytes) > length) return kResultInvalidFile;
        }
        uint8_t signature[4];
        if (int32_t rc = ReadExact(s, signature, 4)) return rc;
        // A record without the signature ends the walk with success; Read then seeks past the
        // layer info by its own length.
        if (std::memcmp(signature, "8BIM", 4) != 0) return kResultSuccess;
        if (int32_t rc = Skip(s, 8)) return rc; // blend key, opacity, clipping, flags, filler
        uint32_t extra = 0;
        if (int32_t rc = ReadBE32(s, &extra)) return rc;
        const int64_t extraStart = s->GetPosition();
        // extraEnd bounds every sub-block below: a malformed block breaks out of its loop rather
        // than failing, and the final seek realigns the stream at extraEnd.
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
        if (s->GetPosition() < extraEnd && ReadExact(s, &nameLength, 1) == kResultSuccess) {
            // The length byte and the characters together pad to a multiple of 4, and the length
            // byte is already read: a name of 11 leaves 11 bytes to skip, an empty name 3.
            const int64_t padded = ((int64_t(nameLength) + 1 + 3) & ~int64_t(3)) - 1;
            if (s->GetPosition() + padded <= extraEnd) {
                if (int32_t rc = Skip(s, padded)) return rc;
                // Each tagged block is 8 tag bytes and a 32-bit length, so at least 12 bytes must
                // remain before one is read.
                while (s->GetPosition() + 12 <= extraEnd) {
                    uint8_t tag[8];
                    uint32_t n = 0;
                    if (ReadExact(s, tag, 8) || ReadBE32(s, &n)) break;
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
    // A grey plane 0 copies v into red, green and blue and makes the pixel opaque, and grey plane
    // 1 is alpha. In colour, plane 0 also sets alpha to 255, so the alpha plane (3) works only
    // because planes are stored in ascending order.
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
    // An 8-bit image keeps one grey level: red is stored, green averaged with it and blue weighted
    // in as a third, giving the mean of the three. Red 90 and green 30 give 60, then blue 120
    // gives (120 + 2 * 60) / 3 = 80; alpha and further grey planes are ignored.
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

int32_t ReadMerged(gCStream* s, CImageBase* image, int32_t channels, int32_t planes, bool grey, int32_t sampleBytes,
                   bool transparent)
{
    const int32_t w = image->width, h = image->height;
    CImNavBase nav(image, nullptr);
    if (!nav.locked) return kResultNoMemory;
    // Without a transparency plane, 32-bit pixels start as opaque black before any plane is read.
    if (!transparent && nav.bytesPerPixel == 4)
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(nav.RowBytes(y));
            for (int32_t x = 0; x < w; ++x) row[x] = 0xFF000000u;
        }
    uint16_t compression = 0;
    if (int32_t rc = ReadBE16(s, &compression)) return rc;
    // Other compression codes are not decoded: the call succeeds and the image keeps what was set
    // above.
    if (compression > 1) return kResultSuccess;

    CMemBlock row;
    if (!row.SetSize(w * sampleBytes, true)) return kResultNoMemory;
    CMemBlockT<uint16_t> lengths;
    if (compression == 1) {
        // The packed-length table has one big-endian 16-bit entry per row of every channel in the
        // file, plane after plane, so plane p row y is entry p * h + y; Read has already ensured
        // planes <= channels.
        const int32_t entries = channels * h;
        if (!lengths.SetSize(entries, false)) return kResultNoMemory;
        CMemBlock table;
        if (!table.SetSize(entries * 2, false)) return kResultNoMemory;
        if (int32_t rc = ReadExact(s, table.data, uint32_t(entries * 2))) return rc;
        for (int32_t i = 0; i < entries; ++i) lengths.data[i] = uint16_t((table.data[2 * i] << 8) | table.data[2 * i + 1]);
    }
    for (int32_t p = 0; p < planes; ++p) {
        for (int32_t y = 0; y < h; ++y) {
            if (compression == 1) {
                // Clearing first means a packed row that decodes short ends in zeros.
                std::memset(row.data, 0, size_t(row.count));
                if (int32_t rc = gPsdUnpackRow(s, &row, sampleBytes, lengths.data[p * h + y])) return rc;
            } else if (int32_t rc = ReadExact(s, row.data, uint32_t(row.count))) {
                return rc;
            }
            // A 16-bit sample is big-endian: its first byte is the high byte.
            const uint8_t* v = row.data;
            if (nav.bytesPerPixel == 4) {
                uint32_t* d = reinterpret_cast<uint32_t*>(nav.RowBytes(y));
                // Only the first byte of each sample is stored, so 16-bit data keeps its high
                // byte: 0x12 0x34 stores 0x12.
                for (int32_t x = 0; x < w; ++x) Store32(d + x, p, grey, v[x * sampleBytes]);
            } else {
                uint8_t* d = nav.RowBytes(y);
                for (int32_t x = 0; x < w; ++x) Store8(d + x, p, grey, v[x * sampleBytes]);
            }
        }
    }
    return kResultSuccess;
}

// ---- writing ----

// The bytes of one plane of the image: a channel of 32-bit pixels, or the image's own samples.
struct Plane {
    // nav must outlive the Plane; shift picks the byte of a 32-bit pixel (Write uses 16 red, 8
    // green, 0 blue, 24 alpha) and is ignored for 1- and 2-byte pixels, where a 2-byte pixel
    // contributes its high byte.
    const CImNavBase* nav = nullptr;
    int32_t shift = 0; // 32-bit images

    // Size and Pack must agree byte for byte: WritePlanes writes the sizes into the length table
    // before the packed rows it then emits.
    uint16_t Size(int32_t y) const
    {
        if (nav->bytesPerPixel == 4)
            return gPackBitsSizeChannel(reinterpret_cast<const uint32_t*>(nav->RowBytes(y)), nav->width, shift);
        if (nav->bytesPerPixel == 2) {
            const uint16_t* r = reinterpret_cast<const uint16_t*>(nav->RowBytes(y));
            return PackSize(nav->width, [r](int32_t i) { return uint8_t(r[i] >> 8); });
        }
        return gPackBitsSize(nav->RowBytes(y), nav->width);
    }
    int32_t Pack(int32_t y, uint8_t* out, int32_t capacity) const
    {
        if (nav->bytesPerPixel == 4)
            return gPackBitsEncodeChannel(reinterpret_cast<const uint32_t*>(nav->RowBytes(y)), nav->width, shift, out,
                                          capacity);
        if (nav->bytesPerPixel == 2) {
            const uint16_t* r = reinterpret_cast<const uint16_t*>(nav->RowBytes(y));
            return PackEncode(nav->width, [r](int32_t i) { return uint8_t(r[i] >> 8); }, out, capacity);
        }
        return gPackBitsEncode(nav->RowBytes(y), nav->width, out, capacity);
    }
    void Raw(int32_t y, uint8_t* out) const
    {
        for (int32_t x = 0; x < nav->width; ++x) {
            if (nav->bytesPerPixel == 4) out[x] = uint8_t(reinterpret_cast<const uint32_t*>(nav->RowBytes(y))[x] >> shift);
            else if (nav->bytesPerPixel == 2) out[x] = uint8_t(reinterpret_cast<const uint16_t*>(nav->RowBytes(y))[x] >> 8);
            else out[x] = nav->RowBytes(y)[x];
        }
    }
};

// Writes the planes' image data: compression, then the rows (packed with their length table when
// that is smaller). *written receives the byte count.
int32_t WritePlanes(gCStream* s, const Plane* planes, int32_t count, int64_t* written)
{
    // Every plane is taken to have the first plane's width and height.
    const int32_t w = planes[0].nav->width, h = planes[0].nav->height;
    CMemBlockT<uint16_t> sizes;
    if (!sizes.SetSize(count * h, false)) return kResultNoMemory;
    int64_t packed = 0;
    for (int32_t p = 0; p < count; ++p)
        for (int32_t y = 0; y < h; ++y) {
            sizes.data[p * h + y] = planes[p].Size(y);
            packed += sizes.data[p * h + y];
        }
    const int64_t raw = int64_t(w) * h * count;
    // PackBits also pays 2 bytes per row for the length table: 3 planes of 100 x 10 give 3000 raw
    // bytes, so packed rows of 1200 plus a 60-byte table win, for *written = 2 + 1200 + 60 = 1262.
    const bool usePackBits = packed + 2 * int64_t(count) * h < raw;
    CMemBlock buffer;
    // A packed row's size is held in a 16-bit table entry, so 65536 bytes hold one; a raw row
    // needs only the width.
    if (!buffer.SetSize(usePackBits ? 65536 : w, false)) return kResultNoMemory;
    // The 16-bit compression word, 1 for PackBits and 0 for raw, is the 2 counted in *written.
    if (int32_t rc = WriteBE16(s, usePackBits ? 1 : 0)) return rc;
    if (usePackBits) {
        CMemBlock table;
        if (!table.SetSize(count * h * 2, false)) return kResultNoMemory;
        for (int32_t i = 0; i < count * h; ++i) {
            table.data[2 * i] = uint8_t(sizes.data[i] >> 8);
            table.data[2 * i + 1] = uint8_t(sizes.data[i]);
        }
        if (int32_t rc = s->WriteBytes(table.data, uint32_t(table.count))) return rc;
        for (int32_t p = 0; p < count; ++p)
            for (int32_t y = 0; y < h; ++y) {
                const int32_t n = planes[p].Pack(y, buffer.data, buffer.count);
                if (int32_t rc = s->WriteBytes(buffer.data, uint32_t(n))) return rc;
            }
        *written = 2 + packed + 2 * int64_t(count) * h;
    } else {
        for (int32_t p = 0; p < count; ++p)
            for (int32_t y = 0; y < h; ++y) {
                planes[p].Raw(y, buffer.data);
                if (int32_t rc = s->WriteBytes(buffer.data, uint32_t(w))) return rc;
            }
        *written = 2 + raw;
    }
    return kResultSuccess;
}

int32_t WriteResource(gCStream* s, uint16_t id, const uint8_t* data, uint32_t n)
{
    // A resource is the signature, its id, a name (two zero bytes here), a 32-bit size rounded up
    // to even, and the data, padded with one zero when odd: 1 byte of data is written with size 2.
    if (int32_t rc = s->WriteBytes("8BIM", 4)) return rc;
    if (int32_t rc = WriteBE16(s, id)) return rc;
    if (int32_t rc = WriteBE16(s, 0)) return rc; // empty name
    if (int32_t rc = WriteBE32(s, n + (n & 1))) return rc;
    if (n)
        if (int32_t rc = s->WriteBytes(data, n)) return rc;
    if (n & 1) {
        const uint8_t zero = 0;
        if (int32_t rc = s->WriteBytes(&zero, 1)) return rc;
    }
    return kResultSuccess;
}

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v >> 16);
    Put16(p + 2, v & 0xFFFF);
}

// The thumbnail resource (1036): the image scaled to fit 112 pixels, as JPEG.
int32_t WriteThumbnail(gCStream* s, CImageBase* image)
{
    // Scales the longer side to 112: 800 x 600 gives scale 0.14 and a 112 x 84 thumbnail, and
    // neither side falls below 1.
    const float scale = 112.0f / float(image->width > image->height ? image->width : image->height);
    const int32_t tw = std::max<int32_t>(1, int32_t(std::nearbyint(float(image->width) * scale)));
    const int32_t th = std::max<int32_t>(1, int32_t(std::nearbyint(float(image->height) * scale)));
    CImage thumb(tw, th);
    if (!thumb.allocated) return kResultNoMemory;
    // A CImage is scaled directly; any other image is copied into a 32-bit one first, a 2-byte
    // pixel giving its high byte as the grey level.
    CImage* source = dynamic_cast<CImage*>(image);
    CImage converted;
    if (!source) {
        // Scaling works from a 32-bit image: a grey image is first copied into one.
        if (int32_t rc = converted.SetSize(image->width, image->height)) return rc;
        CImNavBase from(image, nullptr);
        CImNav to(&converted, nullptr);
        if (!from.locked || !to.locked) return kResultNoMemory;
        for (int32_t y = 0; y < to.height; ++y)
            for (int32_t x = 0; x < to.width; ++x) {
                const uint32_t v = from.bytesPerPixel == 2 ? reinterpret_cast<const uint16_t*>(from.RowBytes(y))[x] >> 8
                                                           : from.RowBytes(y)[x];
                to.Row(y)[x] = 0xFF000000u | v * 0x010101u;
            }
        source = &converted;
    }
    if (int32_t rc = gScaleImage(&thumb, source, true)) return rc;
    gCMemFile jpeg;
    if (int32_t rc = gSaveImage(&jpeg, &thumb, gCString(u"JPG"), gDefaultImageSaveParams)) return rc;
    const int64_t jpegBytes = jpeg.GetSize();
    CMemBlock data;
    // The resource is a 28-byte header of big-endian fields followed by the JPEG bytes, so the
    // JPEG size must fit in an int32 together with the header.
    if (jpegBytes < 0 || jpegBytes > INT32_MAX - 28 || !data.SetSize(int32_t(28 + jpegBytes), false))
        return kResultNoMemory;
    // Row bytes of 24-bit pixels padded to a multiple of 4: a tw of 112 gives (2688 + 31) / 32 * 4
    // = 336.
    const uint32_t rowBytes = uint32_t(((tw * 24 + 31) / 32) * 4);
    Put32(data.data, 1);
    Put32(data.data + 4, uint32_t(tw));
    Put32(data.data + 8, uint32_t(th));
    Put32(data.data + 12, rowBytes);
    Put32(data.data + 16, rowBytes * uint32_t(th));
    Put32(data.data + 20, uint32_t(jpegBytes));
    Put16(data.data + 24, 24);
    Put16(data.data + 26, 1);
    std::memcpy(data.data + 28, jpeg.block->data, size_t(jpegBytes));
    return WriteResource(s, 1036, data.data, uint32_t(data.count));
}

int32_t WriteResources(gCStream* s, CImageBase* image, const gPsdResolutionInfo* resolution)
{
    // Resources are gathered in a memory file first because the section begins with their total
    // length.
    gCMemFile block;
    const gPsdResolutionInfo none{};
    // A null resolution writes the fields of a default-constructed record.
    const gPsdResolutionInfo& r = resolution ? *resolution : none;
    uint8_t res[16];
    Put32(res, uint32_t(r.hRes));
    Put16(res + 4, uint16_t(r.hResUnit));
    Put16(res + 6, uint16_t(r.widthUnit));
    Put32(res + 8, uint32_t(r.vRes));
    Put16(res + 12, uint16_t(r.vResUnit));
    Put16(res + 14, uint16_t(r.heightUnit));
    if (int32_t rc = WriteResource(&block, 1005, res, 16)) return rc;
    uint8_t angle[4];
    Put32(angle, 30);
    if (int32_t rc = WriteResource(&block, 1037, angle, 4)) return rc;
    const uint8_t flag = 0;
    if (int32_t rc = WriteResource(&block, 1034, &flag, 1)) return rc;
    if (int32_t rc = WriteThumbnail(&block, image)) return rc;
    const int64_t n = block.GetSize();
    if (int32_t rc = WriteBE32(s, uint32_t(n))) return rc;
    return s->WriteBytes(block.block->data, uint32_t(n));
}

int32_t WriteLayerSection(gCStream* s, const CImNavBase& nav, const Plane* rgba)
{
    // The section length and the layer-info length are written as 0 here and patched at the end,
    // once everything after them is on the stream.
    const int64_t mAt = s->GetPosition();
    if (int32_t rc = WriteBE32(s, 0)) return rc;
    const int64_t nAt = s->GetPosition();
    if (int32_t rc = WriteBE32(s, 0)) return rc;
    if (int32_t rc = WriteBE16(s, 0xFFFF)) return rc; // -1: the merged alpha is the first alpha channel
    // Room for one layer record; the fields written below use 78 of these bytes.
    uint8_t record[16 + 2 + 6 * 4 + 16 + 12 + 12];
    uint8_t* p = record;
    Put32(p, 0), Put32(p + 4, 0), Put32(p + 8, uint32_t(nav.height)), Put32(p + 12, uint32_t(nav.width));
    p += 16;
    Put16(p, 4);
    p += 2;
    const int16_t ids[4] = {-1, 0, 1, 2};
    int64_t lengthAt[4];
    for (int c = 0; c < 4; ++c) {
        Put16(p, uint16_t(ids[c]));
        Put32(p + 2, 0);
        // Each channel length's stream offset is the current position plus its offset in the
        // record, which holds because the record is written in one call at this position.
        lengthAt[c] = s->GetPosition() + (p + 2 - record);
        p += 6;
    }
    std::memcpy(p, "8BIMnorm", 8);
    p += 8;
    *p++ = 255; // opacity
    *p++ = 0;   // clipping
    *p++ = 8;   // flags
    *p++ = 0;   // filler
    // 20 bytes of extra data: an empty mask block (4), empty blending ranges (4) and the 12-byte
    // name, a length byte of 11 and 11 characters, already a multiple of 4.
    Put32(p, 20), Put32(p + 4, 0), Put32(p + 8, 0);
    p += 12;
    *p++ = 11;
    std::memcpy(p, "Background ", 11);
    p += 11;
    if (int32_t rc = s->WriteBytes(record, uint32_t(p - record))) return rc;
    // Channel data in the order alpha, red, green, blue.
    const int order[4] = {3, 0, 1, 2};
    for (int c = 0; c < 4; ++c) {
        int64_t written = 0;
        // Each channel is written as a single plane with its own compression word, and its byte
        // count is patched into the record.
        if (int32_t rc = WritePlanes(s, &rgba[order[c]], 1, &written)) return rc;
        if (int32_t rc = Patch32(s, lengthAt[c], uint32_t(written))) return rc;
    }
    const int64_t channelEnd = s->GetPosition();
    if (int32_t rc = WriteBE32(s, 0)) return rc; // global layer mask info
    // The layer-info length runs from after its own field to the end of the channel data, leaving
    // out the 4-byte global mask word; the section length covers that word as well.
    if (int32_t rc = Patch32(s, nAt, uint32_t(channelEnd - nAt - 4))) return rc;
    return Patch32(s, mAt, uint32_t(s->GetPosition() - mAt - 4));
}

} // namespace

uint16_t gPackBitsSize(const uint8_t* row, int32_t n)
{
    if (!row || n <= 0) return 0;
    return PackSize(n, [row](int32_t i) { return row[i]; });
}

int32_t gPackBitsEncode(const uint8_t* row, int32_t n, uint8_t* out, int32_t capacity)
{
    if (!row || n <= 0) return 0;
    return PackEncode(n, [row](int32_t i) { return row[i]; }, out, capacity);
}

uint16_t gPackBitsSizeChannel(const uint32_t* row, int32_t n, int32_t shift)
{
    if (!row || n <= 0) return 0;
    // shift selects one byte of each 32-bit pixel, so a channel is packed without first copying it
    // out.
    return PackSize(n, [row, shift](int32_t i) { return uint8_t(row[i] >> shift); });
}

int32_t gPackBitsEncodeChannel(const uint32_t* row, int32_t n, int32_t shift, uint8_t* out, int32_t capacity)
{
    if (!row || n <= 0) return 0;
    return PackEncode(n, [row, shift](int32_t i) { return uint8_t(row[i] >> shift); }, out, capacity);
}

int32_t gPsdUnpackRow(gCStream* stream, CMemBlock* row, int32_t sampleBytes, int32_t packedLength)
{
    (void)sampleBytes; // packets count bytes as the format defines; samples are only whole rows of them
    if (!stream || !row || !row->data) return kResultBadParameter;
    if (packedLength <= 0) return kResultNoMemory; // the reader's code for an empty packed row
    CMemBlock packed;
    if (!packed.SetSize(packedLength, false)) return kResultNoMemory;
    if (int32_t rc = ReadExact(stream, packed.data, uint32_t(packedLength))) return rc;
    const uint8_t* in = packed.data;
    uint8_t* out = row->data;
    const int32_t capacity = row->count;
    int32_t i = 0, o = 0;
    while (i < packedLength) {
        // Headers 0 to 127 copy header + 1 literal bytes, and -1 to -127 repeat the next byte 1 -
        // header times (0xFE 0x07 gives three 0x07); -128 is skipped. A packet reaching past the
        // input or past the row fails, and bytes of the row not reached are left as they were.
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
    // Reads 4 bytes and seeks back, so the stream stays where it was whether or not the signature
    // matches.
    const int64_t at = stream->GetPosition();
    if (at < 0 || stream->GetLength() - at < 4) return false;
    uint8_t b[4] = {};
    const bool read = ReadExact(stream, b, 4) == kResultSuccess;
    (void)stream->Seek(at);
    return read && std::memcmp(b, "8BPS", 4) == 0;
}

int32_t gCPsdIO::Read(gCStream* s, CImageBase* image)
{
    if (!image || !s) return kResultBadParameter;
    // Only 32-bit and 8-bit images are filled; the file's own sample depth may still be 8 or 16.
    if (image->bitsPerPixel != 32 && image->bitsPerPixel != 8) return kResultBadParameter;
    uint8_t header[26];
    if (int32_t rc = ReadExact(s, header, 26)) return rc;
    if (std::memcmp(header, "8BPS", 4) != 0) return kResultInvalidFile;
    // Bytes 4 and 5 hold version 1; channels, height, width, depth and mode follow big-endian at
    // offsets 12, 14, 18, 22 and 24.
    if (header[4] != 0 || header[5] != 1) return kResultInvalidFile;
    const int32_t channels = (header[12] << 8) | header[13];
    const int32_t height = int32_t((uint32_t(header[14]) << 24) | (header[15] << 16) | (header[16] << 8) | header[17]);
    const int32_t width = int32_t((uint32_t(header[18]) << 24) | (header[19] << 16) | (header[20] << 8) | header[21]);
    const int32_t depth = (header[22] << 8) | header[23];
    const int32_t mode = (header[24] << 8) | header[25];
    // Mode 1 is read as grey and mode 3 as colour; other modes and depths, and empty sides, return
    // kResultNotWritten.
    if (mode != 1 && mode != 3) return kResultNotWritten;
    if (depth != 8 && depth != 16) return kResultNotWritten;
    if (height > kPsdMaxSide || width > kPsdMaxSide) return kResultInvalidFile;
    if (height < 1 || width < 1) return kResultNotWritten;
    if (channels > 24) return kResultInvalidFile;
    // Outside images share the codecs' pixel cap: a small header never buys a giant buffer.
    if (int64_t(width) * height > platform::kCodecMaxPixels) return kResultInvalidFile;
    if (int32_t rc = image->SetSize(width, height)) return rc;

    // Two length-prefixed sections come before the layer section and are skipped whole.
    for (int section = 0; section < 2; ++section) {
        uint32_t n = 0;
        if (int32_t rc = ReadBE32(s, &n)) return rc;
        if (int32_t rc = Skip(s, n)) return rc;
    }
    uint32_t m = 0;
    if (int32_t rc = ReadBE32(s, &m)) return rc;
    const int64_t p = s->GetPosition();
    bool transparent = false;
    // Layer records are walked only for 32-bit images, the only ones that store alpha; the seek to
    // p + m then reaches the merged data whatever was read.
    if (m != 0 && image->bitsPerPixel == 32) {
        uint32_t n = 0;
        if (int32_t rc = ReadBE32(s, &n)) return rc;
        if (n != 0) {
            const int64_t after = s->GetPosition();
            if (int32_t rc = ReadLayerRecords(s, &transparent)) return rc;
            if (int32_t rc = SeekWithin(s, after + n)) return rc;
        }
    }
    if (int32_t rc = SeekWithin(s, p + m)) return rc;
    const bool grey = mode == 1;
    const int32_t planes = (grey ? 1 : 3) + (transparent ? 1 : 0);
    // Every plane read has its own rows (and entries in the packed-length table).
    if (planes > channels) return kResultInvalidFile;
    return ReadMerged(s, image, channels, planes, grey, depth / 8, transparent);
}

int32_t gCPsdIO::Write(gCStream* s, CImageBase* image, const gPsdResolutionInfo* resolution)
{
    // An empty image succeeds without writing anything.
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return kResultSuccess;
    if (!s) return kResultBadParameter;
    if (image->width > kPsdMaxSide || image->height > kPsdMaxSide) return kResultBadParameter;
    // Anything that is not 32-bit is written as one grey channel; only 32-bit images are checked
    // for transparency, which decides between 3 and 4 channels.
    const bool colour = image->bitsPerPixel == 32;
    CImNavBase nav(image, nullptr);
    if (!nav.locked) return kResultNoMemory;
    bool transparent = false;
    if (colour) {
        CImNav alpha(image, nullptr);
        if (!alpha.locked) return kResultNoMemory;
        transparent = alpha.HasTransparency() != 0;
    }
    const int32_t channels = colour ? (transparent ? 4 : 3) : 1;

    // Bytes 6 to 11 stay zero, and samples are always written as 8 bits.
    uint8_t header[26] = {'8', 'B', 'P', 'S', 0, 1};
    Put16(header + 12, uint32_t(channels));
    Put32(header + 14, uint32_t(nav.height));
    Put32(header + 18, uint32_t(nav.width));
    Put16(header + 22, 8);
    Put16(header + 24, colour ? 3 : 1);
    if (int32_t rc = s->WriteBytes(header, 26)) return rc;
    if (int32_t rc = WriteBE32(s, 0)) return rc; // colour mode data
    if (int32_t rc = WriteResources(s, image, resolution)) return rc;

    Plane planes[4];
    // The shifts order the planes red, green, blue, alpha, so 3 or 4 channels take the first
    // planes; a grey image uses only plane 0, where the shift is ignored.
    const int32_t shifts[4] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i) planes[i] = Plane{&nav, shifts[i]};
    // With transparency the layer section marks the merged alpha; otherwise an empty, zero-length
    // section is written.
    if (transparent) {
        if (int32_t rc = WriteLayerSection(s, nav, planes)) return rc;
    } else if (int32_t rc = WriteBE32(s, 0)) {
        return rc;
    }
    int64_t written = 0;
    return WritePlanes(s, planes, channels, &written);
}
