#pragma once
// CLayerManager: the layer stack of one canvas. Every canvas (the preview canvas too) embeds one and
// hands it every message it does not handle itself, so the stack answers the layer messages of the
// whole program (gMessages.h, 0xFF001001 .. 0xFF001035). It owns the flat layer list (index 0 is the
// bottom; a group is a start marker above its members and an end marker below them), the
// canvas-sized working layer, the current index and the pool of paper grain images its layers use.
//
// Indices handed to the stack are clamped into the list, never refused. Every structural change
// follows one protocol: kMsgCommitStencilWork to the user-interface target first (pending stencil
// work lands in the layer it was made for), the undo record, a progress report, the group-state
// pass, then kMsgRedrawAll to the document target. Merges and flattens record their undo step only
// once they have succeeded, so a failed merge leaves neither a change nor a record.
#include <cstdint>

#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerTexturePool.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"
#include "framework/core/gTextIds.h"

class CCanvasInfo;
class CImage;
class CImage8;
class CLayerStackOwner;
class CLayerUndoRecorder;
class CProjectInfo;
class gCProgress;
class gCResourceObject;

// Records that the layer messages carry (by pointer in the message value).

// kMsgCountLayers.
struct LayerCountQuery {
    int32_t group = -1;     // index of a group start marker, -1 for the whole stack
    int32_t paintOnly = 0;  // non-zero: count paint layers only
    int32_t directOnly = 0; // non-zero: count only entries that lie directly in the group (or at top level)
    int32_t count = 0;      // result
};

// kMsgLayerOpacity, kMsgLayerVisibility (floatValue); kMsgLayerBlendMode, kMsgLayerReliefCombine,
// kMsgLayerGroupOpen, kMsgHasOtherPaintLayer (intValue).
// intValue is 64-bit so that text ids (3000000210 and up) travel whole.
struct LayerValueRecord {
    int32_t index = 0;
    float floatValue = 0.0f;
    int64_t intValue = 0;
};

// kMsgLayerName.
struct LayerNameRecord {
    int32_t index = 0;
    gCString* name = nullptr;
};

// kMsgGetLayerGroupState.
struct LayerGroupStateQuery {
    int32_t index = 0;
    LayerGroupState state{};
};

// kMsgGetPaperTexture: index < 0 asks for the current layer.
struct LayerTextureQuery {
    int32_t index = -1;
    CImage8* texture = nullptr;
};

// kMsgIsTexturePooled.
struct TexturePoolQuery {
    const gCResourceObject* image = nullptr;
    int32_t pooled = 0;
};

// kMsgGetLayerThumbnail.
struct LayerThumbnailQuery {
    int32_t index = 0;
    CImage* thumbnail = nullptr;
};

// The transform target that means every layer (a layer index or a group start marker otherwise).
constexpr int32_t kTransformAllLayers = -1;

// Text ids the stack shows or uses.
constexpr int64_t kTextGroupNameBase = 53047;

// The grain image resource of a painting without a named paper.
constexpr int32_t kBuiltInGrainResource = 80;

class CLayerManager : public gCCmdTarget {
public:
    CLayerManager() = default;
    // Entries go before the pool: paint layers may still refer to pooled textures.
    ~CLayerManager() override;
    CLayerManager(const CLayerManager&) = delete;
    CLayerManager& operator=(const CLayerManager&) = delete;

    // The canvas that embeds the stack (not owned).
    void SetOwner(CLayerStackOwner* canvas) { owner = canvas; }

