// The layer stack's message handler: the layer messages of the panels, the canvas and the layers.
#include "app/paint/CLayerManager.h"
#include "app/paint/CLayerStackOwner.h"
#include "app/paint/CLayerUndoRecorder.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"

namespace {

bool IsGroupStartKind(int32_t kind)
{
    return kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed;
}

int64_t BlendModeText(int32_t mode)
{
    if (mode == kLayerBlendPassThrough) return kTextBlendPassThrough;
    return kTextBlendModeFirst + mode;
}

} // namespace

// Commands change the stack and queries only fill in the record behind value; gMessagePointer
// reads value as a pointer, and several cases read it as a plain index instead. Most record cases
// return kMessageHandled untouched when the record is null or the list is empty.
int32_t CLayerManager::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    (void)sender;
    const bool command = isCommand != kMessageQuery;
    // The count is taken once, before any case changes the list, so the merge cases can pass it to
    // MarkModifiedIfMerged as the count from before the change.
    const int32_t count = layers.Count();
    switch (message) {
    case kMsgRedrawAll:
        gLayerAppearanceChanged = 0;
        return kMessageHandled;

    case kMsgImportImageIntoLayer:
        // The document is marked modified before the import runs, so a failing import still leaves
        // it marked.
        if (!command || !gMessagePointer<CImage>(value)) return kMessageHandled;
        (void)SendToBackbone(kMsgMarkModified, this, 0);
        return ImportImageIntoLayer(gMessagePointer<CImage>(value));

    case kMsgGetLayerCount:
        // The count is written for both commands and queries.
        if (int32_t* out = gMessagePointer<int32_t>(value)) *out = count;
        return kMessageHandled;

    case kMsgCountLayers:
        // Unlike the cases around it, this one does no null check before passing the decoded
        // pointer on.
        CountLayers(gMessagePointer<LayerCountQuery>(value));
        return kMessageHandled;

    case kMsgCurrentLayer: {
        int32_t* index = gMessagePointer<int32_t>(value);
        if (!index) return kMessageHandled;
        // A query writes the current index into the caller's int; a command switches to the index
        // it holds.
        if (!command) {
            *index = currentIndex;
            return kMessageHandled;
        }
        return MakeCurrent(*index);
    }

    case kMsgDryLayer:
    case kMsgWetLayer:
        // Dry and wet share one path: value is a layer index, or -1 for every paint layer.
        return DryOrWet(value, message == kMsgDryLayer);

    case kMsgGetPaperTexture: {
        LayerTextureQuery* query = gMessagePointer<LayerTextureQuery>(value);
        // This is answered only as a query. A negative index means the current layer, and any
        // other index is clamped. A group marker leaves the texture field as the caller set it.
        if (!query || command || count == 0) return kMessageHandled;
        const int32_t index = query->index < 0 ? GetCurrentIndex() : ClampIndex(query->index);
        if (CLayer* layer = AsPaintLayer(layers[index])) query->texture = layer->GetPaperTexture();
        return kMessageHandled;
    }

    case kMsgGetLayerGroupState: {
        LayerGroupStateQuery* query = gMessagePointer<LayerGroupStateQuery>(value);
        if (!query || count == 0) return kMessageHandled;
        if (CLayerBase* e = layers[ClampIndex(query->index)]) e->GetGroupState(&query->state);
        return kMessageHandled;
    }

    case kMsgLayerOpacity: {
        LayerValueRecord* record = gMessagePointer<LayerValueRecord>(value);
        if (!record || count == 0) return kMessageHandled;
        // Queries report opacity; commands go through SetLayerOpacity, which records undo and
        // redraws.
        if (command) return SetLayerOpacity(record);
        if (CLayerBase* e = layers[ClampIndex(record->index)]) record->floatValue = e->GetOpacity();
        return kMessageHandled;
    }

    case kMsgLayerVisibility: {
        LayerValueRecord* record = gMessagePointer<LayerValueRecord>(value);
        if (!record || count == 0) return kMessageHandled;
        if (command) return SetLayerVisibility(record);
        // A query reports 1 or 0, while a command may also send -1 to solo a layer (see
        // SetLayerVisibility).
        if (CLayerBase* e = layers[ClampIndex(record->index)]) record->floatValue = e->IsVisible() ? 1.0f : 0.0f;
        return kMessageHandled;
    }

    case kMsgAddLayer:
        // Queries and every nonzero value are swallowed as handled, so only a command with value 0
        // adds a layer.
        if (!command || value != 0) return kMessageHandled; // 2: the panel's scroll echo
        return AddLayerCommand();

    case kMsgDeleteLayer: {
        const int32_t index = int32_t(value);
        // Deletion needs at least two entries and another paint layer outside index, so the stack
        // always keeps a paint layer. The command flag is not checked here.
        if (count > 1 && HasOtherPaintLayer(index)) {
            (void)SendToBackbone(kMsgMarkModified, this, 0);
            return RemoveLayer(index);
        }
        return kMessageHandled;
    }

    case kMsgClearLayer:
        (void)SendToBackbone(kMsgMarkModified, this, 0);
        // Clearing marks the document modified before ClearLayer runs, even when ClearLayer then
        // rejects a group marker.
        return ClearLayer(int32_t(value));

    case kMsgMergeLayerDown: {
        int32_t* pair = gMessagePointer<int32_t>(value);
        if (!pair || !command) return kMessageHandled;
        // The pair names the two layers to merge. MergeRange clamps and orders them in place, and
        // MarkModifiedIfMerged marks modified only if the list shrank.
        return MarkModifiedIfMerged(MergeRange(pair, 1), count);
    }

    case kMsgMoveLayer:
    case kMsgMoveLayerUp: {
        int32_t* fromTo = gMessagePointer<int32_t>(value);
        if (!fromTo || !command) return kMessageHandled;
        // Both move messages take the same from/to pair and record undo; only a successful move
        // marks the document modified.
        const int32_t rc = MoveLayer(fromTo, 1);
        if (rc == kResultSuccess) (void)SendToBackbone(kMsgMarkModified, this, 0);
        return rc;
    }

    case kMsgFlattenLayers:
        if (!command) return kMessageHandled;
        // A single entry has nothing to flatten into.
        if (count < 2) return kMessageHandled;
        return MarkModifiedIfMerged(FlattenAll(1), count);

    case kMsgMergeGroup:
        if (!command || count < 2) return kMessageHandled;
        // For this message, value is the index of the group's start marker.
        return MarkModifiedIfMerged(MergeGroup(int32_t(value), 1), count);

    case kMsgLayerBlendMode: {
        LayerValueRecord* record = gMessagePointer<LayerValueRecord>(value);
        if (!record || count == 0) return kMessageHandled;
        if (command) return SetLayerBlendMode(record);
        // The query answers with a text id, not the raw mode, so the panel can show the mode's
        // name.
        if (CLayerBase* e = layers[ClampIndex(record->index)]) record->intValue = BlendModeText(e->GetBlendMode());
        return kMessageHandled;
    }

    case kMsgLayerReliefCombine: {
        LayerValueRecord* record = gMessagePointer<LayerValueRecord>(value);
        if (!record || count == 0) return kMessageHandled;
        if (command) return SetLayerReliefCombine(record);
        if (CLayerBase* e = layers[ClampIndex(record->index)])
            record->intValue = kTextReliefCombineFirst + e->GetReliefCombine();
        return kMessageHandled;
    }

    case kMsgLayerName: {
        LayerNameRecord* record = gMessagePointer<LayerNameRecord>(value);
        // Both directions need the name buffer, the query to fill it and the command to read it.
        if (!record || !record->name || count == 0) return kMessageHandled;
        const int32_t index = ClampIndex(record->index);
        CLayerBase* e = layers[index];
        if (!e) return kMessageHandled;
        // The query returns Assign's own result, so a failed copy reaches the sender.
        if (!command) return record->name->Assign(e->GetName());
        // Undo is written before the rename so it holds the old name.
        if (CLayerUndoRecorder* undo = Undo()) (void)undo->WriteUndoType12(index, layers);
        (void)SendToBackbone(kMsgMarkModified, this, 0);
        e->SetName(record->name->Text());
        return kMessageHandled;
    }

    case kMsgCopyLayer:
        return CopyToClipboard(int32_t(value));

    case kMsgPasteLayer:
        return PasteFromClipboard();

    case kMsgLayerGroupOpen: {
        LayerValueRecord* record = gMessagePointer<LayerValueRecord>(value);
        if (!record || count == 0) return kMessageHandled;
        CLayerBase* e = layers[ClampIndex(record->index)];
        // Only start markers open and close; end markers and paint layers are ignored.
        if (!e || !IsGroupStartKind(e->GetKind())) return kMessageHandled;
        if (command) {
            // An intValue of 1 opens the group; any other value closes it.
            e->SetKind(record->intValue == 1 ? kLayerKindGroupOpen : kLayerKindGroupClosed);
            // The group states are recomputed so the entries inside pick up the new open or closed
            // state.
            UpdateGroupStates();
        } else {
            record->intValue = e->GetKind();
        }
        return kMessageHandled;
    }

    case kMsgLayerClipboardAvailable:
        if (int32_t* out = gMessagePointer<int32_t>(value)) *out = IsClipboardLayerAvailable();
        return kMessageHandled;

    case kMsgHasOtherPaintLayer: {
        LayerValueRecord* record = gMessagePointer<LayerValueRecord>(value);
        // This is answered with no command check and no empty-list check.
        if (record) record->intValue = HasOtherPaintLayer(record->index);
        return kMessageHandled;
    }

    case kMsgRevealLayer:
        // A query does nothing here; only a command opens the groups around the layer.
        if (command) RevealLayer(int32_t(value));
        return kMessageHandled;

    case kMsgAdoptPaperTexture:
        (void)texturePool.Add(gMessagePointer<gCResourceObject>(value));
        return kMessageHandled;

    case kMsgIsTexturePooled: {
        TexturePoolQuery* query = gMessagePointer<TexturePoolQuery>(value);
        // An image counts as pooled when the stack's own pool holds it or the owner holds it as an
        // application image.
        if (query && query->image)
            query->pooled = texturePool.Contains(query->image) ||
                                    (owner && owner->HoldsApplicationImage(query->image))
                                ? 1
                                : 0;
        return kMessageHandled;
    }

    case kMsgLayerThumbnailSize: {
        ThumbnailSize* size = gMessagePointer<ThumbnailSize>(value);
        if (!size) return kMessageHandled;
        // A command resizes every thumbnail; a query copies out the shared size in gLayerSize.
        if (command) return SetThumbnailSizes(size);
        *size = gLayerSize;
        return kMessageHandled;
    }

    case kMsgUpdateLayerThumbnail:
        return UpdateLayerThumbnail(gMessagePointer<LayerThumbnailUpdate>(value));

    case kMsgGetLayerThumbnail: {
        LayerThumbnailQuery* query = gMessagePointer<LayerThumbnailQuery>(value);
        if (!query) return kMessageHandled;
        // The result is cleared first, so an out-of-range index or a group marker reports null.
        // The index is range-checked here, not clamped as elsewhere.
        query->thumbnail = nullptr;
        if (query->index >= 0 && query->index < count)
            if (CLayer* layer = AsPaintLayer(layers[query->index])) query->thumbnail = layer->GetThumbnail();
        return kMessageHandled;
    }

    default:
        // Unknown messages are left for other handlers.
        return kMessageNotMine;
    }
}

