/*
 * Keeps the grain images the pool owns: Add adopts only unshared images and marks them shared,
 * Delete and DeleteAll free them, and the destructor empties the pool.
 */
#include "app/paint/CLayerTexturePool.h"

#include "framework/core/gCResourceObject.h"
#include "framework/core/gResult.h"

CLayerTexturePool::~CLayerTexturePool()
{
    DeleteAll();
}

int32_t CLayerTexturePool::Add(gCResourceObject* resource)
{
    if (!resource) return kResultBadParameter;
    // An image already pooled here returns success without being re-added, so repeated Adds leave
    // one entry and one delete.
    if (Contains(resource)) return kResultSuccess;
    // A shared image already has an owner (the application's cache or pool): adopting it would make
    // two owners that both delete it.
    if (resource->GetShared() != kResourceOwned) return kResultSuccess;
    if (int32_t rc = items.Add(resource)) return rc;
    resource->SetShared(kResourceShared);
    return kResultSuccess;
}

gCResourceObject* CLayerTexturePool::GetAt(int32_t index) const
{
    if (index < 0 || index >= items.Count()) return nullptr;
    return items[index];
}

bool CLayerTexturePool::Contains(const gCResourceObject* resource) const
{
    if (!resource) return false;
    for (gCResourceObject* item : items)
        if (item == resource) return true;
    return false;
}

void CLayerTexturePool::DeleteAll()
{
    for (gCResourceObject* item : items) delete item;
    items.Release();
}

void CLayerTexturePool::Delete(gCResourceObject* resource)
{
    for (int32_t i = 0; i < items.Count(); ++i) {
        if (items[i] != resource) continue;
        // Taken out of the list before it is deleted, so the list never holds a freed pointer;
        // only the first match is deleted.
        items.RemoveAt(i);
        delete resource;
        return;
    }
}
