/*
 * Offers the built-in image codecs (BMP, JPEG, GIF, TIFF, PNG, and ICO for reading only) as a
 * table of codec descriptions, a memory stream the codecs read from and write to, and the helpers
 * they share. Identify, Decode and ReadSize look at the stream's first bytes with IdentifyStream
 * and then dispatch on the format number, while Encode dispatches on the last byte of the
 * encoder's class id. Each identifier carries one shared prefix, a kind byte and the format
 * number, so a codec's clsid and its formatId differ only in the kind byte. A relaxed atomic
 * counter sums the pixels decoded across all threads.
 */
#include "framework/platform/ImageCodecs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <new>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecsInternal.h"

namespace platform {

namespace {

// Our own identifiers: a fixed prefix, a kind byte (1 codec, 2 format) and the format's number.
CodecId MakeId(uint8_t kind, uint8_t number)
{
    // The bytes between the prefix and the last two stay zero.
    CodecId id;
    const uint8_t prefix[8] = {0x54, 0x5A, 0x49, 0x43, 0x4F, 0x44, 0x45, 0x43};
    for (int i = 0; i < 8; ++i) id.bytes[i] = prefix[i];
    id.bytes[14] = kind;
    id.bytes[15] = number;
    return id;
}

ImageCodecInfo MakeCodec(uint8_t number, const char* description, const char* extensions, const char* mime,
                         bool encodes)
{
    ImageCodecInfo info;
    // The same number goes into both ids, which is why Encode can read the format from
    // clsid.bytes[15].
    info.clsid = MakeId(1, number);
    info.formatId = MakeId(2, number);
    info.formatDescription = description;
    info.filenameExtension = extensions;
    info.mimeType = mime;
    // Every codec decodes; only the encodes argument adds kEncoder.
    info.flags = ImageCodecInfo::kDecoder | ImageCodecInfo::kSupportBitmap;
    if (encodes) info.flags |= ImageCodecInfo::kEncoder;
    return info;
}

bool Select(std::vector<ImageCodecInfo>& out, uint32_t flag)
{
    // The list is cleared before filling, so it holds only the entries carrying flag; the result
    // is always true.
    out.clear();
    for (const ImageCodecInfo& info : BuiltinImageCodecs::Table())
        if (info.flags & flag) {
            // A list entry is either a decoder or an encoder, never both.
            out.push_back(info);
            // For "decoders", a BMP entry that both decodes and encodes is listed with kDecoder
            // alone, keeping any other flags.
            out.back().flags = (info.flags & ~uint32_t(ImageCodecInfo::kDecoder | ImageCodecInfo::kEncoder)) | flag;
        }
    return true;
}

} // namespace

const std::vector<ImageCodecInfo>& BuiltinImageCodecs::Table()
{
    // Built once on first use; the pointers returned by the By lookups point into this vector and
    // stay valid for the rest of the program.
    static const std::vector<ImageCodecInfo> table = {
        MakeCodec(1, "BMP", "*.BMP;*.DIB;*.RLE", "image/bmp", true),
        MakeCodec(2, "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg", true),
        MakeCodec(3, "GIF", "*.GIF", "image/gif", true),
        MakeCodec(4, "TIFF", "*.TIF;*.TIFF", "image/tiff", true),
        MakeCodec(5, "PNG", "*.PNG", "image/png", true),
        MakeCodec(6, "ICO", "*.ICO", "image/x-icon", false),
    };
    return table;
}

bool BuiltinImageCodecs::ListDecoders(std::vector<ImageCodecInfo>& out) { return Select(out, ImageCodecInfo::kDecoder); }

bool BuiltinImageCodecs::ListEncoders(std::vector<ImageCodecInfo>& out) { return Select(out, ImageCodecInfo::kEncoder); }

const ImageCodecInfo* BuiltinImageCodecs::ByClassId(const CodecId& clsid)
{
    // Linear search; the first equal id wins, and an unknown id gives null.
    for (const ImageCodecInfo& info : Table())
        if (info.clsid == clsid) return &info;
    return nullptr;
}

const ImageCodecInfo* BuiltinImageCodecs::ByFormatId(const CodecId& format)
{
    for (const ImageCodecInfo& info : Table())
        if (info.formatId == format) return &info;
    return nullptr;
}

const ImageCodecInfo* BuiltinImageCodecs::ByDescription(const std::string& description)
{
    for (const ImageCodecInfo& info : Table())
        if (info.formatDescription == description) return &info;
    return nullptr;
}

// ---- memory stream ----

MemoryCodecStream::MemoryCodecStream(const uint8_t* data, int64_t size)
    : view_(data ? data : reinterpret_cast<const uint8_t*>("")), viewSize_(data && size > 0 ? size : 0)
{
}

int64_t MemoryCodecStream::Read(void* destination, int64_t n)
{
    // Reads up to n bytes from the current position; with length 10, position 8 and n = 5, take is
    // 2 and the position becomes 10.
    if (n < 0) return -1;
    const int64_t length = Length();
    // A position past the end, which Seek allows for a growable stream, clamps to 0 bytes rather
    // than a negative count.
    const int64_t take = std::clamp<int64_t>(length - position_, 0, n);
    if (take > 0) std::memcpy(destination, (view_ ? view_ : bytes.data()) + position_, size_t(take));
    position_ += take;
    return take;
}

bool MemoryCodecStream::Write(const void* source, int64_t n)
{
    // A view over caller data is read-only.
    if (view_ || n < 0) return false;
    try {
        // Growing past a gap left by an earlier Seek fills the gap with zeros through resize.
        if (position_ + n > int64_t(bytes.size())) bytes.resize(size_t(position_ + n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (n > 0) std::memcpy(bytes.data() + position_, source, size_t(n));
    position_ += n;
    return true;
}

bool MemoryCodecStream::Seek(int64_t position)
{
    if (position < 0) return false;
    // A view may be positioned at its end but not beyond; a growable stream may go anywhere from 0
    // up.
    if (view_ && position > viewSize_) return false;
    position_ = position;
    return true;
}

int32_t BytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::kArgb32: return 4;
    case PixelFormat::kGrey8: return 1;
    case PixelFormat::kGrey16: return 2;
    }
    // The fallback value for any value outside the listed enumerators.
    return 4;
}

// ---- shared codec helpers ----

namespace {

std::atomic<int64_t> decodeWork{0};

} // namespace

int64_t CodecDecodeWork() { return decodeWork.load(std::memory_order_relaxed); }

namespace codecs {

// Relaxed order is enough for a running total that is only read as a sum, never to order other
// memory.
void CountDecodeWork(int64_t pixels) { decodeWork.fetch_add(pixels, std::memory_order_relaxed); }

int32_t CheckSize(int64_t w, int64_t h)
{
    // Each side is bounded before the product is formed, so w * h is built only from factors
    // already checked.
    if (w < 1 || h < 1) return kCodecBadData;
    if (w > kCodecMaxPixels || h > kCodecMaxPixels || w * h > kCodecMaxPixels) return kCodecTooLarge;
    return kCodecOk;
}

int32_t Allocate(CodecImage& out, int64_t w, int64_t h, PixelFormat format)
{
    if (int32_t rc = CheckSize(w, h)) return rc;
    // With a destination callback the caller supplies the rows and owns them; otherwise zeroed
    // rows of w * h * bytes-per-pixel are kept in pixels.
    if (out.destination) {
        out.pixels.clear();
        out.external = out.destination(int32_t(w), int32_t(h), format);
        if (!out.external) return kCodecNoMemory;
    } else {
        try {
            out.pixels.assign(size_t(w * h * BytesPerPixel(format)), 0);
        } catch (const std::bad_alloc&) {
            return kCodecNoMemory;
        }
    }
    // The size and format are recorded only after the rows exist, so a failed allocation leaves
    // them as they were.
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.format = format;
    return kCodecOk;
}

bool ReadExact(CodecStream& stream, void* destination, int64_t n)
{
    // A short read counts as a failure.
    return n >= 0 && stream.Read(destination, n) == n;
}

int32_t ReadRest(CodecStream& stream, std::vector<uint8_t>& out, int64_t limit)
{
    const int64_t length = stream.Length();
    const int64_t at = stream.Tell();
    if (length < 0 || at < 0) return kCodecReadWriteFailed;
    // Reads everything from the current position to the end; more than limit bytes is rejected as
    // bad data before any allocation.
    const int64_t n = std::max<int64_t>(length - at, 0);
    if (n > limit) return kCodecBadData;
    try {
        out.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return kCodecNoMemory;
    }
    if (!ReadExact(stream, out.data(), n)) return kCodecReadWriteFailed;
    return kCodecOk;
}

int32_t ReadHeaderAt(CodecStream& stream, int64_t at, void* destination, int64_t n)
{
    if (at < 0 || n < 0) return kCodecBadData;
    const int64_t length = stream.Length();
    // An unknown length (negative) skips this check and leaves the range to Seek and Read.
    if (length >= 0 && (at > length || n > length - at)) return kCodecBadData;
    if (!stream.Seek(at)) return kCodecBadData;
    const int64_t got = stream.Read(destination, n);
    if (got < 0) return kCodecReadWriteFailed;
    // A read error and a short read are told apart: a file that ends too soon is bad data.
    return got == n ? kCodecOk : kCodecBadData;
}

int32_t DpiFromPixelsPerMetre(double ppm)
{
    // !(ppm > 0) also rejects NaN; 3780 pixels per metre gives 96.012, rounded to 96 dpi.
    if (!(ppm > 0) || ppm > 1e9) return 0;
    return int32_t(std::nearbyint(ppm * 0.0254));
}

uint32_t PixelsPerMetreFromDpi(float dpi)
{
    // 96 dpi gives 3779.53, rounded to 3780 pixels per metre.
    if (!(dpi > 0) || dpi > 1e6f) return 0;
    return uint32_t(std::nearbyint(double(dpi) / 0.0254));
}

uint8_t GreyAt(const PixelView& view, const uint8_t* row, int32_t x)
{
    switch (view.format) {
    case PixelFormat::kGrey8: return row[x];
    case PixelFormat::kGrey16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        // Keeps the high byte of the 16-bit value, so 0xABCD becomes 0xAB.
        return uint8_t(v >> 8);
    }
    case PixelFormat::kArgb32: {
        const uint8_t* p = row + 4 * x;
        // Averages the pixel's first three bytes: 30, 60 and 90 give 60.
        return uint8_t((p[0] + p[1] + p[2]) / 3);
    }
    }
    return 0;
}

uint32_t ArgbAt(const PixelView& view, const uint8_t* row, int32_t x)
{
    if (view.format == PixelFormat::kArgb32) {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    // Grey is spread to three channels under an opaque alpha: 0x80 becomes 0xFF808080.
    return 0xFF000000u | GreyAt(view, row, x) * 0x010101u;
}

bool ValidView(const PixelView& view)
{
    // The stride is compared in 64 bits, so width times bytes per pixel cannot overflow.
    return view.pixels && view.width > 0 && view.height > 0 &&
           int64_t(view.strideBytes) >= int64_t(view.width) * BytesPerPixel(view.format);
}

int32_t IdentifyBytes(const uint8_t* b, int64_t n)
{
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Checks run in a fixed order, each only when enough bytes were read for its signature; 0
    // means unknown.
    if (n >= 8 && std::memcmp(b, png, 8) == 0) return kPng;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return kJpeg;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return kGif;
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)))
        return kTiff;
    // BM is accepted only when at least 14 bytes are present.
    if (n >= 14 && b[0] == 'B' && b[1] == 'M') return kBmp;
    // Reserved word 0, type 1 and a nonzero image count.
    if (n >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && (b[4] | b[5]) != 0) return kIco;
    return 0;
}

} // namespace codecs

