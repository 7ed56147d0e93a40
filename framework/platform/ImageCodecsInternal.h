#pragma once
// Shared pieces of the built-in codecs (one file per format). Only the codec files include this.
#include <cstdint>
#include <vector>

#include "framework/platform/ImageCodecs.h"

namespace platform::codecs {

// Format numbers: the last byte of a built-in codec's class id and format id.
enum FormatNumber : uint8_t { kBmp = 1, kJpeg = 2, kGif = 3, kTiff = 4, kPng = 5, kIco = 6 };

// Adds to the work CodecDecodeWork reports; ChargeDecodeWork (DecodeBudget.h) is what decoders call.
void CountDecodeWork(int64_t pixels);
// 0 when w x h is a size the decoders accept; 17 for a side below 1, kCodecTooLarge beyond the limit.
[[nodiscard]] int32_t CheckSize(int64_t w, int64_t h);
// Sizes out for w x h pixels of the format (cleared): 0, CheckSize's refusal, 5 without memory.
[[nodiscard]] int32_t Allocate(CodecImage& out, int64_t w, int64_t h, PixelFormat format);
// Reads exactly n bytes.
[[nodiscard]] bool ReadExact(CodecStream& stream, void* destination, int64_t n);
// Reads everything from the position to the end (at most limit bytes): 0, 16, 17 or 5.
[[nodiscard]] int32_t ReadRest(CodecStream& stream, std::vector<uint8_t>& out, int64_t limit);
// Pixels per metre <-> pixels per inch, rounded; 0 stays 0.
int32_t DpiFromPixelsPerMetre(double ppm);
uint32_t PixelsPerMetreFromDpi(float dpi);
// The byte of a pixel view's sample as 8-bit grey / the ARGB word of any pixel.
uint8_t GreyAt(const PixelView& view, const uint8_t* row, int32_t x);
uint32_t ArgbAt(const PixelView& view, const uint8_t* row, int32_t x);
bool ValidView(const PixelView& view);

// The identifying bytes of each format (at least 12 bytes are offered; fewer at a short stream).
int32_t IdentifyBytes(const uint8_t* head, int64_t n); // a FormatNumber, or 0

// Size probes: each reads the header of its format at the stream's position (which it may move) and
// gives the sides the decoder would produce: 0, 17 for a damaged or cut-short header, 16 when the
// stream fails.
[[nodiscard]] int32_t ReadSizeBmp(CodecStream& stream, int64_t* w, int64_t* h);
[[nodiscard]] int32_t ReadSizeIco(CodecStream& stream, int64_t* w, int64_t* h);
[[nodiscard]] int32_t ReadSizePng(CodecStream& stream, int64_t* w, int64_t* h);
[[nodiscard]] int32_t ReadSizeJpeg(CodecStream& stream, int64_t* w, int64_t* h);
[[nodiscard]] int32_t ReadSizeGif(CodecStream& stream, int64_t* w, int64_t* h);
// A TIFF's sides, and in directoryBytes (when given) the data of its first directory's entries,
// which libtiff reads whole before it looks at a pixel.
[[nodiscard]] int32_t ReadSizeTiff(CodecStream& stream, int64_t* w, int64_t* h, int64_t* directoryBytes = nullptr);
// The sides in a PNG's first 24 bytes (signature and IHDR chunk): false when they are not there.
bool PngHeaderSize(const uint8_t* head, int64_t n, int64_t* w, int64_t* h);
// Reads exactly n bytes at position at: 0, 17 when the stream ends first, 16 when it fails.
[[nodiscard]] int32_t ReadHeaderAt(CodecStream& stream, int64_t at, void* destination, int64_t n);

// The sampling factors of one component of a JPEG frame.
struct JpegSampling {
    int h = 1;
    int v = 1;
};
// The bytes of coefficients a JPEG decode of several scans keeps for an image of w x h whose
// components are sampled so: every block of every component (64 two-byte coefficients), each
// component's rows and columns of blocks rounded up to whole units of its sampling.
int64_t JpegCoefficientBytes(int64_t w, int64_t h, const std::vector<JpegSampling>& components);

[[nodiscard]] int32_t DecodeBmp(CodecStream& stream, CodecImage& out);
[[nodiscard]] int32_t DecodeIco(CodecStream& stream, CodecImage& out);
[[nodiscard]] int32_t DecodePng(CodecStream& stream, PixelFormat want, CodecImage& out);
[[nodiscard]] int32_t DecodeJpeg(CodecStream& stream, CodecImage& out);
[[nodiscard]] int32_t DecodeGif(CodecStream& stream, CodecImage& out);
[[nodiscard]] int32_t DecodeTiff(CodecStream& stream, PixelFormat want, CodecImage& out);

[[nodiscard]] int32_t EncodeBmp(CodecStream& stream, const PixelView& view, const EncodeOptions& options);
[[nodiscard]] int32_t EncodePng(CodecStream& stream, const PixelView& view, const EncodeOptions& options);
[[nodiscard]] int32_t EncodeJpeg(CodecStream& stream, const PixelView& view, const EncodeOptions& options);
[[nodiscard]] int32_t EncodeGif(CodecStream& stream, const PixelView& view, const EncodeOptions& options);
[[nodiscard]] int32_t EncodeTiff(CodecStream& stream, const PixelView& view, const EncodeOptions& options);

} // namespace platform::codecs
