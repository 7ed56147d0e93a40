#include "framework/imaging/CImage.h"

#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/gImageResource.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CRLE.h"

namespace {
// Compression keeps only images that shrink below 80 % of their pixel count.
int64_t CompressThreshold(int32_t w, int32_t h)
{
    return int64_t(std::nearbyint(float(int64_t(w) * h) * 0.8f));
}
} // namespace

CImage::CImage(eImageBuffer buffer) : CImageBase(buffer) { bitsPerPixel = 32; }

CImage::CImage(int32_t w, int32_t h, eImageBuffer buffer) : CImageBase(buffer)
{
    bitsPerPixel = 32;
    (void)Allocate(w, h);
}

CImage::~CImage()
{
    delete rle;
    rle = nullptr;
}

void CImage::Free()
{
    delete rle;
    rle = nullptr;
    CImageBase::Free();
}

// Both loads read the "imag" chunk's byte count and decode the image file that follows.
int32_t CImage::LoadByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    return gLoadImageResource(this, nullptr, &name, file, index, false);
}

int32_t CImage::LoadById(int32_t id, gCStream* file, gCResIndex* index)
{
    return gLoadImageResource(this, &id, nullptr, file, index, false);
}

CImage* CImage::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    CImage* image = new CImage(kImageHeap);
    if (!image) return nullptr;
    if (image->LoadById(id, file, index) != kResultSuccess) {
        delete image;
        return nullptr;
    }
    return image;
}

CImage* CImage::CreateByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    CImage* image = new CImage(kImageHeap);
    if (!image) return nullptr;
    if (image->LoadByName(name, file, index) != kResultSuccess) {
        delete image;
        return nullptr;
    }
    return image;
}

CImage* gGetImageResource(int32_t id, gCStream* file, gCResIndex* index)
{
    return CImage::CreateByID(id, file, index);
}

int32_t CImage::IsCompressed() const { return rle && rle->compressed ? 1 : 0; }

int32_t CImage::Compress()
{
    if (dib || IsCompressed()) return kResultSuccess;
    delete rle;
    rle = new CRLE;
    if (!rle) return kResultNoMemory;
    const int64_t estimate = rle->Estimate(this);
    if (estimate < CompressThreshold(width, height)) {
        const int32_t result = rle->Encode(this);
        if (result != kResultSuccess) {
            delete rle;
            rle = nullptr;
            return result;
        }
        CImageBase::Free(); // the base version: the override would drop the copy
        allocated = 1;
        return kResultSuccess;
    }
    delete rle;
    rle = nullptr;
    return kResultSuccess;
}

int32_t CImage::Decompress()
{
    if (dib || !IsCompressed()) return kResultSuccess;
    CImageBase::Free();
    const int32_t result = AllocateBuffer(width, height);
    if (result != kResultSuccess) {
        allocated = 1; // the copy still holds the content
        return kResultNoMemory;
    }
    ComputeStrides();
    for (int32_t y = 0; y < height; ++y) {
        rle->Seek(0, y);
        rle->ReadRow(reinterpret_cast<CPixel*>(pixels + int64_t(y) * strideBytes), width);
    }
    delete rle;
    rle = nullptr;
    allocated = 1;
    return kResultSuccess;
}
