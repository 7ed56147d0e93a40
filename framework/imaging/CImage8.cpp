/*
 * Builds 8-bit heap images on the run-length template and routes their loads through
 * gLoadImageResource with its last flag true. The Create helpers start from a 10 x 10 image, and
 * the global getter goes through the shared image cache.
 */
#include "framework/imaging/CImage8.h"

#include "framework/imaging/gImageResource.h"
#include "framework/imaging/gImageResourceCache.h"

CImage8::CImage8() : CRLEImageT(kImageHeap, 8) {}

CImage8::CImage8(int32_t w, int32_t h) : CRLEImageT(kImageHeap, 8) { (void)Allocate(w, h); }

int32_t CImage8::Allocate(int32_t w, int32_t h)
{
    // The copy is dropped only for a size the base Allocate accepts; a negative size or an
    // overflowing row is refused there with 6, and the old copy stays.
    if (RowBytesFor(w) >= 0 && h >= 0) DropRunLengthCopy();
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
    return LoadedOrNull(new CImage8(10, 10), [&](CImage8& image) { return image.LoadById(id, file, index); });
}

CImage8* CImage8::CreateByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    return LoadedOrNull(new CImage8(10, 10), [&](CImage8& image) { return image.LoadByName(name, file, index); });
}

CImage8* gGetImage8Resource(int32_t id, gCStream* file, gCResIndex* index)
{
    return gGetCachedImageResource<CImage8>(id, file, index);
}