// Switching to the layer that is already current does nothing: no stencil commit and no
// announcement.
int32_t CLayerManager::MakeCurrent(int32_t index)
{
    if (index == currentIndex) return kMessageHandled;
    // Pending stencil work is committed while the old layer is still current.
    SendCommitStencilWork();
    // An empty list has nothing to clamp to: the index is stored as given, and still announced.
    currentIndex = layers.Count() == 0 ? index : ClampIndex(index);
    if (layers.Count() > 0)
        if (CLayer* layer = AsPaintLayer(layers[currentIndex]))
            layer->AddDirtyRect(gCRect{0, 0, layer->GetWidth(), layer->GetHeight()});
    (void)SendToBackdrop(kMsgCurrentLayerChanged, this, currentIndex);
    return kMessageHandled;
}

// Paint layers redraw only their own area through the owner, and report success when there is no
// owner. Markers have no area of their own, so the whole view is redrawn.
int32_t CLayerManager::RedrawEntry(CLayerBase* entry)
{
    if (CLayer* layer = AsPaintLayer(entry)) return owner ? owner->RedrawLayerArea(layer) : kResultSuccess;
    SendRedraw(0);
    return kMessageHandled;
}

// Undo is recorded, the document is marked modified, and group states are recomputed before the
// redraw. The opacity value is not range-checked here.
int32_t CLayerManager::SetLayerOpacity(LayerValueRecord* record)
{
    const int32_t index = ClampIndex(record->index);
    CLayerBase* e = layers[index];
    if (!e) return kMessageHandled;
    if (CLayerUndoRecorder* undo = Undo()) (void)undo->WriteUndoType12(index, layers);
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    e->SetOpacity(record->floatValue);
    UpdateGroupStates();
    return RedrawEntry(e);
}

