#pragma once
// CLayer: a paint layer (kind 0) of the layer list. It adds to CLayerBase the layer's wet-paint cells,
// the paper the layer is painted on (colour, opacity, grain image and the numbers that shape the grain
// relief and the bare paper's shine) and a small thumbnail of the layer for the layer list.
//
// Grain image ownership: a grain image that a resource pool holds (its shared flag set) outlives the
// layer; one that no pool holds belongs to the layer, which deletes it when it is replaced or the
// layer dies. A layer hands every unpooled image it receives to the document's pool (message
// kMsgAdoptPaperTexture); an image that no pool takes stays the layer's own.
#include <cstdint>

#include "app/paint/CCellTransform.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CPaintCellMap.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"

class CCanvasInfo;
class CLayer;

// The layers' thumbnail size, set by the layer panel through the layer stack; a paint layer resized
// by SetSize takes it when both values are above 0. {0, 0} at start.
struct ThumbnailSize {
    int32_t width = 0;
    int32_t height = 0;
};
extern ThumbnailSize gLayerSize;

// The two colours of the transparency checkerboard that layers draw (alpha in the top byte): the
// first for the squares whose row and column phases differ, the second for the others.
inline constexpr uint32_t kLayerCheckerDefaults[2] = {0xFFF0F0F0u, 0xFFE0E0E0u};
extern uint32_t gLayerCheckerColours[2];

// The widget side of a thumbnail update: an image widget of a panel that shows the thumbnail. The
// layer panel's image widgets implement it.
class CThumbnailWidget {
public:
    virtual ~CThumbnailWidget() = default;
    // The widget's image, or null.
    virtual CImageBase* GetImage() = 0;
    // Marks a rectangle of the widget for repaint.
    virtual void InvalidateChildRect(const gCRect* rect, int32_t flag) = 0;
};

// The update record of CLayer::UpdateThumbnail, built by the layer stack (message 0xff001034).
struct LayerThumbnailUpdate {
    CThumbnailWidget* widget = nullptr; // receives the thumbnail
    int32_t layerIndex = -1;            // read by the layer stack only; -1 = the current layer
    int32_t copyOnly = 0;               // 1: copy the stored thumbnail without rendering
    CLayer* working = nullptr;          // the canvas's working layer, or null
    CImage8* mask = nullptr;            // the canvas's 8-bit stencil mask, or null
};

// Paper values of a new layer.
inline constexpr uint32_t kDefaultPaperColour = 0xFFFFFFFAu;
inline constexpr float kDefaultPaperShine = 0.2f;
inline constexpr float kDefaultGrainStrength = 0.5f;
inline constexpr float kDefaultPaperColourValue = 0.0f;
inline constexpr float kDefaultGrainScale = 0.5f;
inline constexpr float kDefaultPaperOpacity = 1.0f;

// Checkerboard behind thumbnails: squares of this many thumbnail pixels.
extern int32_t gThumbnailCheckerSize;

class CLayer : public CLayerBase {
public:
    CLayer();
    ~CLayer() override;

    // 0xff001006 goes to ExchangePaper (value = the CCanvasInfo record; a command applies it, a
    // query fills it); every other message answers 0.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    [[nodiscard]] int32_t ResizeCells(const CellResizeParams* params) override;
    int32_t GetWidth() const override { return cells.rect.right - cells.rect.left; }
    int32_t GetHeight() const override { return cells.rect.bottom - cells.rect.top; }
    gCPoint GetSize() const override { return {GetWidth(), GetHeight()}; }
    [[nodiscard]] int32_t SetSize(int32_t width, int32_t newHeight) override;
    [[nodiscard]] int32_t SetThumbnailSize(int32_t w, int32_t h) override;
    [[nodiscard]] int32_t CopyProperties(const CLayerBase& source) override;
    [[nodiscard]] int32_t Write(gCStream* stream, int32_t unused, gCProgress* progress) override;
    [[nodiscard]] int32_t WriteShort(gCStream* stream) override;
    // A record brings at most one grain image: the first grain chunk is decoded, later ones of the
    // same record are passed over undecoded.
    [[nodiscard]] int32_t Read(gCStream* stream, uint64_t limit, gCProgress* progress) override;
    [[nodiscard]] int32_t ReadChunk(gCStream* stream, uint32_t id, uint64_t* length, gCProgress* progress) override;

