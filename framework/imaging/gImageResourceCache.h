#pragma once
// The images that gGetImageResource and gGetImage8Resource load, each id once: the cache owns them
// and marks each shared (gCResourceObject::GetShared), so that every user of an id holds the same
// object. A holder never deletes an image whose shared flag is set; only gClearImageResourceCache
// does, at the end of the run. The cache is keyed by id alone and holds both depths: an id must be
// fetched through one of the two functions only. UI thread only.
#include <cstdint>

class CImageBase;
class gCStream;
class gCResIndex;

// The cached image of that id, or null.
CImageBase* gFindCachedImageResource(int32_t id);
// Takes the image into the cache under that id and sets its shared flag: 0; 5 when it cannot be
// kept, 6 when the id has an image already (the image is then neither kept nor marked).
[[nodiscard]] int32_t gAddCachedImageResource(int32_t id, CImageBase* image);
// Deletes every cached image; later loads read their resources again.
void gClearImageResourceCache();

// The cached image of that id when it is of this kind, else the image loaded with Image::CreateByID and
// cached; null when it is cached as the other kind, cannot be loaded or cannot be cached.
template <class Image>
Image* gGetCachedImageResource(int32_t id, gCStream* file, gCResIndex* index)
{
    if (CImageBase* cached = gFindCachedImageResource(id)) return dynamic_cast<Image*>(cached);
    Image* image = Image::CreateByID(id, file, index);
    if (image && gAddCachedImageResource(id, image) != 0) {
        delete image;
        return nullptr;
    }
    return image;
}
