#pragma once
// PSD files (big-endian throughout): our own reader and writer. A file is written as one merged
// image, plus one layer named "Background " when the picture has transparency, and read back as its
// merged image with the transparency that its layer section announces. The reader and the writer
// live in gCPsdIORead.cpp and gCPsdIOWrite.cpp; the writer's packing in gPackBits.h.
#include <cstdint>

#include "framework/core/gCBaseObject.h"

class gCStream;
class CImageBase;
class CMemBlock;

// The resolution resource (id 1005): 16.16 fixed-point resolutions and their units.
struct gPsdResolutionInfo {
    int32_t hRes = 0;
    int16_t hResUnit = 0;
    int16_t widthUnit = 0;
    int32_t vRes = 0;
    int16_t vResUnit = 0;
    int16_t heightUnit = 0;
};

// The largest width or height either side handles: packed row lengths are 16-bit numbers.
constexpr int32_t kPsdMaxSide = 30000;

class gCPsdIO : public gCBaseObject {
public:
    gCPsdIO() = default;
    virtual ~gCPsdIO() = default;

    // Reads the merged image into a 32-bit or 8-bit image, resizing it only once the file is known to
    // hold the rows its header promises. A compression other than raw and PackBits is 10.
    [[nodiscard]] virtual int32_t Read(gCStream* stream, CImageBase* image);
    // Writes the image (8 bits per channel). A null image or one without pixels writes nothing and
    // returns 0; a side longer than kPsdMaxSide returns 6 before anything is written.
    [[nodiscard]] virtual int32_t Write(gCStream* stream, CImageBase* image, const gPsdResolutionInfo* resolution);
};

// The fields of the 26-byte file header that the reader uses.
struct gPsdHeader {
    int32_t channels = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t depth = 0;
    int32_t mode = 0;
};

// Reads the file header: 0, the read's code when the stream ends first, 17 when it is not a
// version-1 PSD header. The sides are as stored (the caller judges them).
[[nodiscard]] int32_t gPsdReadHeader(gCStream* stream, gPsdHeader* header);

// Reads four bytes and seeks back; true when they are "8BPS".
bool gPsdIsSignature(gCStream* stream);

// Reads packedLength bytes and unpacks them into row (row->count bytes: width x sampleBytes). Packets
// count bytes, whatever the sample size. 5 for an empty packed row or without memory; 16 for a packet
// that runs past the row or past the packed bytes, and when the stream ends early.
[[nodiscard]] int32_t gPsdUnpackRow(gCStream* stream, CMemBlock* row, int32_t sampleBytes, int32_t packedLength);