// ---- the service: identification, decoding and encoding by the built-in codecs ----

namespace {

// The format number of the stream's image; the position is restored.
int32_t IdentifyStream(CodecStream& stream)
{
    // Reads at most 16 bytes; a shorter stream still gets identified, because IdentifyBytes checks
    // each format's own minimum length.
    const int64_t at = stream.Tell();
    if (at < 0) return 0;
    uint8_t head[16] = {};
    const int64_t n = stream.Read(head, sizeof head);
    const bool back = stream.Seek(at);
    // A failed Seek back fails identification too, so no caller decodes from a moved position.
    if (n <= 0 || !back) return 0;
    return codecs::IdentifyBytes(head, n);
}

} // namespace

bool ImageCodecs::Identify(CodecStream& stream, CodecId* format)
{
    const int32_t number = IdentifyStream(stream);
    if (!number) return false;
    // The format id takes the same kind byte 2 that MakeCodec gives formatId, so it compares equal
    // to the table's entry.
    if (format) *format = MakeId(2, uint8_t(number));
    return true;
}

namespace {

// Empties a decoded image; the rows' destination stays.
void Reset(CodecImage& out)
{
    // The callback is moved out and back so the reset keeps it while clearing everything else.
    auto destination = std::move(out.destination);
    out = CodecImage{};
    out.destination = std::move(destination);
}

} // namespace

