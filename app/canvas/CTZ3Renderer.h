#pragma once
// CTZ3Renderer: turns a canvas's layer stack into pixels. RenderCanvas composites, row by row, the
// paint layers with their paper, the groups and the stencil working layer into a 32-bit image,
// optionally over the transparency checkerboard, and lights the result as a relief whose heights come
// from the paint thickness and the paper grain. It also keeps the layer-transform record that the
// canvas's transform drags and the transform panel write.
//   CTZ3Renderer.cpp        construction, transform record, RenderCanvas, Sample
//   CTZ3RendererTransform.cpp  the layer transform's preview
//   CTZ3RendererWalk.cpp    the row walk of RenderCanvas (CRenderWalk)
//   CTZ3RendererLights.cpp  the lights, the texture slot and ShadePixel
#include <cstdint>
#include <memory>
#include <vector>

#include "app/canvas/CRenderLight.h"
#include "app/canvas/TransformState.h"
#include "app/paint/CPaintCell.h"
#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellTilePool.h"
#include "app/tools/cursor/CToolOutline.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/imaging/CImage.h"

class CCanvas;
class CImage8;
class CLayer;
struct CRenderBandRows;
struct ShadeSums;

// The layer index of RenderCanvas: all layers over the checkerboard, or all layers without it.
constexpr int32_t kRenderAllChecker = -1;
constexpr int32_t kRenderAllPlain = -2;
// The transform target that means the view.
constexpr int32_t kTransformTargetView = -2;

class CTZ3Renderer : public gCCmdTarget, public COutlineShader {
public:
    CTZ3Renderer();
    ~CTZ3Renderer() override;
    CTZ3Renderer(const CTZ3Renderer&) = delete;
    CTZ3Renderer& operator=(const CTZ3Renderer&) = delete;

    // Renders into output (the canvas's size): full, or the canvas's dirty rows; layerIndex -1 all
    // over the checkerboard, a valid index that layer alone (from 0 up to it with upTo), else all
    // without the checkerboard. sample, when given and relief is off, receives the first pixel of each
    // rendered row. 0 or a result code.
    [[nodiscard]] int32_t RenderCanvas(CImage* output, CCanvas* canvas, int32_t full, int32_t layerIndex,
                                       CPaintCell* sample, int32_t upTo);
    // Renders the rectangle area of the canvas (right and bottom exclusive, clipped to the canvas) of
    // every layer over the checkerboard into output, byte for byte as a whole render leaves it there,
    // without reading or changing the canvas's dirty rows. 0 or a result code.
    [[nodiscard]] int32_t RenderArea(CImage* output, CCanvas* canvas, const gCRect& area);
    // The paint cell or rendered colour under a canvas point.
    CPaintCell Sample(CImage* image, CCanvas* canvas, float x, float y, int32_t currentLayerOnly,
                      int32_t withRelief);

    void SetTransform(const TransformState& record) { transform.Assign(record); }
    void GetTransform(TransformState* out) const { out->Assign(transform); }
    void ResetTransform();
    gCFPoint* GetViewPoint(gCFPoint* out) const { return transform.GetViewPoint(out); }
    // Called after each change of the transform record: the target (a paint layer index, a group
    // start marker or -1 for every layer) is shown through the record from now on, its paint layers'
    // cells transformed exactly as CLayer::Transform will leave them, and image is rendered again.
    // An identity record or the view's target shows the layers as they are. While the canvas is in a
    // navigation drag, only the part of the canvas its view shows is transformed and rendered (a
    // rough preview, exact there); SettleTransformPreview makes it whole. 0 or a result code.
    [[nodiscard]] int32_t OnTransformChanged(CImage* image, CCanvas* canvas, const gCRect& rect, int32_t target,
                                             int32_t flag);
    // The preview of the transform target through the record: the layers' cells transformed and
    // image rendered over visible (canvas cells), or over the whole canvas without it.
    // With coarse 2 or more (a view that shows the canvas reduced), visible is rendered into a picture
    // of the whole stack at 1/coarse of the canvas's size, each of its pixels a coarse x coarse block,
    // which the view draws in place of image at its own scale (CoarsePicture): a rough preview for a
    // drag step. image itself is left as it was until a preview that is not coarse renders it.
    [[nodiscard]] int32_t PreviewTransform(CImage* image, CCanvas* canvas, int32_t target, const gCRect* visible,
                                           int32_t coarse = 1);
    // The coarse factor for a drag step in a view of this zoom: a coarse pixel no larger than a pixel
    // of the view (1 at a zoom above 1/2), at most kMaxCoarse.
    static int32_t CoarseFactor(float zoom);
    static constexpr int32_t kMaxCoarse = 32;
    // Whether the preview shown covers only part of the canvas (a drag step's).
    bool IsTransformPreviewRough() const { return transformRough != 0; }
    // One step of making a rough preview whole and exact (what applying the record will leave), the
    // part in view first whenever the view shows less than the whole canvas, as a layer change shows
    // it: a step that leaves the preview rough has made what the view shows exact, and the next step
    // does the rest. Once it is no longer rough every
    // moved cell is transformed, and the canvas pixels outside the part in view may still be pending
    // in the canvas (drawn a piece a tick, at once where the view needs them). viewChanged, when given,
    // tells whether the step changed what the view shows. 0 or a result code.
    [[nodiscard]] int32_t SettleTransformPreview(CImage* image, CCanvas* canvas, bool* viewChanged = nullptr);
    // The canvas cells the canvas's view shows, or the whole canvas without a view.
    static gCRect VisibleCanvasArea(const CCanvas& canvas);
    // A coarse drag step: every paint layer sampled at 1/k (the target's transformed), rendered at that
    // size over shown into coarseImage, which is then the picture the view shows.
    [[nodiscard]] int32_t CoarsePreview(CImage* image, CCanvas* canvas, int32_t first, int32_t last,
                                        const float record[6], const gCRect& shown, int32_t k);
    // The record CLayer::Transform takes for the transform shown. The rotate drag keeps the angle
    // the way round the view's rotation is kept, against the turn of the cells: the record turns by
    // its negation, so that the layer turns the way the pointer went.
    void GetLayerRecord(float out[6]) const;
    // The cells a render shows for a paint layer: its transformed preview while one is shown, else
    // its own.
    CPaintCellMap* CellsToRender(CLayer* layer) const;
    // The coarse picture a drag step left for the view to draw in place of the canvas image, and its
    // factor (each of its pixels stands for factor x factor canvas cells); null while the canvas image
    // is the picture.
    CImage* CoarsePicture(int32_t* factor)
    {
        *factor = coarseShown;
        return coarseShown > 1 ? &coarseImage : nullptr;
    }
    // Drops the transformed previews (the layers show as they are).
    void ClearTransformPreview()
    {
        transformPreview.clear();
        coarseCells.clear();
        previewTiles.Clear();
        transformRough = 0;
        transformExactShown = {};
        coarseShown = 0;
    }

