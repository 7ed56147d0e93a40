// The stencil picker showing a collection of 50 PNG stencils of 512 x 512, on the program's own
// resources: the first showing, which reads every file (its header for the image test, then its
// pixels for the thumbnail), and a later showing, which finds the thumbnails of unchanged files in
// the cache. Goal: the first showing under 250 ms, a later one far below that.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "bench/ui_panes/ShippedResourceStage.h"
#include "framework/core/gCFolderRef.h"

namespace {

constexpr int32_t kStencils = 50;
constexpr int32_t kSide = 512;

// A black disc with a ragged edge on white, different for every file, written as PNG.
bool WriteStencil(const std::filesystem::path& path, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-6.0f, 6.0f);
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    const float radius = 120.0f + float(seed % 100);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const float d = std::hypot(float(x - kSide / 2), float(y - kSide / 2));
            const uint8_t v = d + jitter(random) < radius ? 0 : 255;
            uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    platform::PixelView view;
    view.width = kSide;
    view.height = kSide;
    view.strideBytes = kSide * 4;
    view.pixels = pixels.data();
    platform::BuiltinImageCodecs codecs;
    platform::MemoryCodecStream out;
    if (codecs.Encode(out, platform::BuiltinImageCodecs::ByDescription("PNG")->clsid, view, {}) != 0) return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.bytes.data()), std::streamsize(out.bytes.size()));
    return bool(file);
}

struct PickerScene : benchstage::ShippedResourceStage {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("tz_picker_bench_" + std::to_string(std::random_device{}()));
    std::unique_ptr<CTZ3FrisketPicker> picker = std::make_unique<CTZ3FrisketPicker>();

    PickerScene() : ShippedResourceStage(1024, 768)
    {
        if (!ready) return;
        ready = false;
        std::filesystem::create_directories(folder);
        for (int32_t i = 0; i < kStencils; ++i)
            if (!WriteStencil(folder / ("stencil " + std::to_string(100 + i) + ".png"), uint32_t(i))) return;
        if (picker->Create(nullptr, backdrop) != 0) return;
        auto* collection = new gCFolderRef;
        if (collection->SetFolder(gCString::FromUtf8(folder.string())) != 0 || picker->folders.Add(collection) != 0 ||
            picker->extraFolders.Add(nullptr) != 0)
            return;
        ready = picker->BuildFolderRows(0) == 0 && picker->Show(0, 0, CTZ3FrisketPicker::kKeepLists, nullptr) == 0;
    }
    ~PickerScene()
    {
        if (picker->root && picker->root->parent) (void)picker->root->parent->DeleteChild(picker->root, 0);
        picker.reset();
        std::filesystem::remove_all(folder);
    }
};

void ShowCollection(benchmark::State& state, bool cached)
{
    PickerScene scene;
    if (!scene.ready) {
        state.SkipWithError("the picker or its collection could not be made");
        return;
    }
    // One showing first, so that a cached run starts warm and every run starts with the same cells.
    (void)scene.picker->SelectCollection(0, 0);
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            scene.picker->thumbCache.Clear();
            state.ResumeTiming();
        }
        if (scene.picker->SelectCollection(0, 0) != 0) state.SkipWithError("showing failed");
        benchmark::DoNotOptimize(scene.picker->itemButtons.Count());
    }
    if (scene.picker->itemButtons.Count() != kStencils + 1) state.SkipWithError("not every stencil got a cell");
    state.SetItemsProcessed(state.iterations() * kStencils);
}

void BM_PickerFirstShowing(benchmark::State& state) { ShowCollection(state, false); }
void BM_PickerLaterShowing(benchmark::State& state) { ShowCollection(state, true); }

BENCHMARK(BM_PickerFirstShowing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PickerLaterShowing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