int32_t ImageCodecs::Decode(CodecStream& stream, PixelFormat want, CodecImage& out)
{
    Reset(out);
    // Held for the whole switch below, so it covers every codec's decode.
    const DefaultDecodeBudget budget;
    int32_t rc = kCodecBadData;
    try {
        switch (IdentifyStream(stream)) {
        case codecs::kBmp: rc = codecs::DecodeBmp(stream, out); break;
        case codecs::kIco: rc = codecs::DecodeIco(stream, out); break;
        case codecs::kPng: rc = codecs::DecodePng(stream, want, out); break;
        case codecs::kJpeg: rc = codecs::DecodeJpeg(stream, out); break;
        case codecs::kGif: rc = codecs::DecodeGif(stream, out); break;
        case codecs::kTiff: rc = codecs::DecodeTiff(stream, want, out); break;
        default: rc = kCodecBadData; break;
        }
    } catch (const std::bad_alloc&) {
        rc = kCodecNoMemory;
    }
    // A failed decode leaves an empty image, never a partly filled one.
    if (rc != kCodecOk) Reset(out);
    return rc;
}

int32_t ImageCodecs::ReadSize(CodecStream& stream, int32_t* width, int32_t* height)
{
    if (width) *width = 0;
    if (height) *height = 0;
    const int64_t at = stream.Tell();
    if (at < 0) return kCodecReadWriteFailed;
    int64_t w = 0, h = 0;
    int32_t rc = kCodecBadData;
    switch (IdentifyStream(stream)) {
    case codecs::kBmp: rc = codecs::ReadSizeBmp(stream, &w, &h); break;
    case codecs::kIco: rc = codecs::ReadSizeIco(stream, &w, &h); break;
    case codecs::kPng: rc = codecs::ReadSizePng(stream, &w, &h); break;
    case codecs::kJpeg: rc = codecs::ReadSizeJpeg(stream, &w, &h); break;
    case codecs::kGif: rc = codecs::ReadSizeGif(stream, &w, &h); break;
    case codecs::kTiff: rc = codecs::ReadSizeTiff(stream, &w, &h); break;
    default: rc = kCodecBadData; break;
    }
    // The position is restored on every path; a failed restore turns success into a read/write
    // failure but keeps an earlier error.
    if (!stream.Seek(at) && rc == kCodecOk) rc = kCodecReadWriteFailed;
    // Codecs report sizes in 64 bits, and only sizes that fit int32_t are passed on.
    if (rc == kCodecOk && (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX)) rc = kCodecBadData;
    if (rc != kCodecOk) return rc;
    if (width) *width = int32_t(w);
    if (height) *height = int32_t(h);
    return kCodecOk;
}

