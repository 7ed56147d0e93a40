#pragma once
// The image codecs installed on the machine: the list of decoders and encoders, each with its class
// id, format id, format description, file-name patterns and MIME type, and the decoding and encoding
// themselves. The framework builds its image file types from the list once at start-up. Texts are
// UTF-8. Codecs exchange plain pixel buffers and read and write through CodecStream.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

// A 16-byte identifier (class id of a codec, id of an image format).
struct CodecId {
    uint8_t bytes[16] = {};

    friend bool operator==(const CodecId& a, const CodecId& b)
    {
        for (int i = 0; i < 16; ++i)
            if (a.bytes[i] != b.bytes[i]) return false;
        return true;
    }
};

struct ImageCodecInfo {
    // Flag bits, numbered as the framework expects them.
    enum Flags : uint32_t {
        kEncoder = 0x1,
        kDecoder = 0x2,
        kSupportBitmap = 0x4,
        kSupportVector = 0x8,
    };

    CodecId clsid;                 // the codec
    CodecId formatId;              // the image format it handles
    std::string formatDescription; // "PNG"
    std::string filenameExtension; // "*.TIF;*.TIFF"
    std::string mimeType;          // "image/png"
    uint32_t flags = 0;
};

// Results of decoding and encoding; the numbers are the framework's result codes.
enum CodecResult : int32_t {
    kCodecOk = 0,
    kCodecNoMemory = 5,
    kCodecBadParameter = 6,
    kCodecTookTooLong = 7,      // the decode was ended for making no progress, or for its time or processor limit
    kCodecTooLarge = 12,        // an image larger than the decoders take (kCodecMaxPixels)
    kCodecReadWriteFailed = 16, // a stream read or write failed; an encoder refused the image
    kCodecBadData = 17,         // not an image this codec reads, damaged, or its decode budget spent
};

// Outside images larger than this many pixels are refused (kCodecTooLarge) before anything is
// allocated.
constexpr int64_t kCodecMaxPixels = int64_t(1) << 27;
// A JPEG may hold any number of scans, each a few bytes, and every scan walks the whole image again:
// a decode ends past this many. Real encoders write a few dozen at most.
constexpr int32_t kCodecMostScans = 100;

// The work the built-in decoders have done since the program started, as they charge it to the
// decode budgets (DecodeBudget.h): every image row a decoder decodes adds its width, once for each
// scan or pass that walks it; a TIFF strip or tile adds all its pixels and its bytes. Tests and fuzz targets measure a
// decode by how much this grows.
int64_t CodecDecodeWork();

// The byte stream a codec works on. Positions count from the first byte of the image.
class CodecStream {
public:
    virtual ~CodecStream() = default;
    // Reads up to n bytes: the count read (less only at the end), or -1 on a failure.
    virtual int64_t Read(void* destination, int64_t n) = 0;
    virtual bool Write(const void* source, int64_t n) = 0;
    // Moves to a position; a position past the end is allowed where the stream can grow.
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t Length() = 0; // -1 when unknown
    // The open file this stream reads, when it reads one as it lies on disk, with the file's offset of
    // the stream's position 0 in origin: a reader in another process may then read the file itself
    // instead of a copy. Null for any other stream.
    virtual std::FILE* FileBehind(int64_t* origin)
    {
        (void)origin;
        return nullptr;
    }
};

// A CodecStream over bytes in memory: reads borrowed bytes, or collects written ones.
class MemoryCodecStream : public CodecStream {
public:
    MemoryCodecStream() = default;                                   // empty, writable
    MemoryCodecStream(const uint8_t* data, int64_t size);            // read-only view
    int64_t Read(void* destination, int64_t n) override;
    bool Write(const void* source, int64_t n) override;
    bool Seek(int64_t position) override;
    int64_t Tell() override { return position_; }
    int64_t Length() override { return view_ ? viewSize_ : int64_t(bytes.size()); }

    std::vector<uint8_t> bytes; // what was written

private:
    const uint8_t* view_ = nullptr;
    int64_t viewSize_ = 0;
    int64_t position_ = 0;
};

enum class PixelFormat : int32_t {
    kArgb32 = 0, // 32-bit words 0xAARRGGBB (bytes B, G, R, A)
    kGrey8 = 1,
    kGrey16 = 2, // native 16-bit words
};

int32_t BytesPerPixel(PixelFormat format);

