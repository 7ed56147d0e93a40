#include "framework/imaging/CImage8.h"

#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/gImageResource.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CRLE.h"

namespace {
int64_t CompressThreshold(int32_t w, int32_t h)
{
    return int64_t(std::nearbyint(float(int64_t(w) * h) * 0.8f));
}
} // namespace

CImage8::CImage8() : CImageBase(kImageHeap) { bitsPerPixel = 8; }

CImage8::CImage8(int32_t w, int32_t h) : CImageBase(kImageHeap)
{
    bitsPerPixel = 8;
    (void)Allocate(w, h);
}

CImage8::~CImage8()
{
    delete rle;
    rle = nullptr;
}

int32_t CImage8::Allocate(int32_t w, int32_t h)
{
    if (RowBytesFor(w) >= 0 && h >= 0) {
        delete rle;
        rle = nullptr;
    }
    return CImageBase::Allocate(w, h);
}

// Both loads read the "imag" chunk's byte count and decode the image file that follows.
int32_t CImage8::LoadByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    return gLoadImageResource(this, nullptr, &name, file, index, true);
}

int32_t CImage8::LoadById(int32_t id, gCStream* file, gCResIndex* index)
{
    return gLoadImageResource(this, &id, nullptr, file, index, true);
}

CImage8* CImage8::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    CImage8* image = new CImage8(10, 10);
    if (!image) return nullptr;
    if (image->LoadById(id, file, index) != kResultSuccess) {
        delete image;
        return nullptr;
    }
    return image;
}

CImage8* CImage8::CreateByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    CImage8* image = new CImage8(10, 10);
    if (!image) return nullptr;
    if (image->LoadByName(name, file, index) != kResultSuccess) {
        delete image;
        return nullptr;
    }
    return image;
}

CImage8* gGetImage8Resource(int32_t id, gCStream* file, gCResIndex* index)
{
    return CImage8::CreateByID(id, file, index);
}

int32_t CImage8::IsCompressed() const { return rle && rle->compressed ? 1 : 0; }

int32_t CImage8::Compress()
{
    if (dib || IsCompressed()) return kResultSuccess;
    delete rle;
    rle = new CRLE8;
    if (!rle) return kResultNoMemory;
    const int64_t estimate = rle->Estimate(this);
    if (estimate < CompressThreshold(width, height)) {
        const int32_t result = rle->Encode(this);
        if (result != kResultSuccess) {
            delete rle;
            rle = nullptr;
            return result;
        }
        CImageBase::Free();
        allocated = 1;
        return kResultSuccess;
    }
    delete rle;
    rle = nullptr;
    return kResultSuccess;
}

int32_t CImage8::Decompress()
{
    if (dib || !IsCompressed()) return kResultSuccess;
    CImageBase::Free();
    const int32_t result = AllocateBuffer(width, height);
    if (result != kResultSuccess) {
        allocated = 1;
        return kResultNoMemory;
    }
    ComputeStrides();
    for (int32_t y = 0; y < height; ++y) {
        rle->Seek(0, y);
        rle->ReadRow(pixels + int64_t(y) * strideBytes, width);
    }
    delete rle;
    rle = nullptr;
    allocated = 1;
    return kResultSuccess;
}
