// The layer stack's data and queries: index rules, the group-state pass, paint-layer searches and
// counts.
#include "app/paint/CLayerManager.h"

#include <vector>

#include "app/paint/CLayerStackOwner.h"
#include "app/paint/CLayerUndoRecorder.h"
#include "framework/core/gMessages.h"

// The manager owns every entry, the working layer and the pooled textures, and deletes them all
// here.
CLayerManager::~CLayerManager()
{
    for (CLayerBase* entry : layers) delete entry;
    layers.Release();
    delete workingLayer;
    workingLayer = nullptr;
    texturePool.DeleteAll();
}

// The kind is checked first, so only entries that report themselves as paint are cast.
CLayer* CLayerManager::AsPaintLayer(CLayerBase* entry)
{
    if (!entry || entry->GetKind() != kLayerKindPaint) return nullptr;
    return dynamic_cast<CLayer*>(entry);
}

// One unsigned comparison catches both negative and too-large indices. With 5 layers, -3 becomes 0
// and 9 becomes 4. Callers check for an empty list first, because then last is -1.
int32_t CLayerManager::ClampIndex(int32_t index) const
{
    const int32_t last = layers.Count() - 1;
    if (uint32_t(index) > uint32_t(last)) return index < 0 ? 0 : last;
    return index;
}

CLayerBase* CLayerManager::GetLayer(int32_t index) const
{
    if (index < 0 || index >= layers.Count()) return nullptr;
    return layers[index];
}

// With no layers the stored index is returned as it stands. Otherwise the clamped value is written
// back.
int32_t CLayerManager::GetCurrentIndex()
{
    if (layers.Count() == 0) return currentIndex;
    currentIndex = ClampIndex(currentIndex);
    return currentIndex;
}

CLayerBase* CLayerManager::GetCurrentLayer()
{
    if (layers.Count() == 0) return nullptr;
    return layers[GetCurrentIndex()];
}

// If the entry at the clamped index is not a paint layer, the nearest paint layer below it is
// tried first, then the nearest above. With [paint, group, group] and index 2, index 0 is found.
CLayer* CLayerManager::FindPaintLayer(int32_t index)
{
    const int32_t count = layers.Count();
    if (count == 0) return nullptr;
    index = ClampIndex(index);
    if (CLayer* here = AsPaintLayer(layers[index])) return here;
    int32_t found = -1;
    for (int32_t i = index - 1; i >= 0 && found < 0; --i)
        if (AsPaintLayer(layers[i])) found = i;
    for (int32_t i = index + 1; i < count && found < 0; ++i)
        if (AsPaintLayer(layers[i])) found = i;
    if (found < 0) return nullptr;
    CLayer* layer = AsPaintLayer(layers[found]);
    // Selection goes through a message, so currentIndex is not changed within this call.
    SelectLayer(found);
    return layer;
}

void CLayerManager::SelectLayer(int32_t index)
{
    if (layers.Count() == 0) return;
    int32_t clamped = ClampIndex(index);
    // The selection comes back to this stack as a command through the document target.
    (void)SendToBackbone(kMsgCurrentLayer, this, gMessageValue(&clamped));
}

// An end marker lies below its start, so only lower indices are searched. Returns -1 when no end
// marker names start.
int32_t CLayerManager::FindGroupEnd(int32_t start) const
{
    for (int32_t i = 0; i < start && i < layers.Count(); ++i) {
        CLayerBase* e = layers[i];
        if (e && e->GetKind() == kLayerKindGroupEnd && e->GetGroupStart() == start) return i;
    }
    return -1;
}

