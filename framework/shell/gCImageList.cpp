/*
 * Loads image lists from resources. A Load call first locates the resource by name or by id, then
 * ReadImages reads the header's exclusive flag and count, then every name, and then fetches or
 * creates each image. A shared list looks each name up in the application's image pool and adds
 * new images to it, so lists naming the same image hold one object. An exclusive list creates its
 * own images and deletes them in Clear. Each image ReadImages keeps goes through AddImage, which
 * marks it shared.
 */
#include "framework/shell/gCImageList.h"

#include <new>

#include "framework/core/gCResIndex.h"
#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gResourceListRead.h"

template <class TImage, uint32_t kTypeCode>
gCImageListT<TImage, kTypeCode>::gCImageListT(int32_t exclusiveList) : exclusive(exclusiveList ? 1 : 0)
{
    SetTypeCode(kTypeCode);
    images.SetGrowBy(-1);
}

template <class TImage, uint32_t kTypeCode>
gCImageListT<TImage, kTypeCode>::~gCImageListT()
{
    (void)Clear();
}

template <class TImage, uint32_t kTypeCode>
int32_t gCImageListT<TImage, kTypeCode>::LoadByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    if (int32_t rc = LocateByName(name, file, index)) return rc;
    return ReadImages(file);
}

template <class TImage, uint32_t kTypeCode>
int32_t gCImageListT<TImage, kTypeCode>::LoadById(int32_t id, gCStream* file, gCResIndex* index)
{
    if (int32_t rc = LocateById(id, file, index)) return rc;
    return ReadImages(file);
}

template <class TImage, uint32_t kTypeCode>
int32_t gCImageListT<TImage, kTypeCode>::ReadImages(gCStream* file)
{
    int32_t exclusiveValue = 0;
    int32_t count = 0;
    // Every name is at least its line end (4 bytes).
    if (int32_t rc = gReadListHeader(file, &exclusiveValue, &count, 4)) return rc;
    // The resource's flag replaces the constructor's choice, so the exclusive list that CreateByID
    // and CreateByName make may turn shared here.
    exclusive = exclusiveValue ? 1 : 0;

    // All names first: loading an image moves the file.
    gCArray<gCString> names;
    names.SetGrowBy(-1);
    for (int32_t i = 0; i < count; ++i) {
        gCString name;
        if (int32_t rc = gReadResourceLine(file, &name)) return rc;
        if (int32_t rc = names.Add(name)) return rc;
    }

    CAppBase* app = CAppBase::Get();
    for (const gCString& name : names) {
        // Only a shared list with a running application reuses a pooled image; an exclusive list
        // always creates its own copy.
        if (!exclusive && app) {
            if (auto* pooled = dynamic_cast<CImageBase*>(app->FindResourceByName(kPoolImages, name))) {
                if (int32_t rc = AddImage(pooled)) return rc;
                continue;
            }
        }
        TImage* image = TImage::CreateByName(name, file, nullptr);
        if (!image) {
            gReportError(kResultResourceNotFound, name.ToUtf8().c_str());
            // The missing name is reported, but the caller gets the read failure code, not the
            // not-found one.
            return kResultResourceRead;
        }
        if (!exclusive && app) {
            // A failure to pool it is not a failure of the list: AddImage tries once more.
            (void)app->AddResource(kPoolImages, image);
        }
        // An image that is still not marked shared is held by nothing else, so it is deleted here;
        // one already marked shared is left where it is.
        if (int32_t rc = AddImage(image)) {
            if (!image->GetShared()) delete image;
            return rc;
        }
    }
    return kResultSuccess;
}

template <class TImage, uint32_t kTypeCode>
gCImageListT<TImage, kTypeCode>* gCImageListT<TImage, kTypeCode>::CreateByID(int32_t id, gCStream* file,
                                                                           gCResIndex* index)
{
    // Created exclusive, but ReadImages may switch the list to shared.
    auto* list = new gCImageListT(1);
    if (!list) return nullptr;
    // A failed load deletes the half-filled list; the destructor's Clear frees whatever images it
    // owns.
    if (list->LoadById(id, file, index)) {
        delete list;
        return nullptr;
    }
    return list;
}

template <class TImage, uint32_t kTypeCode>
gCImageListT<TImage, kTypeCode>* gCImageListT<TImage, kTypeCode>::CreateByName(const gCString& name,
                                                                             gCStream* file, gCResIndex* index)
{
    auto* list = new gCImageListT(1);
    if (!list) return nullptr;
    if (list->LoadByName(name, file, index)) {
        delete list;
        return nullptr;
    }
    return list;
}

template <class TImage, uint32_t kTypeCode>
int32_t gCImageListT<TImage, kTypeCode>::AddImage(CImageBase* image)
{
    // Only a shared list pools an image, and only one the pool does not already hold; the pool
    // failure code is returned before the list takes the image.
    if (!exclusive && !image->GetShared()) {
        CAppBase* app = CAppBase::Get();
        if (!app) return kResultCreateFailed;
        if (int32_t rc = app->AddResource(kPoolImages, image)) return rc;
    }
    if (int32_t rc = images.Add(image)) return rc;
    image->SetShared(kResourceShared);
    return kResultSuccess;
}

template <class TImage, uint32_t kTypeCode>
int32_t gCImageListT<TImage, kTypeCode>::Clear()
{
    // Only an exclusive list deletes its images; a shared list's images stay with the pool, and
    // only the array is released.
    if (exclusive) {
        for (CImageBase* image : images) delete image;
    }
    images.Release();
    return kResultSuccess;
}

// Explicit instantiations for the header's two aliases; the type codes must match its extern
// declarations.
template class gCImageListT<CImage, 0x696D6C74u>;
template class gCImageListT<CImage8, 0x696D6C38u>;
