#pragma once
// CRenderWalk: the state of one CTZ3Renderer::RenderCanvas call: the row range and spans, the ring of
// relief rows, the composite target and the pass-through factor of the layer walk. Lives on the stack
// of RenderCanvas; the images it navigates stay locked for its lifetime.
#include <cstdint>
#include <vector>

#include "app/canvas/CTZ3RendererShade.h"
#include "app/paint/CPaintCell.h"
#include "framework/imaging/CImNav.h"

class CCanvas;
class CImage;
class CImage8;
class CLayer;
class CLayerBase;
class CPaintCellMap;
class CTZ3Renderer;

class CRenderWalk {
public:
    CRenderWalk(CTZ3Renderer& renderer, CCanvas& canvas, CImage* output);
    CRenderWalk(const CRenderWalk&) = delete;
    CRenderWalk& operator=(const CRenderWalk&) = delete;

    // The whole render after the scratch images have their size: 0 or a result code.
    [[nodiscard]] int32_t Run(int32_t full, int32_t layerIndex, CPaintCell* sample, int32_t upTo);

private:
    // One row's walk of the layers first..last; 0 or a result code.
    [[nodiscard]] int32_t WalkLayers(int32_t y);
    void FooterStep(CLayerBase* footer);
    void HeaderStep(CLayerBase* header, int32_t index, int32_t y);
    [[nodiscard]] int32_t PaintLayerStep(CLayer* layer, int32_t index, int32_t y);
    [[nodiscard]] int32_t ReliefStep(CLayer* layer, int32_t y, int32_t k, int32_t ko, int32_t o, bool mix);
    void ColourStep(CLayer* layer, int32_t index, int32_t y, int32_t k, int32_t o, bool mix);
    // Closes the groups around the single rendered layer.
    void CloseGroups(CLayerBase* layer, int32_t y);
    // Lays a header's group row onto dst over the span: blended with the selected blend function, or
    // copied (single mode) where the scaled alpha is not 0.
    void CompositeGroupRow(CLayerBase* header, int32_t index, int32_t y, uint32_t* dst, bool copy);
    void Checkerboard(uint32_t* row, int32_t y) const;
    void Light(uint32_t* row);
    // The header at index whose saved target or pass factor this row's walk has set, or null.
    CLayerBase* HeaderSetInWalk(int32_t index) const;

    CTZ3Renderer& renderer;
    CCanvas& canvas;
    CImNav out;
    CImNav reliefNav;
    CImNav paperNav;
    CImNav shineNav;
    CImNav halfNav;
    CImNav8* mask = nullptr;
    CPaintCellMap* workingCells = nullptr;

    int32_t width = 0;       // columns rendered: the canvas width within the output
    int32_t height = 0;      // rows rendered: the canvas height within the output
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    int32_t first = 0;
    int32_t last = -1;
    bool single = false;
    bool relief = true;
    int32_t reliefLeft = 0;  // relief columns
    int32_t reliefRight = -1;
    int32_t x0 = 0;          // the span of the current row
    int32_t x1 = -1;
    bool outputRow = false;  // the current row is rendered (y >= first row)
    uint32_t* target = nullptr;
    float passFactor = 1.0f;
    const uint8_t* maskRow = nullptr;     // workMask row y
    const uint8_t* maskNextRow = nullptr; // workMask row y + 1
    // The ring: rows y - 1, y, y + 1 of the paint and paper heights.
    int32_t* reliefRows[3] = {nullptr, nullptr, nullptr};
    int32_t* paperRows[3] = {nullptr, nullptr, nullptr};
    int32_t ringNext = 0;
    uint32_t* shine = nullptr;
    // Headers whose saved target or pass factor was set by a footer in this row's walk.
    std::vector<uint8_t> setInWalk;
};
