// TIFF through libtiff. The first directory is read; 8-bit grey and RGB(A) strips are read
// directly so that unassociated alpha stays exact, everything else through libtiff's RGBA reader, a
// band of strips or tiles at a time. Each band is charged to the decode budget before it is read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <tiffio.h>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecsInternal.h"

namespace platform::codecs {

namespace {

// libtiff reports through handlers; our callers only want the result.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

tmsize_t ReadProc(thandle_t h, void* data, tmsize_t n)
{
    const int64_t got = static_cast<CodecStream*>(h)->Read(data, n);
    return got < 0 ? tmsize_t(-1) : tmsize_t(got);
}

tmsize_t WriteProc(thandle_t h, void* data, tmsize_t n)
{
    return static_cast<CodecStream*>(h)->Write(data, n) ? n : tmsize_t(-1);
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence)
{
    auto* stream = static_cast<CodecStream*>(h);
    int64_t target = int64_t(offset);
    if (whence == SEEK_CUR) target += stream->Tell();
    else if (whence == SEEK_END) target += stream->Length();
    if (target < 0 || !stream->Seek(target)) return toff_t(-1);
    return toff_t(target);
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return toff_t(std::max<int64_t>(static_cast<CodecStream*>(h)->Length(), 0)); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// The stream seen from the image's first byte: libtiff's offsets are from the start of the file.
// Until the decode charges its first strip, what libtiff may read is limited (LimitReads): no read
// before a pixel is free of the budget but what the directory walk has already bounded.
class OffsetStream : public CodecStream {
public:
    explicit OffsetStream(CodecStream& inner) : inner_(inner), base_(inner.Tell()) {}
    int64_t Read(void* d, int64_t n) override
    {
        if (readsLeft_ < 0) return inner_.Read(d, n);
        if (n > 0 && readsLeft_ == 0) return -1;
        const int64_t got = inner_.Read(d, std::min(n, readsLeft_));
        if (got > 0) readsLeft_ -= got;
        return got;
    }
    // At most bytes more are read until LiftLimit.
    void LimitReads(int64_t bytes) { readsLeft_ = std::max<int64_t>(bytes, 0); }
    void LiftLimit() { readsLeft_ = -1; }
    bool Write(const void* s, int64_t n) override { return inner_.Write(s, n); }
    bool Seek(int64_t p) override { return p >= 0 && inner_.Seek(base_ + p); }
    int64_t Tell() override { return inner_.Tell() - base_; }
    int64_t Length() override { return inner_.Length() - base_; }

private:
    CodecStream& inner_;
    int64_t base_ = 0;
    int64_t readsLeft_ = -1; // -1: no limit
};

struct TiffCloser {
    TIFF* tiff = nullptr;
    ~TiffCloser()
    {
        if (tiff) TIFFClose(tiff);
    }
};

// The most libtiff allocates at once: an entry of the directory larger than this is passed over.
constexpr int64_t kMostSingleAllocation = int64_t(1) << 28;

TIFF* Open(CodecStream& stream, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMostSingleAllocation));
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tiff = TIFFClientOpenExt("image", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                   MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// The most bits one pixel may hold: eight samples of 16 bits. Every sample of a strip or tile is
// decoded, so more samples than any picture has would cost more than the image's size says.
constexpr int64_t kMostBitsPerPixel = 128;

// The compressions painters' files and the programs around them write. Every other codec inside
// libtiff is refused before a strip is read: some (JBIG among them) take the size of what they
// decode from their own data, not from the image, and end the program when that buys no memory.
bool PaintersCompression(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_JPEG: return true;
    default: return false;
    }
}

// The sides of the image a strip or tile codes, rounded up to the 16-pixel blocks a JPEG frame may
// be padded to.
struct StrileSides {
    int64_t w = 0;
    int64_t h = 0;
};

// How many times libtiff's JPEG decoder walks a strip or tile: once for every scan of the JPEG
// stream it holds, which is read here first (marker segments and entropy-coded data are walked, not
// decoded). 0 for a stream the decoders refuse: arithmetic coding, more scans than kCodecMostScans,
// or a frame larger than the strip or tile it codes (libtiff would decode every scan of the whole
// frame before taking the strip's rows from it).
int64_t JpegWalks(const std::vector<uint8_t>& raw, StrileSides most)
{
    const size_t n = raw.size();
    int64_t scans = 0;
    size_t i = 0;
    while (i + 1 < n) {
        if (raw[i] != 0xFF) {
            ++i;
            continue;
        }
        const uint8_t marker = raw[i + 1];
        i += 2;
        if (marker == 0xFF) {
            --i; // fill byte: the marker follows
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue; // no length
        if (marker == 0xD9) break;
        if (i + 1 >= n) break;
        const size_t length = size_t(raw[i] << 8 | raw[i + 1]);
        // Arithmetic-coded frames: 0xC9..0xCB and 0xCD..0xCF.
        if ((marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF)) return 0;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Start of frame: length, precision, height, width.
            if (i + 7 > n) return 0;
            const int64_t frameH = raw[i + 3] << 8 | raw[i + 4], frameW = raw[i + 5] << 8 | raw[i + 6];
            if (frameW > most.w || frameH > most.h) return 0;
        }
        i += length;
        if (marker == 0xDA) {
            if (++scans > kCodecMostScans) return 0;
            // The entropy-coded data runs to the next marker that is neither a stuffed byte nor a
            // restart.
            while (i + 1 < n && !(raw[i] == 0xFF && raw[i + 1] != 0 && !(raw[i + 1] >= 0xD0 && raw[i + 1] <= 0xD7)))
                ++i;
        }
    }
    return std::max<int64_t>(scans, 1);
}

// The walks of strip or tile number strile, whose image is at most most: 1 unless it is
// JPEG-compressed; 0 when it is refused.
int64_t StrileWalks(TIFF* tiff, CodecStream& stream, uint16_t compression, uint32_t strile, StrileSides most)
{
    if (compression != COMPRESSION_JPEG) return 1;
    const uint64_t bytes = TIFFGetStrileByteCount(tiff, strile);
    const int64_t length = stream.Length();
    if (length < 0 || bytes > uint64_t(length)) return 0;
    const auto read = [&](uint8_t* into, uint64_t n) {
        return TIFFIsTiled(tiff) ? TIFFReadRawTile(tiff, strile, into, tmsize_t(n)) : TIFFReadRawStrip(tiff, strile, into, tmsize_t(n));
    };
    // The JPEG decoder takes a stream that starts with its start-of-image marker and nothing else: one
    // that does not is refused before the rest of it is read.
    uint8_t start[2] = {};
    if (bytes < 2 || read(start, 2) != 2 || start[0] != 0xFF || start[1] != 0xD8) return 0;
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    const tmsize_t got = read(raw.data(), bytes);
    if (got < 0) return 0;
    raw.resize(size_t(got));
    const auto padded = [](int64_t side) { return (side + 15) / 16 * 16; };
    return JpegWalks(raw, {padded(most.w), padded(most.h)});
}

// The bytes libtiff reads of strip or tile number strile: its byte count, no more than the file holds.
// Strips may share their bytes, so a small file can make libtiff read many times its length.
int64_t StrileBytes(TIFF* tiff, CodecStream& stream, uint32_t strile)
{
    return int64_t(std::min<uint64_t>(TIFFGetStrileByteCount(tiff, strile), uint64_t(std::max<int64_t>(stream.Length(), 0))));
}

// Charges the work of decoding the strips or tiles that hold rows [row, row + rows) of the image,
// every one of them whole, once for every plane and every walk of it, and the bytes read of each
// (charged before they are read): false when one is refused or the budget is spent, and nothing of
// them may be decoded. A strip codes the image's width and rowsPerStrip rows.
bool ChargeRows(TIFF* tiff, OffsetStream& stream, uint16_t compression, uint32_t w, uint32_t rowsPerStrip, uint32_t row,
                uint32_t rows)
{
    // From the first charge on, every strip is charged before it is read.
    stream.LiftLimit();
    uint16_t planar = PLANARCONFIG_CONTIG, spp = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp);
    const uint16_t planeCount = planar == PLANARCONFIG_SEPARATE ? spp : 1;
    for (uint16_t plane = 0; plane < planeCount; ++plane) {
        if (TIFFIsTiled(tiff)) {
            uint32_t tw = 0, th = 0;
            TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &th);
            // A tile's sides count as a header's do, at most what a decoder takes, so that the
            // product of walks and sides cannot overflow.
            const StrileSides tile{std::min<int64_t>(tw, kCodecMaxPixels), std::min<int64_t>(th, kCodecMaxPixels)};
            for (uint32_t x = 0; x < w; x += tw) {
                const uint32_t index = TIFFComputeTile(tiff, x, row, 0, plane);
                if (!ChargeDecodeWork(StrileBytes(tiff, stream, index))) return false;
                const int64_t walks = StrileWalks(tiff, stream, compression, index, tile);
                if (walks == 0 || !ChargeDecodeWork(walks * tile.w * tile.h)) return false;
            }
        } else {
            const uint32_t strip = TIFFComputeStrip(tiff, row, plane);
            if (!ChargeDecodeWork(StrileBytes(tiff, stream, strip))) return false;
            const int64_t walks = StrileWalks(tiff, stream, compression, strip, {w, rowsPerStrip});
            if (walks == 0 || !ChargeDecodeWork(walks * w * rows)) return false;
        }
    }
    return true;
}