// A decoded image: rows packed (width x bytes per pixel), top row first.
struct CodecImage {
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format = PixelFormat::kArgb32;
    int32_t dpiX = 0; // resolution in pixels per inch; 0 when the file has none
    int32_t dpiY = 0;
    // The stream ended before the image's data did: the decoder filled in the rest (a JPEG's missing
    // blocks come out grey), and the caller should say the picture was cut short.
    bool cutShort = false;
    std::vector<uint8_t> pixels;
    // When set, the decoder asks it for the rows in place of pixels once the header has given the
    // size: width x height of that format, packed (width x bytes per pixel apart) and zeroed; null
    // when there is no memory for them. The caller's own image then takes the pixels as they are
    // decoded, without a second copy of the whole image.
    std::function<uint8_t*(int32_t width, int32_t height, PixelFormat format)> destination;
    uint8_t* external = nullptr; // the destination's rows, when it gave them
    // The decoded rows: the destination's or pixels'.
    uint8_t* Rows() { return external ? external : pixels.data(); }
    const uint8_t* Rows() const { return external ? external : pixels.data(); }
};

// Pixels handed to an encoder.
struct PixelView {
    int32_t width = 0;
    int32_t height = 0;
    int32_t strideBytes = 0;
    PixelFormat format = PixelFormat::kArgb32;
    const uint8_t* pixels = nullptr; // first byte of the top row
};

struct EncodeOptions {
    int32_t quality = -1;    // 0..100 for lossy formats; -1: the codec's default
    int32_t colourDepth = 0; // 16 asks for 16-bit samples where the format has them; 0: none given
    float dpiX = 72.0f;
    float dpiY = 72.0f;
};

class ImageCodecs : public ServiceSlot<ImageCodecs> {
public:
    virtual ~ImageCodecs() = default;

    // The decoders (encoders) in the order the system lists them. False when the list cannot be had;
    // out is then empty.
    virtual bool ListDecoders(std::vector<ImageCodecInfo>& out) = 0;
    virtual bool ListEncoders(std::vector<ImageCodecInfo>& out) = 0;

    // The format id of the image that starts at the stream's position, found from its first bytes;
    // the position is the same afterwards. False when no codec reads it.
    virtual bool Identify(CodecStream& stream, CodecId* format);
    // Decodes the image at the stream's position. Colour images come out as kArgb32; with want
    // kGrey16 a 16-bit grey image keeps its samples as kGrey16. kCodecTooLarge for an image larger
    // than the decoders take, kCodecBadData for a damaged one or one whose decode spent its budget
    // (DecodeBudget.h; a decode started with none of its caller's gets kDefaultDecodeWork).
    [[nodiscard]] virtual int32_t Decode(CodecStream& stream, PixelFormat want, CodecImage& out);
    // The width and height the header of the image at the stream's position gives, read without
    // decoding or allocating pixels; the position is the same afterwards. 17 for a stream no codec
    // reads, a damaged or cut-short header, or a side outside 1..2^31-1; 16 when the stream fails.
    [[nodiscard]] virtual int32_t ReadSize(CodecStream& stream, int32_t* width, int32_t* height);
    // Encodes with the encoder of that class id; 16 for an unknown encoder or a refused image.
    [[nodiscard]] virtual int32_t Encode(CodecStream& stream, const CodecId& encoder, const PixelView& image,
                                         const EncodeOptions& options);

    static ImageCodecs& Real();
};

// The codecs the program carries: BMP, JPEG, GIF, TIFF, PNG and ICO, in that order; ICO decodes only.
class BuiltinImageCodecs : public ImageCodecs {
public:
    bool ListDecoders(std::vector<ImageCodecInfo>& out) override;
    bool ListEncoders(std::vector<ImageCodecInfo>& out) override;

    // One entry per format, with kDecoder and kEncoder set for what the format supports.
    static const std::vector<ImageCodecInfo>& Table();
    // The entry whose class id (format id) is given; null when none.
    static const ImageCodecInfo* ByClassId(const CodecId& clsid);
    static const ImageCodecInfo* ByFormatId(const CodecId& format);
    // The entry of a format description ("PNG"); null when none.
    static const ImageCodecInfo* ByDescription(const std::string& description);
};

// Test double: answers with the lists a test chose, or fails a list on request.
class FakeImageCodecs : public ImageCodecs {
public:
    bool ListDecoders(std::vector<ImageCodecInfo>& out) override
    {
        out.clear();
        if (failDecoders) return false;
        out = decoders;
        return true;
    }
    bool ListEncoders(std::vector<ImageCodecInfo>& out) override
    {
        out.clear();
        if (failEncoders) return false;
        out = encoders;
        return true;
    }

    std::vector<ImageCodecInfo> decoders;
    std::vector<ImageCodecInfo> encoders;
    bool failDecoders = false;
    bool failEncoders = false;
};

} // namespace platform