int32_t ImageCodecs::Encode(CodecStream& stream, const CodecId& encoder, const PixelView& image,
                            const EncodeOptions& options)
{
    const ImageCodecInfo* info = BuiltinImageCodecs::ByClassId(encoder);
    // An unknown class id, or ICO, which has no encoder flag, is refused here.
    if (!info || !(info->flags & ImageCodecInfo::kEncoder)) return kCodecReadWriteFailed;
    if (!codecs::ValidView(image)) return kCodecBadParameter;
    try {
        switch (info->clsid.bytes[15]) {
        case codecs::kBmp: return codecs::EncodeBmp(stream, image, options);
        case codecs::kPng: return codecs::EncodePng(stream, image, options);
        case codecs::kJpeg: return codecs::EncodeJpeg(stream, image, options);
        case codecs::kGif: return codecs::EncodeGif(stream, image, options);
        case codecs::kTiff: return codecs::EncodeTiff(stream, image, options);
        // A listed encoder whose number has no case here is refused the same way as an unknown
        // one.
        default: return kCodecReadWriteFailed;
        }
    } catch (const std::bad_alloc&) {
        return kCodecNoMemory;
    }
}

ImageCodecs& ImageCodecs::Real()
{
    // Built on first call; every caller shares this one instance.
    static BuiltinImageCodecs codecs;
    return codecs;
}

} // namespace platform
