#pragma once
// CImageBase: one pixel buffer of 32, 16 or 8 bits per pixel with its size. The buffer is either a
// plain heap block (rows packed) or a "DIB" block whose rows are padded to 4 bytes so that the
// window layer can present it as it is. Pixels are reached only through the navigators (CImNav.h).
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCResourceObject.h"

class gCString;
class gCStream;
class gCResIndex;

// Four-character type code of every image resource: "imag".
constexpr uint32_t kImageTypeCode = 0x696D6167u;

// How an image keeps its pixels.
enum eImageBuffer : int32_t {
    kImageHeap = 0, // rows packed: stride = bytes per pixel x width; can be compressed
    kImageDIB = 1,  // rows padded to a multiple of 4 bytes; 16-bit pixels are RGB565; never compressed
};

class CImageBase : public gCResourceObject {
public:
    explicit CImageBase(eImageBuffer buffer);
    ~CImageBase() override;
    CImageBase(const CImageBase&) = delete;
    CImageBase& operator=(const CImageBase&) = delete;

    // Releases the buffer; width, height and the DIB flag keep their values.
    virtual void Free();
    [[nodiscard]] virtual int32_t SetSizePoint(const gCPoint& size);
    // A different size reallocates (cleared); the same size only clears, except on a compressed image,
    // which drops its run-length copy and gets cleared pixels.
    [[nodiscard]] virtual int32_t SetSize(int32_t w, int32_t h);
    [[nodiscard]] virtual int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index) = 0;
    [[nodiscard]] virtual int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index) = 0;
    // 1 (and *out null) when there is no pixel buffer; else the strides are set, *out is the buffer
    // or the pixel at, and the result 0. Bookkeeping only, nothing is held.
    [[nodiscard]] virtual int32_t Lock(void** out, const gCPoint* at);
    [[nodiscard]] virtual int32_t LockAll(void** out);
    [[nodiscard]] virtual int32_t Unlock(const gCRect* rect);
    [[nodiscard]] virtual int32_t UnlockAll();
    // Zeroes height x stride bytes (padding included).
    virtual void Clear();
    [[nodiscard]] virtual int32_t Compress();
    virtual int32_t IsCompressed() const;
    [[nodiscard]] virtual int32_t Decompress();
    [[nodiscard]] virtual int32_t Allocate(int32_t w, int32_t h);
    [[nodiscard]] virtual int32_t AllocateDIB(int32_t w, int32_t h);

    void GetRect(gCRect* out) const;
    void GetOrigin(gCPoint* out) const;

    // Bytes per row of a w-pixel row for this image's depth and buffer kind; -1 when it overflows.
    int64_t RowBytesFor(int32_t w) const;

    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t allocated = 0;
    int32_t dib = 0;
    gCPoint origin{};             // added by navigators to every rectangle asked for
    uint8_t* pixels = nullptr;    // first byte of row 0; null when there is no buffer
    int32_t strideBytes = 0;      // recomputed by every Lock
    int32_t stridePixels = 0;     // strideBytes / bytesPerPixel; recomputed by every Lock
    int32_t bytesPerPixel = 0;    // set by Allocate and AllocateDIB

protected:
    // Replaces the buffer (not cleared) by one for (w, h) with the stride rule of the current buffer
    // kind; releases only the pixel block, never a run-length copy.
    [[nodiscard]] int32_t AllocateBuffer(int32_t w, int32_t h, bool zeroed = false);
    void ComputeStrides();
};

// The largest buffer an image will try to allocate (bytes); larger requests are refused with 5,
// negative sizes and rows longer than 2^31 bytes with 6. Keeping every image below 2^31 bytes also
// keeps pixel counts, run-length blocks and row offsets within int32.
constexpr int64_t kImageMaxBytes = INT32_MAX;