    // Paper.
    virtual void SetPaperColour(uint32_t colour);
    virtual uint32_t GetPaperColour() const { return paperColour; }
    virtual void SetPaperShine(float value) { paperShine = value; }
    virtual float GetPaperShine() const { return paperShine; }
    virtual void SetPaperColourValue(float value) { paperColourValue = value; }
    virtual float GetPaperColourValue() const { return paperColourValue; }
    virtual void SetGrainStrength(float value) { grainStrength = value; }
    virtual float GetGrainStrength() const { return grainStrength; }
    virtual void SetGrainScale(float value) { grainScale = value; }
    virtual float GetGrainScale() const { return grainScale; }
    virtual void SetPaperReserved(float value) { paperReserved = value; }
    virtual float GetPaperReserved() const { return paperReserved; }
    virtual void SetPaperInThumbnail(int32_t value) { paperInThumbnail = value; }
    virtual int32_t GetPaperInThumbnail() const { return paperInThumbnail; }
    virtual void SetPaperOpacity(float value);
    virtual float GetPaperOpacity() const { return paperOpacity; }
    virtual gCString GetPaperName() const { return paperName; }
    virtual void SetPaperName(const gCString& value);
    virtual CPaintCellMap* GetCellMap() { return &cells; }
    virtual CPaintCellMap* GetPaintCells() { return &cells; }
    virtual CImage* GetThumbnail() { return &thumbnail; }
    // Takes the image (null allowed); see the ownership note above. The image already held is kept.
    virtual void SetPaperTexture(CImage8* image);
    virtual CImage8* GetPaperTexture() const { return paperTexture; }
    // Adds the square of every present tile to region: 0, or 5 when the region cannot grow (the
    // tiles after the failed one are not added).
    [[nodiscard]] virtual int32_t AddTilesToRegion(CRegion* region);

    // Whole-layer cell operations (CLayerCellOps.cpp).
    [[nodiscard]] virtual int32_t ClearCells();
    [[nodiscard]] virtual int32_t DryAllCells();
    [[nodiscard]] virtual int32_t WetAllCells();
    [[nodiscard]] virtual int32_t ApplyBaseRelief(int32_t baseThickness);
    // A new mask of the painted area's coverage with margin cells around it, or null.
    virtual CImage8* CreateCoverageMask(int32_t margin, gCPoint* origin);
    [[nodiscard]] virtual int32_t CompactCells(int32_t unused0, int32_t unused1);

    // One row of this layer composited into rowBuffer, rowWidth pixels long (defined with the row
    // compositing of the stack). A row that is not as wide as the layer is left alone (6).
    [[nodiscard]] virtual int32_t CompositeRow(int32_t layerIndex, int32_t row, CPixel* rowBuffer, float opacityScale,
                                               int32_t rowWidth);
    // Merges the entries first..last (either order, clamped) of the layer list into this layer, which
    // is a new layer of the canvas size or an entry of the run: 0 (also when there is nothing to
    // merge), 1 when the run's group structure cannot be merged, 6 when its entries are not as wide as
    // this layer, 5 without memory. The entries are unchanged unless it succeeds. The stack's own
    // merges use CLayerMerge's steps directly, to record undo between compositing and committing.
    [[nodiscard]] virtual int32_t MergeLayers(const CLayerList& layers, int32_t first, int32_t last,
                                              gCProgress* progress);

    // Thumbnail (CLayerThumbnail.cpp).
    [[nodiscard]] virtual int32_t UpdateThumbnail(LayerThumbnailUpdate* record, const gCFPoint* size);
    virtual void AddDirtyRect(const gCRect& rect);
    [[nodiscard]] virtual int32_t RefreshThumbnail(const gCFPoint* size);

    // The 40-byte paper record (no chunk header).
    [[nodiscard]] virtual int32_t WritePaperRecord(gCStream* stream, int32_t absoluteStrength);
    [[nodiscard]] virtual int32_t ApplyPaper(const CCanvasInfo& record);
    [[nodiscard]] virtual int32_t RenderThumbnail(const gCRect& pixels, const gCFPoint* size, CImage8* mask,
                                                  CLayer* working);
    [[nodiscard]] virtual int32_t ExchangePaper(CCanvasInfo* record, int32_t apply);

