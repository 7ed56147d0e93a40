// Applying a layer transform to the stack: one paint layer, the paint layers of a group, or every
// paint layer, each change recorded for undo first.
#include "app/paint/CLayerManager.h"
#include "app/paint/CLayerStackOwner.h"
#include "app/paint/CLayerUndoRecorder.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"

int32_t CLayerManager::ApplyTransform(float* record, int32_t target)
{
    if (!record) return kResultBadParameter;
    if (target < kTransformAllLayers || layers.Count() == 0 || CLayer::IsIdentityTransform(record))
        return kResultSuccess;
    {
        // A record the layers would refuse is refused before anything is recorded.
        CPaintCellMap none;
        CPaintCellMap out;
        if (int32_t rc = CLayer::TransformCells(none, &out, record, 0, 0)) return rc;
    }
    SendCommitStencilWork();
    const int32_t width = OwnerWidth();
    const int32_t height = OwnerHeight();
    gCProgress progress(100, gCString(), 1);
    CLayerUndoRecorder* undo = Undo();
    // The cell walk of each layer runs in bands on the owner's threads.
    const CCellTransform::BandRunner bands = [this](int32_t count, const CCellTransform::BandJob& job) {
        if (owner) {
            owner->RunBands(count, job);
            return;
        }
        for (int32_t band = 0; band < count; ++band) job(band);
    };

    // The paint layers from first down to last (inclusive), the first failure kept.
    auto transformRange = [&](int32_t first, int32_t last) -> int32_t {
        int32_t result = kResultSuccess;
        for (int32_t i = first; i >= last; --i) {
            CLayer* layer = AsPaintLayer(layers[i]);
            if (!layer) continue;
            const int32_t rc = layer->Transform(record, width, height, bands);
            if (result == kResultSuccess) result = rc;
        }
        return result;
    };

    int32_t rc = kResultSuccess;
    if (target == kTransformAllLayers) {
        if (undo)
            if (int32_t written = undo->WriteUndoType11(layers, record, &progress)) return written;
        rc = transformRange(layers.Count() - 1, 0);
    } else {
        const int32_t index = ClampIndex(target);
        CLayerBase* entry = layers[index];
        if (!entry) return kResultSuccess;
        if (CLayer* layer = AsPaintLayer(entry)) {
            if (owner) {
                // Every cell may move: the whole layer is kept for the way back.
                const gCRect all{0, 0, layer->GetWidth(), layer->GetHeight()};
                owner->BeginPaintUndo(index);
                owner->SaveUndoBlocks(layer->GetPaintCells(), &all);
                owner->CommitPaintUndo();
            }
            rc = layer->Transform(record, width, height, bands);
        } else if (entry->GetKind() == kLayerKindGroupOpen || entry->GetKind() == kLayerKindGroupClosed) {
            const int32_t end = FindGroupEnd(index);
            if (end < 0) return kResultSuccess;
            if (undo)
                if (int32_t written = undo->WriteUndoType10(layers, index, record, &progress)) return written;
            rc = transformRange(index, end);
        } else {
            return kResultSuccess; // an end marker holds nothing
        }
    }
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    SendRedraw(1);
    return rc;
}