// For a group start, this counts only paint layers outside the group: those above the start and
// those at or below its end marker. Entries of any other kind give 0.
int32_t CLayerManager::HasOtherPaintLayer(int32_t index) const
{
    const int32_t count = layers.Count();
    if (count == 0) return 0;
    index = ClampIndex(index);
    CLayerBase* entry = layers[index];
    if (!entry) return 0;
    const int32_t kind = entry->GetKind();
    if (kind == kLayerKindPaint) {
        for (int32_t i = 0; i < count; ++i)
            if (i != index && AsPaintLayer(layers[i])) return 1;
        return 0;
    }
    if (kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed) {
        for (int32_t i = index + 1; i < count; ++i)
            if (AsPaintLayer(layers[i])) return 1;
        const int32_t end = FindGroupEnd(index);
        if (end < 0) return 0;
        for (int32_t i = 0; i <= end; ++i)
            if (AsPaintLayer(layers[i])) return 1;
        return 0;
    }
    return 0;
}

// Walks downward from the top of the stack, or from the group start when group is not -1. It stops
// at the end marker whose start is the scope. directOnly counts only entries whose group start is
// the scope itself.
void CLayerManager::CountLayers(LayerCountQuery* query) const
{
    if (!query) return;
    query->count = 0;
    const int32_t count = layers.Count();
    if (count == 0) return;
    const int32_t group = query->group;
    const int32_t start = group == -1 ? count - 1 : ClampIndex(group);
    if (group != -1) {
        const int32_t kind = layers[start] ? layers[start]->GetKind() : kLayerKindUnset;
        if (kind != kLayerKindGroupOpen && kind != kLayerKindGroupClosed) return;
    }
    const int32_t scope = group == -1 ? -1 : start;
    for (int32_t i = start; i >= 0; --i) {
        if (i == group) continue;
        CLayerBase* e = layers[i];
        if (!e) continue;
        if (e->GetKind() == kLayerKindGroupEnd && e->GetGroupStart() == scope) break;
        if (query->paintOnly && e->GetKind() != kLayerKindPaint) continue;
        if (query->directOnly && e->GetGroupStart() != scope) continue;
        ++query->count;
    }
}

// Walks from the top down, carrying the state of the enclosing group. Each entry folds its own
// opacity and visibility into that state: a group at opacity 0.5 with a member at 0.5 gives the
// member 0.25.
void CLayerManager::UpdateGroupStates()
{
    LayerGroupState current;
    current.depth = 0;
    current.groupStart = -1;
    current.effectiveOpacity = 1.0f;
    current.listed = 1;
    current.effectiveVisible = 1;
    gCArray<LayerGroupState> saved;

    for (int32_t i = layers.Count() - 1; i >= 0; --i) {
        CLayerBase* e = layers[i];
        if (!e) continue;
        e->SetGroupState(&current);
        LayerGroupState own = current;
        own.effectiveOpacity = current.effectiveOpacity * e->GetOpacity();
        if (e->IsVisible() == 0) own.effectiveVisible = 0;
        e->SetGroupState(&own);

        const int32_t kind = e->GetKind();
        if (kind == kLayerKindGroupEnd) {
            // An end marker with no open group above it gets an all-zero state. Every entry below
            // it then counts as unlisted and invisible, with opacity 0.
            LayerGroupState popped;
            popped.depth = 0;
            popped.groupStart = 0;
            popped.effectiveOpacity = 0.0f;
            popped.listed = 0;
            popped.effectiveVisible = 0;
            if (saved.Count() > 0) {
                popped = saved[saved.Count() - 1];
                (void)saved.SetCount(saved.Count() - 1);
            }
            current = popped;
            LayerGroupState mine;
            e->GetGroupState(&mine);
            // The end marker is listed whenever its enclosing level is listed, even when its own
            // group is closed.
            mine.listed = popped.listed;
            e->SetGroupState(&mine);
        } else if (kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed) {
            // When the stack cannot grow the state is not saved; the pass goes on.
            (void)saved.Add(current);
            current.effectiveOpacity = own.effectiveOpacity;
            current.effectiveVisible = own.effectiveVisible;
            current.depth += 1;
            current.groupStart = i;
            // A closed group hides its members and everything nested in them.
            if (kind == kLayerKindGroupClosed) current.listed = 0;
        }
    }
    (void)FindPaintLayer(currentIndex);
}