    // Messages (CLayerManagerMessages.cpp). Unknown ids answer kMessageNotMine.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    // Queries.
    int32_t GetCount() const { return layers.Count(); }
    // The entry, or null outside the list (no clamping).
    CLayerBase* GetLayer(int32_t index) const;
    // The clamped current index, stored back; unchanged with an empty list.
    int32_t GetCurrentIndex();
    // Null with an empty list.
    CLayerBase* GetCurrentLayer();
    // The paint layer at the clamped index, else the nearest paint layer below it, else above it; a
    // layer found elsewhere is made current through kMsgCurrentLayer to the document target.
    CLayer* FindPaintLayer(int32_t index);
    // Clamps index and asks the application to select that entry: kMsgCurrentLayer through the
    // document target, which hands it back to this stack. Nothing with an empty list.
    void SelectLayer(int32_t index);
    // Whether removing the entry at index (a whole group for a start marker) leaves a paint layer.
    int32_t HasOtherPaintLayer(int32_t index) const;
    void CountLayers(LayerCountQuery* query) const;
    // Recomputes every entry's group state from the top of the list down.
    void UpdateGroupStates();
    // Once the entries have been read from a painting file: deletes every end marker that closes no
    // group and every start marker whose group is never closed (an orphan end marker would hide
    // everything below it), then runs the group-state pass. Returns the number of entries dropped.
    int32_t DropOrphanMarkers();
    // Deletes a pooled grain image that no entry of the stack (nor the working layer) uses any more:
    // one a read replaced. An image the pool does not hold is left alone.
    void DropTextureIfUnused(CImage8* texture);
    // index clamped into 0 .. count - 1 (the list must not be empty).
    int32_t ClampIndex(int32_t index) const;
    // The entry as a paint layer, or null (a marker, or no entry).
    static CLayer* AsPaintLayer(CLayerBase* entry);

    // Operations (CLayerManagerOps.cpp). Results: 0, 5 out of memory, 6 refused.
    [[nodiscard]] int32_t InsertLayer(int32_t index, int32_t kind);
    [[nodiscard]] int32_t AddLayer(int32_t makeCurrent, int32_t record, int32_t kind, int32_t index);
    gCString MakeUniqueName(const gCString& base) const;
    void DeleteLayer(int32_t index);
    void DeleteGroup(int32_t index);
    // The user's delete: 6 when no other paint layer would remain.
    [[nodiscard]] int32_t RemoveLayer(int32_t index);
    [[nodiscard]] int32_t ClearLayer(int32_t index);
    // fromTo {from, to}: the entry (or the group its start marker opens) ends at index to. 6 for a
    // destination outside the list, a group that would not fit below it, or a lone end marker.
    [[nodiscard]] int32_t MoveLayer(int32_t fromTo[2], int32_t record);
    // pair: two adjacent paint layers; the lower merges into the upper, which stays. 1 for a run that
    // cannot be merged, 5 without memory, 6 when the two are not adjacent paint layers.
    [[nodiscard]] int32_t MergeRange(int32_t pair[2], int32_t record);
    // The group whose start marker is at index becomes one paint layer at its end marker's index.
    [[nodiscard]] int32_t MergeGroup(int32_t index, int32_t record);
    [[nodiscard]] int32_t FlattenAll(int32_t record);
    [[nodiscard]] int32_t SetWorkingLayerSize(int32_t width, int32_t height);
    [[nodiscard]] int32_t ResizeAll(const CellResizeParams* params);
    // The canvas's form: its size record {width, height}; the cells keep their place at the top left.
    [[nodiscard]] int32_t ResizeAll(const int32_t* size);
    // A new painting: one paint layer of the size on the paper (null: the default paper).
    [[nodiscard]] int32_t ResetForCanvas(int32_t width, int32_t height, const CCanvasInfo* paper);
    // The canvas's form: the document record's size and paper. 6 for a null record.
    [[nodiscard]] int32_t ResetForCanvas(const CProjectInfo* project);
    void RecordLayerProperties(int32_t index);

    // "Canvases:" followed by a paper name from a file reduced to a plain file name, so that the name
    // cannot leave the paper folder; empty when the name holds no acceptable file name.
    static gCString PaperFilePath(const gCString& paperName);

    // Images into the current layer (CLayerManagerImport.cpp).
    [[nodiscard]] int32_t ImportImageIntoLayer(CImage* image);
    [[nodiscard]] int32_t ApplyImageToLayer(CImage* image, int32_t placement, float scaleSetting,
                                            const int32_t offset[2]);

