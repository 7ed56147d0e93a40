/*
 * Keeps each loaded image resource under its id: in the installed store when there is one,
 * otherwise in a map held by a function-local static. Each lookup and each add goes to only one of
 * the two, and clearing touches only the map.
 */
#include "framework/imaging/gImageResourceCache.h"

#include <map>
#include <new>

#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"

namespace {

std::map<int32_t, CImageBase*>& Cache()
{
    static std::map<int32_t, CImageBase*> images;
    return images;
}

gCImageResourceStore* gStore = nullptr;

} // namespace

void gSetImageResourceStore(gCImageResourceStore* store) { gStore = store; }

CImageBase* gFindCachedImageResource(int32_t id)
{
    if (gStore) return gStore->FindImage(id);
    const auto found = Cache().find(id);
    return found == Cache().end() ? nullptr : found->second;
}

int32_t gAddCachedImageResource(int32_t id, CImageBase* image)
{
    if (!image) return kResultBadParameter;
    if (gStore) {
        if (gStore->FindImage(id)) return kResultBadParameter;
        return gStore->KeepImage(image);
    }
    try {
        if (!Cache().try_emplace(id, image).second) return kResultBadParameter; // the id has its image
    } catch (const std::bad_alloc&) {
        return kResultNoMemory;
    }
    // The flag is set only after the map took the image, so a refused add leaves it unmarked.
    image->SetShared(kResourceShared);
    return kResultSuccess;
}

void gClearImageResourceCache()
{
    std::map<int32_t, CImageBase*> images;
    // The table is emptied before any image is deleted, so no lookup during the deletes can find a
    // deleted image.
    images.swap(Cache());
    for (auto& [id, image] : images) delete image;
}
