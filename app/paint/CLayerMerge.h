#pragma once
// CLayerMerge: turns a run of adjacent entries of the layer list (paint layers and group markers)
// into the cells of one paint layer, the target, so that it shows what the run showed: colours
// composited with their blend modes, opacities, papers and groups, material fields (thickness,
// wetness, shine, colour value) combined with each layer's relief combine setting.
//
// The work is split so that a merge either happens whole or not at all: Prepare validates the run
// and acquires every buffer and lock, Run composites every row into a scratch cell map (the entries,
// the target among them, stay untouched), and Commit moves the result into the target and finishes
// it. Between Run and Commit the caller may record the entries for undo as they were;
// CLayer::MergeLayers is the three in one call. Uses the process-wide blend globals: UI thread only.
#include <cstdint>

#include "app/paint/CLayerBase.h"
#include "app/paint/CPaintCell.h"
#include "app/paint/CPaintCellMap.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCBaseObject.h"
#include "framework/imaging/CPixel.h"

class CImage8;
class CLayer;
class gCProgress;

class CLayerMerge : public gCBaseObject {
public:
    CLayerMerge() = default;
    virtual ~CLayerMerge();
    CLayerMerge(const CLayerMerge&) = delete;
    CLayerMerge& operator=(const CLayerMerge&) = delete;

    // The run is first..last in either order (clamped); target is a new layer of the canvas size or
    // an entry of the run. Sends kMsgCommitStencilWork through the target once the run is more than
    // one entry. 0 (IsReady() tells whether there is anything to do), 1 for a run whose group
    // structure cannot be merged, 6 when its entries are not all as wide as the target, 5 without
    // memory or when a paper texture cannot be read.
    [[nodiscard]] int32_t Prepare(CLayer* target, const CLayerList& layers, int32_t first, int32_t last);
    bool IsReady() const { return ready; }
    // Composites every target row into the scratch map, advancing the progress by 1 per row. 0, or 5
    // when a tile cannot be made (the entries are unchanged either way).
    [[nodiscard]] int32_t Run(gCProgress* progress);
    // Moves the merged cells into the target and gives it the run's paper, name and mode, full
    // opacity and visibility, and a new thumbnail. Only after a successful Run.
    void Commit();

    int32_t GetResultMode() const { return resultMode; }
    int32_t GetOpaqueBottom() const { return opaqueBottom; }
    int32_t GetScopeStart() const { return scopeStart; }

private:
    // A tile of the result for Run to fill from row firstRow of the tile on; cleared only where Run
    // will not write. Null or without pixels when memory runs out.
    CPaintCellMap::CPaintCellTile* MakeTile(int32_t index, int32_t firstRow);
    // Makes the result's tiles that row y will need.
    void MakeRowTiles(int32_t y);
    void CompositeRowOf(int32_t y);
    void ColourStep(CLayer* layer, int32_t index, int32_t y, int32_t op, bool includePaper, uint32_t seedBase);
    void MaterialStep(CLayer* layer, int32_t index, int32_t y, int32_t op, bool includePaper);

    CLayer* target = nullptr;
    const CLayerList* list = nullptr;
    int32_t first = 0;
    int32_t last = 0;
    int32_t scopeStart = 0;
    int32_t opaqueBottom = 0;
    int32_t resultMode = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool ready = false;
    bool merged = false;

    CMemBlockT<uint8_t> paperMin;   // per entry of the run
    CMemBlockT<CPixel> background;  // composite of the scope below the run
    CMemBlockT<CPixel> runRow;      // composite of the run
    CMemBlockT<CPaintCell> material;
    CPixel* backgroundPtr = nullptr; // may be redirected into a group row by markers below the run
    CPixel* runPtr = nullptr;        // may be redirected into a group row by markers of the run
    float runningOpacity = 1.0f;
    CPaintCellMap result; // the merged cells until Commit
    // The target's copy of a grain that the bottom layer owns alone (no pool holds it): sharing that
    // image would give it two owners. Made by Prepare, handed to the target by Commit.
    CImage8* grainCopy = nullptr;
};