// A floatValue of -1 means solo; any other value sets this entry's visibility.
int32_t CLayerManager::SetLayerVisibility(LayerValueRecord* record)
{
    const int32_t index = ClampIndex(record->index);
    CLayerBase* e = layers[index];
    if (!e) return kMessageHandled;
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    CLayerUndoRecorder* undo = Undo();
    if (record->floatValue == -1.0f) {
        // Solo: the first hides every other entry, the second shows them again.
        if (undo) (void)undo->HoldLayerPropertiesUndo(-1, layers);
        // Example: entries A, B and C, soloing B. If A is visible, A and C are hidden; soloing B
        // again finds no other entry visible and shows both. B itself is never changed by a solo.
        int32_t othersVisible = 0;
        for (int32_t i = 0; i < layers.Count(); ++i)
            if (i != index && layers[i] && layers[i]->IsVisible()) othersVisible = 1;
        const int32_t show = othersVisible ? 0 : 1;
        for (int32_t i = 0; i < layers.Count(); ++i)
            if (i != index && layers[i]) layers[i]->SetVisible(show);
        UpdateGroupStates();
        SendRedraw(0);
        return kMessageHandled;
    }
    if (undo) (void)undo->HoldLayerPropertiesUndo(index, layers);
    // Any nonzero value, not only 1, makes the entry visible.
    e->SetVisible(record->floatValue != 0.0f ? 1 : 0);
    UpdateGroupStates();
    return RedrawEntry(e);
}