// Deletes group markers that have no partner and returns how many were deleted.
int32_t CLayerManager::DropOrphanMarkers()
{
    const int32_t count = layers.Count();
    if (count == 0) return 0;
    // Pair the markers from the top down: an end marker closes the nearest open start above it.
    std::vector<uint8_t> orphan(size_t(count), 0);
    std::vector<int32_t> open;
    for (int32_t i = count - 1; i >= 0; --i) {
        CLayerBase* e = layers[i];
        if (!e) continue;
        const int32_t kind = e->GetKind();
        if (kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed) {
            open.push_back(i);
        } else if (kind == kLayerKindGroupEnd) {
            if (open.empty()) orphan[size_t(i)] = 1;
            else open.pop_back();
        }
    }
    // Starts still open at the bottom never met an end marker, so they are orphans too.
    for (int32_t start : open) orphan[size_t(start)] = 1;
    int32_t dropped = 0;
    // Deleting from the top down shifts only entries already visited, so the flags of lower
    // indices stay aligned. A current index of 5 with index 2 deleted becomes 4.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (!orphan[size_t(i)]) continue;
        delete TakeEntry(i);
        if (currentIndex > i) --currentIndex;
        ++dropped;
    }
    if (layers.Count() > 0) {
        (void)GetCurrentIndex();
        UpdateGroupStates();
    }
    return dropped;
}

// Shared helpers of the operation and message files.

int32_t CLayerManager::OwnerWidth() const
{
    // Returns 0 when the manager has no owner. The same holds for the height below.
    return owner ? owner->GetCanvasWidth() : 0;
}

int32_t CLayerManager::OwnerHeight() const
{
    return owner ? owner->GetCanvasHeight() : 0;
}

CLayerUndoRecorder* CLayerManager::Undo() const
{
    return owner ? owner->GetLayerUndo() : nullptr;
}

gCString CLayerManager::Text(int64_t textId) const
{
    return owner ? owner->GetText(textId) : gCString();
}

void CLayerManager::SendCommitStencilWork()
{
    (void)SendToBackdrop(kMsgCommitStencilWork, nullptr, 0);
}

void CLayerManager::SendRedraw(int32_t structural)
{
    (void)SendToBackbone(kMsgRedrawAll, this, structural);
}

// index may equal count, which appends. On a failed grow the error from Add is returned and the
// list stays unchanged.
int32_t CLayerManager::InsertEntry(int32_t index, CLayerBase* entry)
{
    const int32_t count = layers.Count();
    if (index < 0 || index > count) return kResultBadParameter;
    if (int32_t rc = layers.Add(nullptr)) return rc;
    for (int32_t i = count; i > index; --i) layers[i] = layers[i - 1];
    layers[index] = entry;
    return kResultSuccess;
}

// Ownership of the entry passes to the caller. An out-of-range index gives null.
CLayerBase* CLayerManager::TakeEntry(int32_t index)
{
    if (index < 0 || index >= layers.Count()) return nullptr;
    CLayerBase* entry = layers[index];
    layers.RemoveAt(index);
    return entry;
}

void CLayerManager::PoolTexture(CLayer* layer)
{
    if (!layer) return;
    CImage8* texture = layer->GetPaperTexture();
    // Only textures the layer itself owns enter the pool.
    if (texture && texture->GetShared() == kResourceOwned) (void)texturePool.Add(texture);
}

// Deletes a pooled texture only when neither the working layer nor any paint layer still uses it.
// Textures outside the pool are left alone.
void CLayerManager::DropTextureIfUnused(CImage8* texture)
{
    if (!texture || !texturePool.Contains(texture)) return;
    if (workingLayer && workingLayer->GetPaperTexture() == texture) return;
    for (CLayerBase* entry : layers) {
        const CLayer* layer = AsPaintLayer(entry);
        if (layer && layer->GetPaperTexture() == texture) return;
    }
    texturePool.Delete(texture);
}
