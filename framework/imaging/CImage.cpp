/*
 * Builds 32-bit images on the run-length template. Construction fixes the depth at 32, and both
 * loads hand the work to gLoadImageResource with its last flag false. The Create helpers load into
 * a new heap image, and gGetImageResource goes through the shared image cache.
 */
#include "framework/imaging/CImage.h"

#include "framework/imaging/gImageResource.h"
#include "framework/imaging/gImageResourceCache.h"

CImage::CImage(eImageBuffer buffer) : CRLEImageT(buffer, 32) {}

CImage::CImage(int32_t w, int32_t h, eImageBuffer buffer) : CRLEImageT(buffer, 32) { (void)Allocate(w, h); }

void CImage::Free()
{
    // Unlike CImage8::Free, the run-length copy goes as well, so a freed CImage holds neither its
    // pixels nor their compressed form.
    DropRunLengthCopy();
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
    return LoadedOrNull(new CImage(kImageHeap), [&](CImage& image) { return image.LoadById(id, file, index); });
}

CImage* CImage::CreateByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    return LoadedOrNull(new CImage(kImageHeap), [&](CImage& image) { return image.LoadByName(name, file, index); });
}

CImage* gGetImageResource(int32_t id, gCStream* file, gCResIndex* index)
{
    return gGetCachedImageResource<CImage>(id, file, index);
}