// This reverses BlendModeText. kTextBlendPassThrough maps to kLayerBlendPassThrough, and ids from
// kTextBlendModeFirst up to one below kTextBlendModeFirst + kLayerBlendPassThrough map to modes 0
// to kLayerBlendPassThrough - 1. Any other id keeps mode -1 and is rejected.
int32_t CLayerManager::SetLayerBlendMode(LayerValueRecord* record)
{
    const int32_t index = ClampIndex(record->index);
    CLayerBase* e = layers[index];
    if (!e) return kMessageHandled;
    int32_t mode = -1;
    if (record->intValue == kTextBlendPassThrough) mode = kLayerBlendPassThrough;
    else if (record->intValue >= kTextBlendModeFirst && record->intValue < kTextBlendModeFirst + kLayerBlendPassThrough)
        mode = int32_t(record->intValue - kTextBlendModeFirst);
    // Pass-through belongs to group start markers; end markers have no mode of their own.
    const int32_t kind = e->GetKind();
    if (mode < 0 || kind == kLayerKindGroupEnd || (mode == kLayerBlendPassThrough && !IsGroupStartKind(kind)))
        return kResultBadParameter;
    // An unchanged mode writes no undo step and does not mark the document modified.
    if (mode == e->GetBlendMode()) return kMessageHandled;
    if (CLayerUndoRecorder* undo = Undo()) (void)undo->WriteUndoType12(index, layers);
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    e->SetBlendMode(mode);
    UpdateGroupStates();
    return RedrawEntry(e);
}

int32_t CLayerManager::SetLayerReliefCombine(LayerValueRecord* record)
{
    const int32_t index = ClampIndex(record->index);
    CLayerBase* e = layers[index];
    if (!e) return kMessageHandled;
    // Accepted ids run from kTextReliefCombineFirst to kTextReliefCombineFirst + kChannelOpAdd,
    // both ends included. For example, kTextReliefCombineFirst + 1 gives setting 1.
    if (record->intValue < kTextReliefCombineFirst || record->intValue > kTextReliefCombineFirst + kChannelOpAdd)
        return kResultBadParameter;
    const int32_t setting = int32_t(record->intValue - kTextReliefCombineFirst);
    // An unchanged setting records no undo step and does not mark modified.
    if (setting == e->GetReliefCombine()) return kMessageHandled;
    if (CLayerUndoRecorder* undo = Undo()) (void)undo->WriteUndoType12(index, layers);
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    e->SetReliefCombine(setting);
    UpdateGroupStates();
    return RedrawEntry(e);
}

int32_t CLayerManager::AddLayerCommand()
{
    // The new layer goes directly above the current one: with current index 2 it is inserted at 3.
    // An empty list gets it at 0.
    const int32_t index = layers.Count() == 0 ? 0 : GetCurrentIndex() + 1;
    SendCommitStencilWork();
    // The arguments make the new layer current and record an undo step.
    const int32_t rc = AddLayer(1, 1, kLayerKindPaint, index);
    if (rc != kResultSuccess) return rc;
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    UpdateGroupStates();
    SendRedraw(1);
    return kResultSuccess;
}