// Whether libtiff's reader, asked for the top row first, turns the image's rows upside down.
bool FlipsRows(uint16_t orientation)
{
    return orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_BOTRIGHT ||
           orientation == ORIENTATION_LEFTBOT || orientation == ORIENTATION_RIGHTBOT;
}

struct RgbaImageEnd {
    TIFFRGBAImage* image = nullptr;
    ~RgbaImageEnd()
    {
        if (image) TIFFRGBAImageEnd(image);
    }
};

int32_t Dpi(TIFF* tiff, ttag_t tag, uint16_t unit)
{
    float value = 0;
    if (!TIFFGetField(tiff, tag, &value) || !(value > 0) || value > 1e6f) return 0;
    if (unit == RESUNIT_CENTIMETER) return DpiFromPixelsPerMetre(double(value) * 100.0);
    if (unit == RESUNIT_INCH) return int32_t(std::nearbyint(value));
    return 0;
}

} // namespace

// libtiff reads and keeps the data of every entry of the first directory before it looks at a
// pixel, and nothing stops many entries naming the same bytes, or bytes the file only claims (a
// sparse file of gigabytes costs a few kilobytes of disk). A sound directory holds each entry's data
// once, and besides at most one large entry (an editor keeps a painting's layers in one private tag,
// of any size) no more than a picture needs: the strip or tile tables, a colour profile, text, an
// editor's metadata. So the entries' data add up to no more than the file holds, and all of them but
// the largest to no more than kMostSmallerEntriesBytes and the tables of the picture's size. A stream
// of unknown length may hold no more than libtiff allocates at once.
constexpr int64_t kMostDirectoryDataBytesUnknownLength = kMostSingleAllocation;
constexpr int64_t kMostSmallerEntriesBytes = int64_t(16) << 20;
// The strip or tile tables: two entries of 4 bytes for every tile of 16 x 16 pixels of each of up to
// eight planes, a byte for every four pixels.
constexpr int64_t kPixelsPerTableByte = 4;

