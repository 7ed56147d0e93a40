/*
 * Holds resources and finds them by a linear search that answers the first match, skipping null
 * entries. DeleteAll deletes every held resource, then releases the list.
 */
#include "framework/shell/CResourcePool.h"

int32_t CResourcePool::Add(gCResourceObject* resource)
{
    if (int32_t rc = resources.Add(resource)) return rc;
    // A null entry may be added; only a non-null resource is marked shared.
    if (resource) resource->SetShared(kResourceShared);
    return 0;
}

gCResourceObject* CResourcePool::FindByName(const gCString& name) const
{
    // An empty name matches nothing, not even a resource with an empty name.
    if (name.IsEmpty()) return nullptr;
    for (gCResourceObject* r : resources) {
        if (r && r->GetName().View() == name.View()) return r;
    }
    return nullptr;
}

gCResourceObject* CResourcePool::FindByID(int32_t id) const
{
    for (gCResourceObject* r : resources) {
        if (r && r->GetID() == id) return r;
    }
    return nullptr;
}

void CResourcePool::DeleteAll()
{
    for (gCResourceObject* r : resources) delete r;
    resources.Release();
}
