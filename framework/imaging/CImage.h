#pragma once
// CImage: 32-bit ARGB image (CPixel 0xAARRGGBB). A heap image can trade its pixels for a run-length
// copy (CRLE) while it is not drawn.
#include "framework/imaging/CPixel.h"
#include "framework/imaging/CRLEImageT.h"

class CImage : public CRLEImageT<CRLE> {
public:
    explicit CImage(eImageBuffer buffer = kImageHeap);
    // Allocates; the result is not returned (callers test allocated).
    CImage(int32_t w, int32_t h, eImageBuffer buffer = kImageHeap);

    // Drops the run-length copy as well.
    void Free() override;
    [[nodiscard]] int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index) override;
    [[nodiscard]] int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index) override;

    // Empty heap image loaded from a resource; null on failure.
    static CImage* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CImage* CreateByName(const gCString& name, gCStream* file, gCResIndex* index);
};

// Resource loads by id, each id once: the image stays the cache's and is marked shared, so its
// users never delete it (gImageResourceCache.h). Null when it cannot be loaded.
CImage* gGetImageResource(int32_t id, gCStream* file, gCResIndex* index);
