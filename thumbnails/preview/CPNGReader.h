#pragma once
// CPNGReader: decodes the preview PNG of a painting file into 32-bit ARGB pixels and resamples it to
// a thumbnail, compositing every pixel it reads over a background colour. One reader per request.
#include <cstdint>

#include "framework/platform/ImageCodecs.h"

class CPNGReader {
public:
    // Pictures larger than these many pixels are refused from their header, before decoding. A preview
    // is at most 200 pixels a side, so a few megapixels leave ample room while a tiny file claiming a
    // huge preview costs nothing; only the full painting, taken for a large thumbnail, may be as large
    // as a canvas.
    static constexpr int64_t kPreviewPixelBudget = int64_t(4) << 20;
    static constexpr int64_t kFullPixelBudget = int64_t(64) << 20;
    // The background until a file names one.
    static constexpr uint32_t kDefaultBackground = 0xFFFFFFFA;

    virtual ~CPNGReader() = default;

    // The budget of the chunk a picture comes from: the full painting's, or the preview's.
    static int64_t PixelBudgetOf(uint32_t chunkId);

    // The width and height of the PNG at the source's position, from its header; the position is the
    // same afterwards. The program stores previews and composites as PNG alone: false for any other
    // picture, which no decoder sees, and for a header that cannot be read.
    [[nodiscard]] static bool ReadSize(platform::CodecStream& source, int32_t* width, int32_t* height);
    // Decodes the PNG at the source's position into out (kArgb32, rows packed, top first); its size
    // is read first (ReadSize) and a picture above the pixel budget is not decoded. False with a 0 x 0
    // image when the picture is no PNG, cannot be read, is too large or finds no memory.
    [[nodiscard]] bool Decode(platform::CodecStream& source, platform::CodecImage* out,
                              int64_t pixelBudget = kPreviewPixelBudget) const;
    // The pixels of a decoded image as 0xAARRGGBB words (the codecs' kArgb32 layout).
    static const uint32_t* Pixels(const platform::CodecImage& image)
    {
        return reinterpret_cast<const uint32_t*>(image.pixels.data());
    }

    // Fills the dw x dh destination from the sw x sh source: a copy at the same size, a box average
    // when both sides shrink by 2 or more, else bilinear. False (nothing written) when a side is
    // below 1 or a pointer is missing.
    [[nodiscard]] bool Resample(uint32_t* destination, int32_t dw, int32_t dh, const uint32_t* source, int32_t sw,
                                int32_t sh) const;

    // Resamples the decoded picture to tw x th and copies it, opaque, into the cw x ch canvas with its
    // top left at (x, y), clipped to the canvas. False when the resampling buffer cannot be had (the
    // canvas stays as it was).
    [[nodiscard]] bool Place(const platform::CodecImage& picture, int32_t tw, int32_t th, uint32_t* canvas,
                             int32_t cw, int32_t ch, int32_t x, int32_t y) const;

    void SetBackground(uint32_t colour) { background = colour; }
    uint32_t GetBackground() const { return background; }

    // One pixel over the background: each colour channel b + ((p - b + 1) * a >> 8).
    static uint32_t Composite(uint32_t pixel, uint32_t background);
    // x + (y - x) * f / 256 per channel, f in 0 ... 255.
    static uint32_t Interpolate(uint32_t x, uint32_t y, uint32_t f);

    uint32_t background = kDefaultBackground;

private:
    void Box(uint32_t* destination, int32_t dw, int32_t dh, const uint32_t* source, int32_t sw, int32_t sh,
             int64_t sx, int64_t sy) const;
    void Bilinear(uint32_t* destination, int32_t dw, int32_t dh, const uint32_t* source, int32_t sw, int32_t sh,
                  int64_t sx, int64_t sy) const;
};