// What a JPEG strip or tile may hold besides its coded blocks: its tables and markers (a profile or
// an editor's note among them). libtiff looks through the first one's for the sampling before any
// strip is charged, so the decode lets it read no more than this of it before the first charge.
constexpr int64_t kJpegHeaderBytes = int64_t(1) << 20;
// What a strip of the lossless codecs may hold besides twice its raw bytes: no LZW, Deflate or
// PackBits coder doubles its data (one code of at most 12 bits for each byte, stored blocks, a count
// byte for each literal run), and their headers are a few bytes.
constexpr int64_t kLosslessSlackBytes = 4096;
// The header and the directory's own entries: 12 bytes for each of at most 65535, and room.
constexpr int64_t kHeaderAndDirectoryBytes = int64_t(1) << 20;

namespace {

// What the first directory says of the strips or tiles, as libtiff will take it (its defaults where an
// entry is missing).
struct StrileLayout {
    uint32_t compression = COMPRESSION_NONE;
    uint32_t bitsPerSample = 1;
    uint32_t samplesPerPixel = 1;
    uint32_t planar = PLANARCONFIG_CONTIG;
    int64_t rowsPerStrip = -1; // -1: the whole image
    int64_t tileW = -1, tileH = -1;
    // The byte counts' entry (StripByteCounts or TileByteCounts) as it stands in the directory.
    const uint8_t* counts = nullptr;
};

// The most bytes one strip or tile of the layout may hold in an image of w x h: what its raw pixels
// need under the worst growth of its compression (JPEG: its blocks, padded to 16 pixels, at four
// times their raw size, and its headers), and for a compressed one no more than libtiff reads at once.
// A strip or tile of more is no sound file's; libtiff would read every byte it claims before a pixel
// (looking for a JPEG frame's sampling), or fail to.
int64_t MostStrileBytes(const StrileLayout& s, int64_t w, int64_t h)
{
    const bool tiled = s.tileW >= 0 || s.tileH >= 0;
    const auto side = [](int64_t v, int64_t fallback) { return std::clamp<int64_t>(v < 1 ? fallback : v, 1, kCodecMaxPixels); };
    const int64_t sw = tiled ? side(s.tileW, w) : side(w, 1);
    const int64_t sh = tiled ? side(s.tileH, h) : side(std::min<int64_t>(s.rowsPerStrip < 1 ? h : s.rowsPerStrip, h), 1);
    const int64_t samples = s.planar == PLANARCONFIG_SEPARATE ? 1 : std::clamp<int64_t>(s.samplesPerPixel, 1, kMostBitsPerPixel);
    const int64_t bits = std::clamp<int64_t>(int64_t(s.bitsPerSample) * samples, 1, kMostBitsPerPixel);
    const int64_t raw = (sw * bits + 7) / 8 * sh;
    switch (s.compression) {
    case COMPRESSION_NONE: return raw;
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS: return std::min(2 * raw + kLosslessSlackBytes, kMostSingleAllocation);
    case COMPRESSION_JPEG: {
        // No JPEG frame holds more than a few components (and the product stays far from overflow).
        const auto padded = [](int64_t v) { return (v + 15) / 16 * 16; };
        const int64_t sampleBytes = s.bitsPerSample <= 8 ? 1 : 2;
        return std::min(4 * padded(sw) * padded(sh) * std::min<int64_t>(samples, 16) * sampleBytes + kJpegHeaderBytes,
                        kMostSingleAllocation);
    }
    // The codecs the decoders refuse: libtiff's own bound on what it reads of a strip.
    default: return std::min(10 * raw + kLosslessSlackBytes, kMostSingleAllocation);
    }
}

} // namespace