    // Clipboard and hooks.
    int32_t IsClipboardLayerAvailable() const;
    // The paint layer at index onto the clipboard in the program's layer format: 0, 6 for a group
    // marker, 24 when the format is not registered or the clipboard fails.
    [[nodiscard]] int32_t CopyToClipboard(int32_t index);
    // A layer from the clipboard becomes a new current layer above the current one, recorded for
    // undo. 0 also when the clipboard holds no layer; 17 for a block that is not a layer.
    // With no layer there, a picture on the clipboard (TIFF or bitmap) becomes the new layer's paint.
    [[nodiscard]] int32_t PasteFromClipboard();
    [[nodiscard]] int32_t OnTransformMessage(float* record) { return (void)record, 0; }
    // Applies a layer transform record (CLayer::Transform) to target: a paint layer (recorded as a
    // paint step over the whole layer), a group start marker (its paint layers, recorded as a
    // transformed group), kTransformAllLayers (every paint layer, recorded as such), or anything
    // below (the view: nothing). An identity record changes and records nothing. 6 for a record the
    // layers refuse; else the first failure of a layer, or of the record, which stops it.
    [[nodiscard]] int32_t ApplyTransform(float* record, int32_t target);
    [[nodiscard]] int32_t OnToolSelected() { return 0; }
    [[nodiscard]] int32_t Nop(int32_t index, int32_t flag) { return (void)index, (void)flag, 0; }

    CLayerList layers;                // every entry owned
    CLayer* workingLayer = nullptr;   // owned
    int32_t currentIndex = 0;
    CLayerStackOwner* owner = nullptr; // not owned
    CLayerTexturePool texturePool;

private:
    int32_t OwnerWidth() const;
    int32_t OwnerHeight() const;
    CLayerUndoRecorder* Undo() const;
    gCString Text(int64_t textId) const;
    // Puts an entry into the list at index (0 .. count); 5 when the list cannot grow.
    [[nodiscard]] int32_t InsertEntry(int32_t index, CLayerBase* entry);
    // Takes the entry at index out of the list without deleting it.
    CLayerBase* TakeEntry(int32_t index);
    // The index of the end marker of the group that starts at start, or -1.
    int32_t FindGroupEnd(int32_t start) const;
    // Hands a layer's unpooled grain image to the pool, so that layers can share it.
    void PoolTexture(CLayer* layer);
    void SendCommitStencilWork();
    void SendRedraw(int32_t structural);

    // Clipboard (CLayerManagerClipboard.cpp).
    bool HasClipboardImage() const;
    int32_t PasteLayerBlock(uint32_t format);
    int32_t PasteImage();
    // Where a pasted layer goes: above the current entry.
    int32_t PasteIndex();
    // The pasted layer at index is recorded, made current and shown; without its record it goes.
    int32_t KeepPastedLayer(int32_t index);

    // Message handlers (CLayerManagerMessages.cpp).
    // The selection itself (0xff001004 as a command).
    int32_t MakeCurrent(int32_t index);
    int32_t SetLayerOpacity(LayerValueRecord* record);
    int32_t SetLayerVisibility(LayerValueRecord* record);
    int32_t SetLayerBlendMode(LayerValueRecord* record);
    int32_t SetLayerReliefCombine(LayerValueRecord* record);
    int32_t AddLayerCommand();
    int32_t DryOrWet(int64_t value, bool dry);
    void RevealLayer(int32_t index);
    int32_t SetThumbnailSizes(const ThumbnailSize* size);
    int32_t UpdateLayerThumbnail(LayerThumbnailUpdate* record);
    // Marks the document modified after a merge or flatten that changed the list; returns result.
    int32_t MarkModifiedIfMerged(int32_t result, int32_t countBefore);
    // Redraw after a property change: the layer's area for a paint layer, else a full redraw.
    int32_t RedrawEntry(CLayerBase* entry);
};
