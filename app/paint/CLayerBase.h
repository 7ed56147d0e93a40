#pragma once
// CLayerBase: one entry of the flat layer list of a painting (index 0 is the bottom). An entry is a
// paint layer (CLayer, kind 0) or a group marker: a group is a start marker (kind 1 open, 2 closed
// in the layer list) above its members and an end marker (kind 3) below them. The base holds what
// every entry has (opacity, visibility, blend mode, relief combine setting, name, kind), the group
// state the layer stack computes for it, and for markers a one-row pixel buffer in which a group's
// members are composited before the group is blended as one.
//
// Setters store what they are given; values are clamped only when a record is read back
// (CLayerBase::ReadChunk).
#include <cstdint>

#include "app/paint/CLayerBlend.h"
#include "app/paint/CPaintCellMap.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"
#include "framework/imaging/CPixel.h"

class gCStream;
class gCProgress;
class CLayerBase;

// The layer list of a painting, owned by the layer stack.
using CLayerList = gCArray<CLayerBase*>;

// Kinds of list entries.
enum eLayerKind : int32_t {
    kLayerKindUnset = -1,
    kLayerKindPaint = 0,
    kLayerKindGroupOpen = 1,
    kLayerKindGroupClosed = 2,
    kLayerKindGroupEnd = 3,
};

// Layer record chunk ids (painting file and undo history).
enum eLayerChunk : uint32_t {
    kChunkLayerPaintData = 0xFF003086,  // container: paper, grain, planes
    kChunkLayerPaper = 0xFF003087,      // 40-byte paper record
    kChunkLayerGrainPng = 0xFF003088,   // grain image as PNG
    kChunkLayerPlaneCount = 0xFF003089, // int32 plane count, then the planes
    kChunkLayerPlane = 0xFF00308A,      // one cell plane
    kChunkLayerBlendMode = 0xFF003201,
    kChunkLayerInvertedGrain = 0xFF003200,
    kChunkLayerName = 0xFF003300,
    kChunkMarkerProperties = 0xFF003301, // container
    kChunkLayerProperties = 0xFF003302,  // container
    kChunkLayerKind = 0xFF003303,
    kChunkLayerReliefCombine = 0xFF003304,
    kChunkLayerVisible = 0xFF003307,
    kChunkLayerOpacity = 0xFF003308,
    kChunkLayerRecordPad = 0xFF003309,   // zero bytes that give the short record its fixed size
    kChunkLayerGrainRef = 0xFF00330A,    // address of a pooled grain image (undo history only)
};

// Longest name a record keeps (UTF-16 code units).
constexpr int32_t kLayerNameMax = 250;

// The group state of an entry: written by the layer stack's group-state pass.
struct LayerGroupState {
    int32_t kind = kLayerKindUnset;
    int32_t depth = 0;
    int32_t groupStart = -1;
    float effectiveOpacity = 1.0f;
    int32_t listed = 1;
    int32_t effectiveVisible = 1;
};

// Set by opacity, visibility and paper colour/opacity changes; while set, the next thumbnail update
// of every layer renders the whole thumbnail. The layer stack clears it on a full redraw and when a
// painting is opened.
extern int32_t gLayerAppearanceChanged;

class CLayerBase : public gCCmdTarget {
public:
    CLayerBase() = default;
    ~CLayerBase() override = default;
    CLayerBase(const CLayerBase&) = delete;
    CLayerBase& operator=(const CLayerBase&) = delete;