    // Lights (CTZ3RendererLights.cpp).
    [[nodiscard]] int32_t SetupLights();
    [[nodiscard]] int32_t SetTexture(CImage8* image, int32_t owned);
    // The lit pixel; only normal, pixel and shine matter.
    uint32_t ShadePixel(const float normal[3], const uint32_t* pixel, const void* aux, int32_t shine,
                        int32_t material2PlusOne, const uint32_t* halfPixel) const;
    // COutlineShader: the tool outline's pixels lit with shine 255.
    void ShadePixel(const float normal[3], CPixel* colour, int32_t specularLevel) override;
    // The summed weights of every light for a normal and a shine (CTZ3RendererShade.h).
    ShadeSums LightSums(const float normal[3], int32_t shine) const;
    // The span form of ShadePixel: n pixels lit in place from their height gradients (the normal as
    // MakeReliefNormal makes it) and shines, bit for bit as the per-pixel form.
    void ShadeSpan(uint32_t* pixels, const int32_t* gx, const int32_t* gy, const int32_t* shine, int32_t n) const;

    int32_t reliefOn = 1;
    gCArray<CRenderLight> lights;
    int32_t textureOwned = 1;
    uint32_t textureColour = 0;
    CImage8* texture = nullptr;
    CImage ReliefHeights;
    CImage PaperHeights;
    CImage ShineRow;
    TransformState transform;
    int32_t transformTarget = kTransformTargetView;
    int32_t transformHookArg = 0;
    // The transformed cells of each paint layer of the transform target while a transform is shown.
    // The layer is only compared, never followed.
    struct TransformPreview {
        const CLayer* layer = nullptr;
        std::unique_ptr<CPaintCellMap> cells;
    };
    std::vector<TransformPreview> transformPreview;
    // Set while the previews hold only the cells a drag step needed.
    int32_t transformRough = 0;
    // The canvas part a rough preview has rendered into the canvas image exactly (empty when a coarse
    // picture is shown, or the preview is whole).
    gCRect transformExactShown{};
    // Counts the previews made, so that a watcher sees when the pointer has rested.
    uint32_t transformPreviewSteps = 0;
    // A coarse drag step's cells of every paint layer (the moved ones transformed) and its picture.
    struct CoarseCells {
        const CLayer* layer = nullptr;
        int32_t factor = 0;
        bool moved = false;
        std::unique_ptr<CPaintCellMap> cells;
    };
    std::vector<CoarseCells> coarseCells;
    bool coarseRendering = false; // CellsToRender hands out coarseCells
    // Tiles the previews let go of in one step, kept for the next until the transform ends.
    CPaintCellTilePool previewTiles;
    CImage coarseImage;
    int32_t coarseShown = 0; // the factor of coarseImage while the view shows it, else 0
    // Scratch rows per thread of a render split into bands (CTZ3RendererWalk.cpp); they only grow.
    std::vector<CRenderBandRows> bandRows;

private:
    // The exact preview of the target's paint layers (entries first down to last) through record: the
    // cells transformed and image rendered inside part (a rough preview, exact there; the view's part
    // of the canvas), or over the whole canvas without it. 0 or a result code.
    [[nodiscard]] int32_t ExactPreview(CImage* image, CCanvas* canvas, int32_t first, int32_t last,
                                       const float record[6], const gCRect* part);
    // The cells of the target's paint layers (entries first down to last; none when first is -1)
    // transformed through record into their previews, inside clip or wholly without it; no previews for
    // an identity record. 0 or a result code (the previews dropped).
    [[nodiscard]] int32_t TransformTargetCells(CCanvas* canvas, int32_t first, int32_t last, const float record[6],
                                               const gCRect* clip);
    // Grows the scratch rows to the canvas width w: 0 or a result code.
    [[nodiscard]] int32_t GrowScratch(int32_t w);
};
