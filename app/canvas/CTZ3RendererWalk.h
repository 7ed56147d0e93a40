#pragma once
// CRenderWalk: one CTZ3Renderer::RenderCanvas call. The plan (layer range, rows, the layers' paper
// values, the tiles of every cell map, the grain images) is made once on the calling thread; the rows
// are then walked either there or, for large renders, in bands on the render pool, each band with
// scratch rows of its own. A band starts two rows above its first row for the relief, exactly as a
// render of only those rows does, so the result does not depend on how the rows were split. Lives on
// the stack of RenderCanvas; the images it navigates stay locked for its lifetime.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/canvas/CTZ3RendererShade.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CPaintCell.h"
#include "framework/core/gCRect.h"
#include "framework/imaging/CImNav.h"

class CCanvas;
class CImage;
class CImage8;
class CLayer;
class CLayerBase;
class CPaintCellMap;
class CTZ3Renderer;

// Scratch rows of one thread of a render (the caller's come partly from the renderer's images).
struct CRenderBandRows {
    std::vector<int32_t> relief; // three rows of paint heights
    std::vector<int32_t> paper;  // three rows of paper heights
    std::vector<uint32_t> shine; // one row of packed shine pairs
    std::vector<uint32_t> groups; // one row per group header of the stack
};

// The tiles of one cell map as plain pointers, looked up without touching the map (so that bands on
// several threads can read the same map): null where a tile is absent or outside the rows planned.
struct CRenderCellTiles {
    std::vector<const CPaintCell*> tiles;
    int32_t columns = 0;   // tiles per row of the grid
    int32_t firstRow = 0;  // first tile row held
    int32_t rows = 0;      // tile rows held
    int32_t width = 0;     // the map's size in cells
    int32_t height = 0;

    // The row of tiles holding cell row y, or null when the map has no cells there.
    const CPaintCell* const* TileRow(int32_t y) const;
};

class CRenderWalk {
public:
    CRenderWalk(CTZ3Renderer& renderer, CCanvas& canvas, CImage* output);
    ~CRenderWalk();
    CRenderWalk(const CRenderWalk&) = delete;
    CRenderWalk& operator=(const CRenderWalk&) = delete;

    // The whole render after the scratch images have their size: 0 or a result code.
    [[nodiscard]] int32_t Run(int32_t full, int32_t layerIndex, CPaintCell* sample, int32_t upTo);
    // Makes the next Run (not full) render this rectangle of the canvas (right and bottom exclusive)
    // instead of the canvas's dirty rows, which it leaves alone.
    void SetArea(const gCRect& rect)
    {
        area = rect;
        hasArea = true;
    }

    // Renders that cover fewer pixels than this stay on the calling thread.
    static constexpr int64_t kBandMinPixels = 256 * 1024;
    static constexpr int32_t kBandMinRows = 32;

private:
    // What the walk knows of one entry of the layer list for the whole render.
    struct LayerPlan {
        CLayerBase* layer = nullptr;
        int32_t kind = -1;
        bool shown = false;                      // visible with an opacity (outside single mode)
        BlendSpanFunction blend = nullptr;       // the layer's blend mode over a transparent destination
        int32_t groupRow = -1;                   // headers: the index of the group row in a band's scratch
        // Paint layers.
        CLayer* paint = nullptr;
        const CRenderCellTiles* cells = nullptr;
        bool sameGridAsWorking = false;
        std::unique_ptr<CImNav8> grain;          // opened when the paper shows (strength above 0)
        bool grainMissing = false;
        int64_t grainStep = 0;
        int64_t grainDepth = 0;
        int32_t reliefMode = 0;
        uint32_t paperPixel = 0;
        float opacity = 0.0f;
        float strength = 0.0f;
        float paperShine = 0.0f;
        float paperMaterial = 0.0f;
    };

    class Band;

    [[nodiscard]] int32_t Plan(int32_t layerIndex, int32_t upTo);
    void PlanCells(const CRenderCellTiles& tiles, CPaintCellMap* map, int32_t firstCellRow, int32_t lastCellRow);

    CTZ3Renderer& renderer;
    CCanvas& canvas;
    CImNav out;
    CImNav reliefNav;
    CImNav paperNav;
    CImNav shineNav;
    CImNav halfNav;
    CImNav8* mask = nullptr;
    std::unique_ptr<CImNav8> maskNav;

    int32_t width = 0;       // columns rendered: the canvas width within the output
    int32_t height = 0;      // rows rendered: the canvas height within the output
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    int32_t first = 0;
    int32_t last = -1;
    bool single = false;
    bool full = false;
    bool relief = true;
    bool checker = false;
    int32_t firstRow = 0;
    int32_t lastRow = -1;
    bool hasArea = false;
    gCRect area{};           // with hasArea: the rectangle rendered
    int32_t reliefLeft = 0;  // relief columns
    int32_t reliefRight = -1;
    int32_t currentLayer = -1;
    int32_t groupCount = 0;
    std::vector<LayerPlan> plans;
    std::vector<std::unique_ptr<CRenderCellTiles>> cellTiles;
    CRenderCellTiles workingTiles;
    std::vector<CImageBase*> lockedTiles;
};