    // 0 for every message (a paint layer handles the paper exchange).
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    virtual int32_t GetKind() const { return kind; }
    virtual void SetKind(int32_t newKind) { kind = newKind; }
    // The base sets its row size to the record's size; a paint layer resizes its cells.
    [[nodiscard]] virtual int32_t ResizeCells(const CellResizeParams* params);
    virtual void GetGroupState(LayerGroupState* out) const;
    // Copies everything but the kind.
    virtual void SetGroupState(const LayerGroupState* state);
    virtual int32_t GetGroupStart() const { return groupStart; }
    virtual int32_t GetEffectiveVisible() const { return effectiveVisible; }
    virtual float GetEffectiveOpacity() const { return effectiveOpacity; }
    virtual void SetOpacity(float value);
    virtual float GetOpacity() const { return opacity; }
    virtual void SetVisible(int32_t value);
    virtual int32_t IsVisible() const { return visible; }
    virtual void SetBlendMode(int32_t mode) { blendMode = mode; }
    virtual int32_t GetBlendMode() const { return blendMode; }
    // Null sets the empty name; when the copy cannot be allocated the name stays as it was.
    virtual void SetName(const char16_t* text);
    virtual gCString GetName() const;
    // Stores the value and returns this entry.
    virtual CLayerBase* SetReliefCombine(int32_t value)
    {
        reliefCombine = value;
        return this;
    }
    virtual int32_t GetReliefCombine() const { return reliefCombine; }
    virtual int32_t GetWidth() const { return groupRow.count; }
    virtual int32_t GetHeight() const { return height; }
    // {0, 0} for markers; a paint layer's cell size.
    virtual gCPoint GetSize() const { return {0, 0}; }
    // Row buffer of width pixels (zero-filled); 5 when it cannot be allocated (old buffer kept).
    [[nodiscard]] virtual int32_t SetSize(int32_t width, int32_t newHeight);
    [[nodiscard]] virtual int32_t SetThumbnailSize(int32_t w, int32_t h) { return 0; }
    // 6 (nothing changed) for an entry of another kind; copies size, opacity, visibility, blend mode
    // and relief combine; never the name or the group state.
    [[nodiscard]] virtual int32_t CopyProperties(const CLayerBase& source);
    // Records (CLayerRecords.cpp).
    [[nodiscard]] virtual int32_t Write(gCStream* stream, int32_t unused, gCProgress* progress);
    [[nodiscard]] virtual int32_t Read(gCStream* stream, uint64_t limit, gCProgress* progress);
    [[nodiscard]] virtual int32_t WriteShort(gCStream* stream);
    virtual void SetSavedOpacity(float value) { savedOpacity = value; }
    virtual float GetSavedOpacity() const { return savedOpacity; }
    virtual void SetSavedRow(CPixel* row) { savedRow = row; }
    virtual CPixel* GetSavedRow() const { return savedRow; }
    virtual CPixel* GetGroupRow() const { return groupRow.data; }
    // The names the canvas's renderer uses for the relief combine setting and a start marker's two
    // saved fields of its walk.
    int32_t GetReliefMode() const { return GetReliefCombine(); }
    void SetPassFactor(float value) { SetSavedOpacity(value); }
    float GetPassFactor() const { return GetSavedOpacity(); }
    void SetSavedTarget(uint32_t* row) { SetSavedRow(row); }
    uint32_t* GetSavedTarget() const { return GetSavedRow(); }
    // The group-marker step of row compositing (defined with the row compositing of the stack);
    // the rows are rowWidth pixels long, and a marker of another width leaves them alone.
    virtual void Composite(const CLayerList* layers, int32_t layerIndex, int32_t row, CPixel** rowBuffer,
                           float* opacityInOut, int32_t rowWidth);
    // What a pass-through group passes on to its members: its opacity, or nothing while it is hidden
    // (its members, nested groups too, are hidden with it).
    float PassThroughFactor() const { return visible ? opacity : 0.0f; }
    // One chunk of the entry's record whose header has been read; may enlarge *length to cover
    // data it consumed beyond the chunk.
    [[nodiscard]] virtual int32_t ReadChunk(gCStream* stream, uint32_t id, uint64_t* length, gCProgress* progress);

    // The property record, full (fixedSize false) or short (fixedSize true).
    [[nodiscard]] int32_t WriteRecord(gCStream* stream, bool fixedSize);

    float opacity = 1.0f;
    int32_t visible = 1;
    int32_t blendMode = 0;
    int32_t reliefCombine = 0;
    gCString name;
    int32_t kind = kLayerKindUnset;
    int32_t groupDepth = 0;
    int32_t groupStart = -1;
    float effectiveOpacity = 1.0f;
    int32_t listed = 1;
    int32_t effectiveVisible = 1;
    CMemBlockT<CPixel> groupRow;  // one row of pixels; count is the marker's width
    int32_t height = 0;           // kept, not used for pixels
    CPixel* savedRow = nullptr;   // outer row buffer while a group's members are composited
    float savedOpacity = 0.0f;    // outer opacity while a pass-through group's members are composited
};

// Reads a text chunk's payload (UTF-16) of length bytes up to its line end, without reading past the
// payload, and drops trailing tab, CR and LF characters. 0, 5, or the stream's read code.
[[nodiscard]] int32_t gReadChunkTextLine(gCStream* stream, uint64_t length, gCString* out);

// The name a group end marker gets.
inline constexpr const char16_t* kGroupEndName = u"</Layer group>";
