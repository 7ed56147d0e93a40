#pragma once
// CImage8: 8-bit image (grey level or mask coverage), always a heap image. Can trade its pixels for
// a run-length copy (CRLE8). Unlike CImage, Free keeps the copy until destruction.
#include "framework/imaging/CRLEImageT.h"

class CImage8 : public CRLEImageT<CRLE8> {
public:
    CImage8();
    CImage8(int32_t w, int32_t h);

    // A new buffer makes an old run-length copy stale: it is dropped here.
    [[nodiscard]] int32_t Allocate(int32_t w, int32_t h) override;
    [[nodiscard]] int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index) override;
    [[nodiscard]] int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index) override;

    static CImage8* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CImage8* CreateByName(const gCString& name, gCStream* file, gCResIndex* index);
};

// The same cached load for 8-bit images (CImage.h).
CImage8* gGetImage8Resource(int32_t id, gCStream* file, gCResIndex* index);
