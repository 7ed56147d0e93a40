// Applying a layer transform to the stack: one paint layer, the paint layers of a group, or every
// paint layer, each change recorded for undo first.
#include <memory>
#include <utility>
#include <vector>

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

    // The paint layers from first down to last (inclusive), all or none: each layer's moved cells are
    // made beside it, and only when every layer's are made is the change recorded and put in place,
    // so that memory running out leaves the stack, and the history, as they were.
    auto transformRange = [&](int32_t first, int32_t last, const auto& recordUndo) -> int32_t {
        std::vector<std::pair<CLayer*, std::unique_ptr<CPaintCellMap>>> moved;
        for (int32_t i = first; i >= last; --i) {
            CLayer* layer = AsPaintLayer(layers[i]);
            if (!layer || layer->GetWidth() <= 0 || layer->GetHeight() <= 0) continue;
            std::unique_ptr<CPaintCellMap> cells(new CPaintCellMap);
            if (!cells) return kResultNoMemory;
            if (int32_t rc = CLayer::TransformCells(*layer->GetPaintCells(), cells.get(), record, width, height, bands))
                return rc;
            moved.emplace_back(layer, std::move(cells));
        }
        if (int32_t written = recordUndo()) return written;
        for (auto& [layer, cells] : moved) {
            layer->GetPaintCells()->SwapCells(*cells);
            layer->AddDirtyRect(layer->GetPaintCells()->rect);
        }
        return kResultSuccess;
    };

    int32_t rc = kResultSuccess;
    if (target == kTransformAllLayers) {
        rc = transformRange(layers.Count() - 1, 0,
                            [&] { return undo ? undo->WriteUndoType11(layers, record, &progress) : kResultSuccess; });
        if (rc != kResultSuccess) return rc;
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
            rc = transformRange(index, end, [&] {
                return undo ? undo->WriteUndoType10(layers, index, record, &progress) : kResultSuccess;
            });
            if (rc != kResultSuccess) return rc;
        } else {
            return kResultSuccess; // an end marker holds nothing
        }
    }
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    SendRedraw(1);
    return rc;
}
