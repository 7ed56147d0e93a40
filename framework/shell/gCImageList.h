#pragma once
// gCImageList and gCImageList8: ordered lists of images loaded from "imlt" (32-bit) and "iml8"
// (8-bit) resources; image widgets show one at a time. An exclusive list owns its images; a shared
// one takes them from application pool 1, so every list naming an image shows the same object.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCResourceObject.h"
#include "framework/core/gCString.h"

class CImage;
class CImage8;
class CImageBase;

template <class TImage, uint32_t kTypeCode>
class gCImageListT : public gCResourceObject {
public:
    explicit gCImageListT(int32_t exclusiveList = 1);
    ~gCImageListT() override;
    gCImageListT(const gCImageListT&) = delete;
    gCImageListT& operator=(const gCImageListT&) = delete;

    [[nodiscard]] virtual int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index);
    [[nodiscard]] virtual int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index);

    static gCImageListT* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static gCImageListT* CreateByName(const gCString& name, gCStream* file, gCResIndex* index);
    static gCImageListT* Create(const gCString& name, gCStream* file, gCResIndex* index)
    {
        return CreateByName(name, file, index);
    }

    // A shared list first puts an unpooled image into pool 1. Marks the image shared.
    [[nodiscard]] int32_t AddImage(CImageBase* image);
    [[nodiscard]] int32_t Clear();
    int32_t Count() const { return images.Count(); }
    CImageBase* GetImage(int32_t i) const { return images.GetAt(i); }

    gCArray<CImageBase*> images;
    int32_t current = 0;
    int32_t exclusive = 1;

private:
    [[nodiscard]] int32_t ReadImages(gCStream* file);
};

using gCImageList = gCImageListT<CImage, 0x696D6C74u>;   // "imlt"
using gCImageList8 = gCImageListT<CImage8, 0x696D6C38u>; // "iml8"

extern template class gCImageListT<CImage, 0x696D6C74u>;
extern template class gCImageListT<CImage8, 0x696D6C38u>;