// Modified is marked and stencil work committed before the empty-list check, so both happen even
// with no layers.
int32_t CLayerManager::DryOrWet(int64_t value, bool dry)
{
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    SendCommitStencilWork();
    if (layers.Count() == 0) return kMessageHandled;
    if (value == -1) {
        // With -1 every paint layer is processed even after a failure; the first failure code is
        // the one returned.
        int32_t first = kResultSuccess;
        for (CLayerBase* e : layers) {
            CLayer* layer = AsPaintLayer(e);
            if (!layer) continue;
            const int32_t rc = dry ? layer->DryAllCells() : layer->WetAllCells();
            if (rc != kResultSuccess && first == kResultSuccess) first = rc;
        }
        return first;
    }
    // The 64-bit value is narrowed before ClampIndex. For example, 5000000000 becomes INT32_MAX
    // and then the last index, and -7 becomes 0.
    const int32_t index = value < 0 ? 0 : (value > INT32_MAX ? INT32_MAX : int32_t(value));
    CLayer* layer = AsPaintLayer(layers[ClampIndex(index)]);
    if (!layer) return kMessageHandled;
    return dry ? layer->DryAllCells() : layer->WetAllCells();
}

// The chain of enclosing groups is walked outward through GetGroupStart, and each closed group on
// it is opened. The walk stops at a negative start or at an entry that is not a start marker.
void CLayerManager::RevealLayer(int32_t index)
{
    const int32_t count = layers.Count();
    if (count == 0) return;
    CLayerBase* e = layers[ClampIndex(index)];
    if (!e) return;
    int32_t s = e->GetGroupStart();
    // The step limit of count + 1 ends the walk even if the group-start links ever formed a loop.
    for (int32_t steps = 0; s >= 0 && steps <= count; ++steps) {
        CLayerBase* group = layers[ClampIndex(s)];
        if (!group || !IsGroupStartKind(group->GetKind())) break;
        if (group->GetKind() == kLayerKindGroupClosed) group->SetKind(kLayerKindGroupOpen);
        s = group->GetGroupStart();
    }
    UpdateGroupStates();
}

// The shared size is stored before the loop. A failing layer stops the loop and returns its code,
// leaving earlier layers resized and gLayerAppearanceChanged unchanged.
int32_t CLayerManager::SetThumbnailSizes(const ThumbnailSize* size)
{
    gLayerSize = *size;
    for (CLayerBase* e : layers) {
        CLayer* layer = AsPaintLayer(e);
        if (!layer) continue;
        if (int32_t rc = layer->SetThumbnailSize(size->width, size->height)) return rc;
        const gCFPoint cells = layer->SizeAsFloats();
        (void)layer->RefreshThumbnail(&cells);
    }
    gLayerAppearanceChanged = 0;
    return kMessageHandled;
}

int32_t CLayerManager::UpdateLayerThumbnail(LayerThumbnailUpdate* record)
{
    if (!record) return kMessageHandled;
    // -1 means the current layer; any other index outside the list is ignored.
    const int32_t i = record->layerIndex == -1 ? currentIndex : record->layerIndex;
    if (i < 0 || i >= layers.Count()) return kMessageHandled;
    CLayer* layer = AsPaintLayer(layers[i]);
    if (!layer) return kMessageHandled;
    // For the current layer, while the owner has the working layer on, the record also receives
    // the stencil mask and the working layer.
    if (i == currentIndex && owner && owner->IsWorkingLayerOn()) {
        record->mask = owner->GetStencilMask();
        record->working = workingLayer;
    }
    const gCFPoint size = layer->SizeAsFloats();
    return layer->UpdateThumbnail(record, &size);
}

// countBefore must be read before the merge runs. Example: 5 entries, and a successful merge down
// leaves 4, so the document is marked modified. A merge that was not ready returns success with 5
// entries still there, so nothing is marked.
int32_t CLayerManager::MarkModifiedIfMerged(int32_t result, int32_t countBefore)
{
    // Every merge that happened leaves fewer entries; a refused or failed one leaves the list as it was.
    if (result == kResultSuccess && layers.Count() < countBefore) (void)SendToBackbone(kMsgMarkModified, this, 0);
    return result;
}
