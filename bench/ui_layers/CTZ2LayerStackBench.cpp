// A full rebuild of the layer panel's entries for a painting of 50 layers, as every structural change
// of the layer list brings it: the entry widgets loaded from the program's resources, their buttons
// attached and every layer asked for its state, visibility, blend mode and name. Once with a stub layer
// list whose thumbnails cost nothing, so the panel's own work is what is measured, and once with the
// real document controller and a painted 3000 x 2000 painting, whose layers draw their thumbnails.
#include <random>

#include <benchmark/benchmark.h>

#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerManager.h"
#include "app/canvas/CCanvas.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "bench/ui_panes/ShippedResourceStage.h"
#include "framework/core/gMessages.h"
#include "tests/support/DocumentController.h"
#include "tests/support/PaintCells.h"

namespace {

constexpr int32_t kLayers = 50;

class StubList : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        switch (message) {
        case kMsgGetLayerCount: *gMessagePointer<int32_t>(value) = kLayers; return 0;
        case kMsgCurrentLayer:
            if (!isCommand) *gMessagePointer<int32_t>(value) = 3;
            return 0;
        case kMsgGetLayerGroupState: gMessagePointer<LayerGroupStateQuery>(value)->state.kind = kLayerKindPaint; return 0;
        case kMsgLayerVisibility: gMessagePointer<LayerValueRecord>(value)->floatValue = 1.0f; return 0;
        case kMsgLayerBlendMode: gMessagePointer<LayerValueRecord>(value)->intValue = 3000000217; return 0;
        case kMsgLayerName: {
            auto* r = gMessagePointer<LayerNameRecord>(value);
            if (r->name && r->index % 2) *r->name = gCString(u"Layer");
            return 0;
        }
        default: return 0;
        }
    }
};

void BM_LayerStackRebuild(benchmark::State& state)
{
    benchstage::ShippedResourceStage stage(1600, 1000);
    if (!stage.ready) {
        state.SkipWithError("the built resources are missing");
        return;
    }
    StubList list;
    gSetBackboneTarget(&list);
    auto* pane = new CTZ2LayerStack();
    if (pane->Create(nullptr, nullptr) != 0) {
        state.SkipWithError("the panel could not be made");
        gSetBackboneTarget(nullptr);
        return;
    }
    CProjectInfo info(3000, 2000, gCString(), gCString(), nullptr);
    (void)pane->OnMessage(kMsgNewPainting, nullptr, gMessageValue(&info), 1);
    pane->root->SetShown(1, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pane->Rebuild(0));
        stage.backdrop->dirtyRegion.Empty();
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
    gSetBackboneTarget(nullptr);
    (void)stage.backdrop->DeleteChild(pane->root, 0);
    delete pane;
}
BENCHMARK(BM_LayerStackRebuild)->Unit(benchmark::kMillisecond);

void BM_LayerStackRebuildRealThumbnails(benchmark::State& state)
{
    benchstage::ShippedResourceStage stage(1600, 1000);
    if (!stage.ready) {
        state.SkipWithError("the built resources are missing");
        return;
    }
    testsupport::StandaloneController controller;
    CProjectInfo info(3000, 2000, gCString(u"bench"), gCString(), nullptr);
    CCanvas* canvas = controller.backbone.GetCanvas();
    if (controller.initialised != 0 || !canvas ||
        controller.backbone.OnMessage(kMsgNewPainting, nullptr, gMessageValue(&info), kMessageCommand) != 0) {
        state.SkipWithError("the painting could not be made");
        return;
    }
    // Every layer carries paint, in short runs, so each thumbnail has cells to draw.
    std::mt19937 rng(7);
    for (int32_t i = 1; i < kLayers; ++i)
        if (canvas->GetLayers().InsertLayer(i, kLayerKindPaint) != 0) {
            state.SkipWithError("a layer could not be added");
            return;
        }
    for (int32_t i = 0; i < kLayers; ++i)
        if (CLayer* layer = CLayerManager::AsPaintLayer(canvas->GetLayers().GetLayer(i)))
            testsupport::PaintRandom(layer->cells, rng, false);
    auto* pane = new CTZ2LayerStack();
    if (pane->Create(nullptr, nullptr) != 0) {
        state.SkipWithError("the panel could not be made");
        return;
    }
    (void)pane->OnMessage(kMsgNewPainting, nullptr, gMessageValue(&info), 1);
    pane->root->SetShown(1, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pane->Rebuild(0));
        stage.backdrop->dirtyRegion.Empty();
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
    (void)stage.backdrop->DeleteChild(pane->root, 0);
    delete pane;
}
BENCHMARK(BM_LayerStackRebuildRealThumbnails)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