// Walks the first directory as libtiff will read it, before libtiff opens it: the image's sides
// (from entries of one value, of any integer type libtiff takes for them), the data of its entries,
// bounded as above, and the byte count of every strip or tile, bounded by MostStrileBytes.
int32_t ReadSizeTiff(CodecStream& stream, int64_t* w, int64_t* h, int64_t* directoryBytes)
{
    const int64_t base = stream.Tell();
    if (base < 0) return kCodecReadWriteFailed;
    uint8_t head[8];
    if (int32_t rc = ReadHeaderAt(stream, base, head, sizeof head)) return rc;
    if (IdentifyBytes(head, sizeof head) != kTiff) return kCodecBadData;
    const bool little = head[0] == 'I';
    auto u16 = [little](const uint8_t* p) { return little ? uint32_t(p[0] | (p[1] << 8)) : uint32_t((p[0] << 8) | p[1]); };
    auto u32 = [little](const uint8_t* p) {
        return little ? uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)
                      : (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    const int64_t length = stream.Length();
    const int64_t directory = base + u32(head + 4);
    uint8_t countBytes[2];
    if (int32_t rc = ReadHeaderAt(stream, directory, countBytes, 2)) return rc;
    const uint32_t count = u16(countBytes);
    std::vector<uint8_t> entries(size_t(count) * 12);
    if (int32_t rc = ReadHeaderAt(stream, directory + 2, entries.data(), int64_t(entries.size()))) return rc;
    const int64_t most = length < 0 ? kMostDirectoryDataBytesUnknownLength : length - base;
    int64_t data = 0, largest = 0;
    StrileLayout layout;
    *w = -1, *h = -1;
    // Bytes per value of each field type (0: a type libtiff passes over).
    static constexpr uint8_t kTypeBytes[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries.data() + size_t(i) * 12;
        const uint32_t tag = u16(e), type = u16(e + 2), values = u32(e + 4);
        const int64_t bytes = type < 19 ? int64_t(values) * kTypeBytes[type] : 0;
        if (bytes > 4) {
            data += bytes;
            largest = std::max(largest, bytes);
        }
        if (data > most) return kCodecBadData;
        // The layout's entries of one value: a short or a long in place.
        const bool one = values == 1 && (type == TIFF_SHORT || type == TIFF_LONG);
        const uint32_t value = type == TIFF_SHORT ? u16(e + 8) : u32(e + 8);
        switch (tag) {
        case TIFFTAG_COMPRESSION: layout.compression = one ? value : layout.compression; break;
        case TIFFTAG_SAMPLESPERPIXEL: layout.samplesPerPixel = one ? value : layout.samplesPerPixel; break;
        case TIFFTAG_PLANARCONFIG: layout.planar = one ? value : layout.planar; break;
        case TIFFTAG_ROWSPERSTRIP: layout.rowsPerStrip = one ? value : layout.rowsPerStrip; break;
        case TIFFTAG_TILEWIDTH: layout.tileW = one ? value : layout.tileW; break;
        case TIFFTAG_TILELENGTH: layout.tileH = one ? value : layout.tileH; break;
        case TIFFTAG_BITSPERSAMPLE:
            // One value for every sample, all of them the same in a file libtiff takes; in place when
            // there are two at most.
            if (type == TIFF_SHORT && values >= 1) {
                uint8_t first[2] = {e[8], e[9]};
                if (values > 2)
                    if (int32_t rc = ReadHeaderAt(stream, base + u32(e + 8), first, 2)) return rc;
                layout.bitsPerSample = u16(first);
            }
            break;
        case TIFFTAG_STRIPBYTECOUNTS:
        case TIFFTAG_TILEBYTECOUNTS: layout.counts = e; break;
        default: break;
        }
        if (tag != TIFFTAG_IMAGEWIDTH && tag != TIFFTAG_IMAGELENGTH) continue;
        int64_t& side = tag == TIFFTAG_IMAGEWIDTH ? *w : *h;
        // One value, given once; a second entry for the same side is not a file to guess about.
        if (values != 1 || side >= 0) return kCodecBadData;
        switch (type) {
        case TIFF_BYTE: side = e[8]; break;
        case TIFF_SBYTE: side = int8_t(e[8]); break;
        case TIFF_SHORT: side = u16(e + 8); break;
        case TIFF_SSHORT: side = int16_t(u16(e + 8)); break;
        case TIFF_LONG: side = u32(e + 8); break;
        case TIFF_SLONG: side = int32_t(u32(e + 8)); break;
        default: return kCodecBadData;
        }
        if (side < 1) return kCodecBadData;
    }
    if (*w < 0 || *h < 0) return kCodecBadData;
    const int64_t pixels = std::min(std::min(*w, kCodecMaxPixels) * std::min(*h, kCodecMaxPixels), kCodecMaxPixels);
    if (data - largest > kMostSmallerEntriesBytes + pixels / kPixelsPerTableByte) return kCodecBadData;
    // Every strip or tile holds no more than its pixels can need; the table (within the bound above)
    // is read a piece at a time.
    if (const uint8_t* e = layout.counts) {
        const uint32_t type = u16(e + 2);
        const int64_t size = type == TIFF_SHORT ? 2 : type == TIFF_LONG ? 4 : type == TIFF_LONG8 ? 8 : 0;
        if (size == 0) return kCodecBadData;
        const int64_t tableBytes = int64_t(u32(e + 4)) * size;
        // The table itself is held to what the tables of a sound picture of these sides take (the
        // allowance the directory bound gives them), however large an entry it may be: a table
        // that claims a gigabyte is refused unread.
        if (tableBytes > kMostSmallerEntriesBytes + pixels / kPixelsPerTableByte) return kCodecBadData;
        const int64_t mostBytes = MostStrileBytes(layout, *w, *h);
        constexpr int64_t kPiece = int64_t(1) << 16;
        std::vector<uint8_t> piece(size_t(std::min(tableBytes, kPiece)));
        for (int64_t done = 0; done < tableBytes;) {
            const int64_t n = std::min(tableBytes - done, kPiece);
            if (tableBytes <= 4) std::copy(e + 8, e + 8 + n, piece.begin());
            else if (int32_t rc = ReadHeaderAt(stream, base + u32(e + 8) + done, piece.data(), n)) return rc;
            for (int64_t i = 0; i + size <= n; i += size) {
                const uint8_t* v = piece.data() + i;
                const uint64_t bytes = size == 2   ? u16(v)
                                       : size == 4 ? u32(v)
                                       : little    ? uint64_t(u32(v)) | uint64_t(u32(v + 4)) << 32
                                                   : uint64_t(u32(v)) << 32 | u32(v + 4);
                if (bytes > uint64_t(mostBytes)) return kCodecBadData;
            }
            done += n;
        }
    }
    // What libtiff reads of them: the largest no further than it allocates at once.
    if (directoryBytes) *directoryBytes = data - largest + std::min(largest, kMostSingleAllocation);
    return kCodecOk;
}

int32_t DecodeTiff(CodecStream& outer, PixelFormat want, CodecImage& out)
{
    OffsetStream stream(outer);
    // The first directory is bounded before libtiff reads it, and must give the sides the size
    // reader gives.
    int64_t headerW = 0, headerH = 0, directoryBytes = 0;
    if (int32_t rc = ReadSizeTiff(stream, &headerW, &headerH, &directoryBytes)) return rc;
    if (!stream.Seek(0)) return kCodecReadWriteFailed;
    // Before the first strip is charged libtiff reads the header and the directory, its entries'
    // data, and (for a JPEG in YCbCr without its sampling given) the first strip's JPEG headers.
    stream.LimitReads(kHeaderAndDirectoryBytes + directoryBytes + kJpegHeaderBytes);
    TiffCloser closer{Open(stream, "rm")};
    TIFF* tiff = closer.tiff;
    if (!tiff) return kCodecBadData;
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, unit = RESUNIT_INCH;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (!PaintersCompression(compression)) return kCodecBadData;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h)) return kCodecBadData;
    if (w != headerW || h != headerH) return kCodecBadData;
    if (int32_t rc = CheckSize(w, h)) return rc;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = 0xFFFF;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool associated = extraCount > 0 && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    if (int64_t(spp) * bps > kMostBitsPerPixel) return kCodecBadData;
    // Strips and tiles are decoded a band of rows at a time, each band charged before it is read.
    uint32_t band = h;
    if (TIFFIsTiled(tiff)) {
        uint32_t tw = 0, th = 0;
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &th) || tw < 1 ||
            th < 1)
            return kCodecBadData;
        band = th;
    } else {
        uint32_t rowsPerStrip = h;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        band = std::clamp<uint32_t>(rowsPerStrip, 1, h);
    }

    const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
    const bool rgb = photometric == PHOTOMETRIC_RGB;
    const bool direct = !TIFFIsTiled(tiff) && (planar == PLANARCONFIG_CONTIG || spp == 1) &&
                        ((grey && (spp == 1 || spp == 2)) || (rgb && (spp == 3 || spp == 4)));
    const bool grey16 = direct && grey && spp == 1 && bps == 16 && want == PixelFormat::kGrey16;
    // 16-bit CMYK (what common tools write for CMYK), which libtiff's RGBA reader does not take: its
    // samples are scaled to 8 bits and turned into colour as that reader turns 8-bit CMYK.
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    const bool cmyk16 = !TIFFIsTiled(tiff) && planar == PLANARCONFIG_CONTIG && photometric == PHOTOMETRIC_SEPARATED &&
                        inkSet == INKSET_CMYK && (spp == 4 || spp == 5) && bps == 16;
    if ((direct && (bps == 8 || grey16)) || cmyk16) {
        const PixelFormat format = grey16 ? PixelFormat::kGrey16 : PixelFormat::kArgb32;
        if (int32_t rc = Allocate(out, w, h, format)) return rc;
        const tmsize_t lineBytes = TIFFScanlineSize(tiff);
        if (lineBytes < tmsize_t(w) * spp * (bps / 8)) return kCodecBadData;
        std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
        for (uint32_t y = 0; y < h; ++y) {
            if (y % band == 0 && !ChargeRows(tiff, stream, compression, w, band, y, std::min(band, h - y)))
                return kCodecBadData;
            if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) return kCodecBadData;
            uint8_t* d = out.Rows() + size_t(y) * w * BytesPerPixel(format);
            if (grey16) {
                std::memcpy(d, line.data(), size_t(w) * 2);
                continue;
            }
            if (cmyk16) {
                for (uint32_t x = 0; x < w; ++x) {
                    uint8_t ink[4];
                    for (int i = 0; i < 4; ++i) {
                        uint16_t v;
                        std::memcpy(&v, line.data() + (size_t(x) * spp + size_t(i)) * 2, 2);
                        ink[i] = uint8_t((uint32_t(v) + 128) / 257);
                    }
                    const uint32_t k = 255u - ink[3];
                    d[4 * x + 2] = uint8_t(k * (255u - ink[0]) / 255u);
                    d[4 * x + 1] = uint8_t(k * (255u - ink[1]) / 255u);
                    d[4 * x] = uint8_t(k * (255u - ink[2]) / 255u);
                    d[4 * x + 3] = 0xFF;
                }
                continue;
            }
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* s = line.data() + size_t(x) * spp;
                uint32_t r, g, b, a = 0xFF;
                if (grey) {
                    r = g = b = s[0];
                    if (spp == 2) a = s[1];
                } else {
                    r = s[0], g = s[1], b = s[2];
                    if (spp == 4) a = s[3];
                }
                if (associated && a && a < 0xFF) {
                    r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                    g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                    b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
                }
                d[4 * x] = uint8_t(b), d[4 * x + 1] = uint8_t(g), d[4 * x + 2] = uint8_t(r), d[4 * x + 3] = uint8_t(a);
            }
        }
    } else {
        char message[1024];
        if (!TIFFRGBAImageOK(tiff, message)) return kCodecBadData;
        TIFFRGBAImage image{};
        if (!TIFFRGBAImageBegin(&image, tiff, 0, message)) return kCodecBadData;
        RgbaImageEnd end{&image};
        image.req_orientation = ORIENTATION_TOPLEFT;
        if (int32_t rc = Allocate(out, w, h, PixelFormat::kArgb32)) return rc;
        uint32_t* raster = reinterpret_cast<uint32_t*>(out.Rows());
        // libtiff turns each band over on its own when the file's rows run bottom up; the band then
        // belongs at the mirrored place.
        const bool flip = FlipsRows(image.orientation);
        for (uint32_t y = 0; y < h; y += band) {
            const uint32_t rows = std::min(band, h - y);
            if (!ChargeRows(tiff, stream, compression, w, band, y, rows)) return kCodecBadData;
            image.row_offset = int(y);
            image.col_offset = 0;
            if (!TIFFRGBAImageGet(&image, raster + size_t(flip ? h - y - rows : y) * w, w, rows)) return kCodecBadData;
        }
        // The raster holds A B G R from the high byte down; swap red and blue.
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            const uint32_t v = raster[i];
            raster[i] = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
        }
    }
    out.dpiX = Dpi(tiff, TIFFTAG_XRESOLUTION, unit);
    out.dpiY = Dpi(tiff, TIFFTAG_YRESOLUTION, unit);
    return kCodecOk;
}

