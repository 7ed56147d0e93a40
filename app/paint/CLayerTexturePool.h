#pragma once
// CLayerTexturePool: the layer stack's pool of paper grain images. Layers use the pooled images but
// do not own them; the pool deletes them when it is emptied or destroyed, after the layers that used
// them. Adding an image marks it shared, which tells every layer not to delete it.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"

class gCResourceObject;

class CLayerTexturePool : public gCBaseObject {
public:
    CLayerTexturePool() = default;
    virtual ~CLayerTexturePool();
    CLayerTexturePool(const CLayerTexturePool&) = delete;
    CLayerTexturePool& operator=(const CLayerTexturePool&) = delete;

    // Appends the resource and marks it shared; an image already pooled here is not added twice, and
    // one already shared (another pool's or the application cache's) is left to its owner. 0, 6 for
    // null, 5 when the list cannot grow (the resource is then left unmarked).
    [[nodiscard]] int32_t Add(gCResourceObject* resource);
    // The index-th resource, or null outside the pool.
    gCResourceObject* GetAt(int32_t index) const;
    int32_t Count() const { return items.Count(); }
    bool Contains(const gCResourceObject* resource) const;
    // Deletes every resource and empties the pool.
    void DeleteAll();
    // Deletes the one resource and takes it out of the pool; nothing for one the pool does not hold.
    void Delete(gCResourceObject* resource);

    gCArray<gCResourceObject*> items;
};
