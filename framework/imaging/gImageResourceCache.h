#pragma once
// The images that gGetImageResource and gGetImage8Resource load, each id once, so that every user of
// an id holds the same object. While the application runs they live in its image pool (installed
// with gSetImageResourceStore); without one (tools, tests) the cache keeps them in a table of its
// own. Either way the holder marks them shared (gCResourceObject::GetShared), and nobody else ever
// deletes an image whose shared flag is set. The cache is keyed by id alone and holds both depths:
// an id must be fetched through one of the two functions only. UI thread only.
#include <cstdint>

class CImageBase;
class gCStream;
class gCResIndex;

// Where the application keeps shared images. Keep takes the image over and marks it shared: 0, or a
// result code when it cannot (the image is then the caller's).
class gCImageResourceStore {
public:
    virtual ~gCImageResourceStore() = default;
    virtual CImageBase* FindImage(int32_t id) = 0;
    [[nodiscard]] virtual int32_t KeepImage(CImageBase* image) = 0;
};
// Null goes back to the cache's own table. The store outlives its installation.
void gSetImageResourceStore(gCImageResourceStore* store);

// The cached image of that id, or null.
CImageBase* gFindCachedImageResource(int32_t id);
// Takes the image into the cache under that id and sets its shared flag: 0; 5 when it cannot be
// kept, 6 when the id has an image already (the image is then neither kept nor marked).
[[nodiscard]] int32_t gAddCachedImageResource(int32_t id, CImageBase* image);
// Deletes every image of the cache's own table; later loads read their resources again.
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