int32_t EncodeTiff(CodecStream& outer, const PixelView& view, const EncodeOptions& options)
{
    OffsetStream stream(outer);
    TiffCloser closer{Open(stream, "w")};
    TIFF* tiff = closer.tiff;
    if (!tiff) return kCodecReadWriteFailed;
    const bool colour = view.format == PixelFormat::kArgb32;
    const bool deep = view.format == PixelFormat::kGrey16;
    const uint16_t spp = colour ? 4 : 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(view.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(view.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(deep ? 16 : 8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (colour) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, options.dpiX);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, options.dpiY);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint8_t> line(size_t(view.width) * spp * (deep ? 2 : 1));
    for (int32_t y = 0; y < view.height; ++y) {
        const uint8_t* s = view.pixels + size_t(y) * size_t(view.strideBytes);
        if (colour) {
            for (int32_t x = 0; x < view.width; ++x) {
                line[4 * size_t(x)] = s[4 * x + 2];
                line[4 * size_t(x) + 1] = s[4 * x + 1];
                line[4 * size_t(x) + 2] = s[4 * x];
                line[4 * size_t(x) + 3] = s[4 * x + 3];
            }
        } else {
            std::memcpy(line.data(), s, line.size());
        }
        if (TIFFWriteScanline(tiff, line.data(), uint32_t(y), 0) < 0) return kCodecReadWriteFailed;
    }
    closer.tiff = nullptr;
    if (!TIFFWriteDirectory(tiff)) {
        TIFFClose(tiff);
        return kCodecReadWriteFailed;
    }
    TIFFClose(tiff);
    return kCodecOk;
}

} // namespace platform::codecs
