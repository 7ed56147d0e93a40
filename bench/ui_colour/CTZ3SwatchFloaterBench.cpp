// The swatch floater on the program's own resources: building the widgets of 200 swatches from none
// (a view change or a shrink of the list), in the grid and in the list.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/document/CSwatchInfo.h"
#include "app/ui/colour/CTZ3SwatchFloater.h"
#include "bench/ui_panes/ShippedResourceStage.h"
#include "framework/core/gMessages.h"

namespace {

constexpr int32_t kSwatches = 200;

// Answers the floater's swatch queries for a list of named and unnamed colours.
class SwatchDocument : public gCCmdTarget {
public:
    // Answers the count query with 200 and fills one swatch per non-command query; every other
    // message gets 0.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgSwatchCount) {
            *gMessagePointer<int32_t>(value) = kSwatches;
            return 0;
        }
        if (message == kMsgSwatch && !isCommand) {
            auto* info = gMessagePointer<CSwatchInfo>(value);
            // An index outside 0 to 199 is answered with 1, and the record is left as it was.
            if (info->index < 0 || info->index >= kSwatches) return 1;
            // Index 2, for example, gives 2 * 0x010203 = 0x020406, so the colour is 0xFF020406.
            info->colour = 0xFF000000u | uint32_t(info->index) * 0x010203u;
            // Indexes 0, 3, 6 and so on up to 198 get a name, which makes 67 named swatches; the
            // rest keep whatever name the record held.
            if (info->index % 3 == 0) info->name = u"Warm ochre";
            return 0;
        }
        return 0;
    }
};

struct FloaterScene : benchstage::ShippedResourceStage {
    SwatchDocument document;
    std::unique_ptr<CTZ3SwatchFloater> floater = std::make_unique<CTZ3SwatchFloater>();

    FloaterScene() : ShippedResourceStage(1024, 768)
    {
        if (!ready) return;
        // The document must be the backbone target before Create, so that the floater's queries
        // reach it.
        gSetBackboneTarget(&document);
        ready = floater->Create(nullptr, backdrop) == 0 && floater->Show(0, 0, 1, nullptr) == 0;
    }
    ~FloaterScene()
    {
        // The floater's root is taken off its parent before the floater is destroyed; the backbone
        // target is cleared last.
        if (floater->root && floater->root->parent) (void)floater->root->parent->DeleteChild(floater->root, 0);
        floater.reset();
        gSetBackboneTarget(nullptr);
    }
};

void RebuildFromNothing(benchmark::State& state, int32_t view)
{
    FloaterScene scene;
    // The view mode is set once, outside timing, for every iteration.
    if (!scene.ready || scene.floater->SetViewMode(view, 0) != 0) {
        state.SkipWithError("the floater could not be made from the built resources");
        return;
    }
    for (auto _ : state) {
        // Clearing runs untimed, so each timed RebuildSwatches call starts with no swatch widgets.
        state.PauseTiming();
        (void)scene.floater->ClearSwatchWidgets(0);
        state.ResumeTiming();
        if (scene.floater->RebuildSwatches(0) != 0) state.SkipWithError("rebuild failed");
        benchmark::DoNotOptimize(scene.floater->swatchControls.Count());
    }
    state.SetItemsProcessed(state.iterations() * kSwatches);
}

void BM_SwatchFloaterRebuildGrid(benchmark::State& state) { RebuildFromNothing(state, kSwatchGrid); }
void BM_SwatchFloaterRebuildList(benchmark::State& state) { RebuildFromNothing(state, kSwatchList); }

BENCHMARK(BM_SwatchFloaterRebuildGrid)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SwatchFloaterRebuildList)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
