// The painting file: saving and opening a 4000 x 3000 painting of two dense paint layers, beside
// encoding and decoding its composite PNG alone (which the file holds as well).
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/document/CEKXBackbone.h"
#include "app/document/gPaintingFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/gImageFile.h"
#include "tests/support/DocumentController.h"
#include "tests/support/PaintCells.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// Dense paint: every cell holds a value, in short runs.
void PaintDense(CLayer* layer, uint32_t seed)
{
    std::mt19937 rng(seed);
    testsupport::PaintRandom(layer->cells, rng, true);
}

// The painting every benchmark works on, made once: two dense layers, the composite rendered, saved
// once to the file that the open benchmark reads.
struct Painting {
    Painting()
    {
        const auto step = [this](const char* what, int32_t rc) {
            if (rc != 0) failure = std::string(what) + " failed with " + std::to_string(rc);
            return rc == 0;
        };
        CEKXBackbone& backbone = controller.backbone;
        if (!step("initialising", controller.initialised)) return;
        CProjectInfo record(kWidth, kHeight, gCString(u"bench"), gCString(), nullptr);
        if (!step("the new painting", backbone.OnMessage(kMsgNewPainting, nullptr, gMessageValue(&record), kMessageCommand)))
            return;
        CCanvas* canvas = backbone.GetCanvas();
        if (!canvas || !step("adding a layer", canvas->GetLayers().InsertLayer(1, kLayerKindPaint))) return;
        PaintDense(CLayerManager::AsPaintLayer(canvas->GetLayers().GetLayer(0)), 1);
        PaintDense(CLayerManager::AsPaintLayer(canvas->GetLayers().GetLayer(1)), 2);
        if (!step("rendering", backbone.GetRenderer()->RenderCanvas(canvas->image, canvas, 1, kRenderAllChecker, nullptr, 0)))
            return;
        ok = step("saving", SavePaintingFile(&backbone, &controller.request));
    }

    testsupport::StandaloneController controller;
    CEKXBackbone& backbone = controller.backbone;
    CProjectInfo& request = controller.request;
    std::filesystem::path& path = controller.path;
    bool ok = false;
    std::string failure;
};

Painting& ThePainting()
{
    static Painting painting;
    return painting;
}

void BM_SavePaintingFile(benchmark::State& state)
{
    Painting& p = ThePainting();
    if (!p.ok) return state.SkipWithError(p.failure.c_str());
    for (auto _ : state) {
        if (SavePaintingFile(&p.backbone, &p.request) != 0) return state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * std::filesystem::file_size(p.path));
}

void BM_OpenPaintingFile(benchmark::State& state)
{
    Painting& p = ThePainting();
    if (!p.ok) return state.SkipWithError(p.failure.c_str());
    for (auto _ : state) {
        if (OpenPaintingFile(&p.backbone, &p.request) != 0) return state.SkipWithError("open failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * std::filesystem::file_size(p.path));
}

// The whole-canvas render an opened painting gets, alone: the part of an open that is the renderer's
// (the rest is reading the planes and building the layers).
void BM_RenderOpenedPainting(benchmark::State& state)
{
    Painting& p = ThePainting();
    if (!p.ok) return state.SkipWithError(p.failure.c_str());
    if (OpenPaintingFile(&p.backbone, &p.request) != 0) return state.SkipWithError("open failed");
    CCanvas* canvas = p.backbone.GetCanvas();
    for (auto _ : state) {
        if (p.backbone.GetRenderer()->RenderCanvas(canvas->image, canvas, 1, kRenderAllChecker, nullptr, 0) != 0)
            return state.SkipWithError("render failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_EncodeCompositePng(benchmark::State& state)
{
    Painting& p = ThePainting();
    if (!p.ok) return state.SkipWithError(p.failure.c_str());
    const int32_t params[3] = {85, 72, 72};
    int64_t bytes = 0;
    for (auto _ : state) {
        gCMemFile out;
        if (gSaveImage(&out, p.backbone.GetCanvas()->image, gCString(u"PNG"), params) != 0)
            return state.SkipWithError("encode failed");
        bytes = out.size;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_DecodeCompositePng(benchmark::State& state)
{
    Painting& p = ThePainting();
    if (!p.ok) return state.SkipWithError(p.failure.c_str());
    const int32_t params[3] = {85, 72, 72};
    gCMemFile png;
    if (gSaveImage(&png, p.backbone.GetCanvas()->image, gCString(u"PNG"), params) != 0)
        return state.SkipWithError("encode failed");
    for (auto _ : state) {
        (void)png.Rewind();
        CImage image;
        if (gLoadImage(&png, &image, nullptr) != 0) return state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * png.size);
}

BENCHMARK(BM_SavePaintingFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// The renderer works on a pool of threads: the CPU figure counts all of them, so that it stays the
// work done on a machine where other programs hold the cores.
BENCHMARK(BM_OpenPaintingFile)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime();
BENCHMARK(BM_RenderOpenedPainting)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime();
BENCHMARK(BM_EncodeCompositePng)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_DecodeCompositePng)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
