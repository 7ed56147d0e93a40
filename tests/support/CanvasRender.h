#pragma once
// A canvas ready for the renderer without the canvas model: size, row blocks, the half-resolution
// image, the working layer, a blank grain and a layer list built entry by entry. The images are the
// fixture's own and are taken off the canvas again before it is destroyed.
#include <cstdint>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/imaging/CImNav.h"
#include "tests/support/PaintCells.h"

namespace testsupport {

struct RenderCanvas {
    RenderCanvas(int32_t w, int32_t h) : output(w, h), half(w / 2 + 2, h / 2 + 2), mask(w, h)
    {
        canvas.width = w;
        canvas.height = h;
        canvas.halfImage = &half;
        canvas.layers.SetOwner(&canvas);
        (void)canvas.rowMinX.SetSize(h, false);
        (void)canvas.rowMaxX.SetSize(h, false);
        ClearDirty();
        (void)canvas.layers.SetWorkingLayerSize(w, h);
        (void)canvas.blankGrain.SetSize(4, 4);
        (void)renderer.SetupLights();
    }
    ~RenderCanvas()
    {
        canvas.halfImage = nullptr;
        canvas.workMask = nullptr;
    }

    // Appends an entry of that kind on top; paint layers get a transparent paper.
    CLayerBase* Add(int32_t kind)
    {
        (void)canvas.layers.InsertLayer(canvas.layers.GetCount(), kind);
        CLayerBase* entry = canvas.layers.GetLayer(canvas.layers.GetCount() - 1);
        if (CLayer* layer = CLayerManager::AsPaintLayer(entry)) layer->SetPaperOpacity(0.0f);
        return entry;
    }
    CLayer* Paint(int32_t index) { return CLayerManager::AsPaintLayer(canvas.layers.GetLayer(index)); }

    static void Fill(CLayer* layer, const gCRect& rect, uint32_t colour, uint16_t thickness = 0, uint8_t shine = 0,
                     uint8_t material = 0)
    {
        const CPaintCell cell = MakeCell(colour, thickness, 0, shine, material);
        CPaintCellNav nav(layer->GetCells(), &rect);
        nav.Fill(&cell);
    }

    void ClearDirty()
    {
        for (int32_t y = 0; y < canvas.height; ++y) {
            canvas.rowMinX.data[y] = 0x7FFFFFFF;
            canvas.rowMaxX.data[y] = -1;
        }
        canvas.dirtyTop = 0x7FFFFFFF;
        canvas.dirtyBottom = -1;
        canvas.dirtyLeft = 0x7FFFFFFF;
        canvas.dirtyRight = -1;
    }
    // Marks the inclusive rectangle dirty (the spans of a stroke slice).
    void MarkDirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        for (int32_t y = y0; y <= y1; ++y) {
            canvas.rowMinX.data[y] = std::min(canvas.rowMinX.data[y], x0);
            canvas.rowMaxX.data[y] = std::max(canvas.rowMaxX.data[y], x1);
        }
        canvas.dirtyTop = std::min(canvas.dirtyTop, y0);
        canvas.dirtyBottom = std::max(canvas.dirtyBottom, y1);
        canvas.dirtyLeft = std::min(canvas.dirtyLeft, x0);
        canvas.dirtyRight = std::max(canvas.dirtyRight, x1);
    }

    void UseMask() { canvas.workMask = &mask, canvas.workingLayerActive = 1; }

    int32_t Render(int32_t layerIndex = kRenderAllPlain, int32_t upTo = 0, CImage* into = nullptr)
    {
        return renderer.RenderCanvas(into ? into : &output, &canvas, 1, layerIndex, nullptr, upTo);
    }
    uint32_t Pixel(int32_t x, int32_t y, CImage* from = nullptr)
    {
        CImNav nav(from ? from : &output, nullptr);
        return nav.Row(y)[x];
    }
    std::vector<uint32_t> Pixels(CImage* from = nullptr)
    {
        CImNav nav(from ? from : &output, nullptr);
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < nav.height; ++y) all.insert(all.end(), nav.Row(y), nav.Row(y) + nav.width);
        return all;
    }

    CCanvas canvas;
    CTZ3Renderer renderer;
    CImage output;
    CImage half;
    CImage8 mask;
};

} // namespace testsupport