    // The layer transform {angle in turns, scale, offset x, offset y, two flags} applied to the cells:
    // turned and scaled about the canvas centre, then moved by the offset. Each cell takes the cell
    // that maps onto its centre (nearest, no blending); cells mapped off the layer are dropped and
    // cells nothing maps onto become empty. 6 for a scale that is not finite and above 0, 5 when
    // memory runs out (the cells unchanged).
    // The two flags mirror the x and the y axis about the canvas centre before the turn.
    [[nodiscard]] virtual int32_t Transform(const float record[6], int32_t canvasWidth, int32_t canvasHeight);
    // The same with the rows written in bands through runner (CCellTransform); the result is the same.
    [[nodiscard]] int32_t Transform(const float record[6], int32_t canvasWidth, int32_t canvasHeight,
                                    const CCellTransform::BandRunner& runner);
    // The same mapping from one cell map into another (given the size of from, then filled), so that
    // a preview shows exactly what Transform will leave. to may hold an earlier result: it is rewritten
    // in place and ends as a fresh map would. With clip, only the destination cells inside it are
    // written (the rest of to ends empty).
    [[nodiscard]] static int32_t TransformCells(const CPaintCellMap& from, CPaintCellMap* to, const float record[6],
                                                int32_t canvasWidth, int32_t canvasHeight,
                                                const CCellTransform::BandRunner& runner = {},
                                                const gCRect* clip = nullptr);
    // Whether a flag word of a transform record is set, and whether the record changes nothing.
    static bool TransformFlip(const float record[6], int32_t word);
    static bool IsIdentityTransform(const float record[6]);

    // The names the canvas uses for some of the above.
    CPaintCellMap* GetCells() { return &cells; }
    [[nodiscard]] int32_t AddOccupiedTiles(CRegion& region) { return AddTilesToRegion(&region); }
    float GetGrainDepth() const { return GetGrainStrength(); }
    float GetPaperStrength() const { return GetPaperOpacity(); }
    // Also marks the document modified.
    void SetPaperStrength(float value);
    float GetPaperMaterial2() const { return GetPaperColourValue(); }
    void UnionChangedRect(const gCRect& rect) { AddDirtyRect(rect); }

    // Derived paper values, as the renderer, the merge and the cell operations use them.
    // The grain depth as an integer factor on a 0..255 grain value: round(grainStrength x 512).
    int32_t PaperFactor() const;
    // 16.16 step of one cell through the grain: round(65536 / f(grainScale^2)).
    int32_t GrainStep() const;
    // The paper colour with its alpha scaled by paperOpacity.
    uint32_t PaperColourAsDrawn() const;

    gCFPoint SizeAsFloats() const { return {float(GetWidth()), float(GetHeight())}; }

    CPaintCellMap cells;
    uint32_t paperColour = kDefaultPaperColour;
    float paperShine = kDefaultPaperShine;
    float grainStrength = kDefaultGrainStrength;
    float paperColourValue = kDefaultPaperColourValue;
    float grainScale = kDefaultGrainScale;
    float paperReserved = 0.0f;
    CImage8* paperTexture = nullptr;
    float paperOpacity = kDefaultPaperOpacity;
    int32_t paperInThumbnail = 1;
    gCString paperName;
    CImage thumbnail;
    gCRect dirtyRect{};
    // The record last read held a grain picture that did not come in: one other than a PNG, which the
    // program never writes (passed over undecoded), or one that could not be decoded. A painting read
    // takes it as damage.
    bool grainLost = false;

private:
    // Deletes the held grain image unless a pool holds it; the slot becomes null.
    void DropPaperTexture();

    bool grainChunkRead = false; // the record being read has had its grain chunk
};

// Grain magnification for a grain scale setting: f(s^2), 0.5 .. 4.
float gGrainMagnification(float grainScale);
// Replaces the alpha of colour by the top byte of (colour >> 8) x (round(opacity x 255) + 1).
uint32_t gScalePaperAlpha(uint32_t colour, float opacity);
