#pragma once
// CResourcePool: an owning list of resource objects, searched by name or id, so that a resource many
// users show is loaded once. Adding marks the resource shared: its users do not delete it, the pool
// does when it is emptied or destroyed.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCResourceObject.h"

class CResourcePool : public gCBaseObject {
public:
    CResourcePool() { resources.SetGrowBy(-1); }
    virtual ~CResourcePool() { DeleteAll(); }
    CResourcePool(const CResourcePool&) = delete;
    CResourcePool& operator=(const CResourcePool&) = delete;

    // 0; 5 when the list cannot grow (the resource is then not held and its flag unchanged).
    [[nodiscard]] int32_t Add(gCResourceObject* resource);
    gCResourceObject* FindByName(const gCString& name) const;
    gCResourceObject* FindByID(int32_t id) const;
    gCResourceObject* GetAt(int32_t index) const { return resources.GetAt(index); }
    int32_t Count() const { return resources.Count(); }
    void DeleteAll();

    gCArray<gCResourceObject*> resources;
};
