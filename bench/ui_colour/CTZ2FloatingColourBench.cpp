// The colour well's per-step sampling (the widget under the pointer and the window's pixel there)
// over one drag across the well, and the clean brush's swatch tint.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/ui/colour/CCleanBrush.h"
#include "app/ui/colour/CTZ2FloatingColour.h"
#include "framework/core/gCPoint.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// A window with the well's five sources on a panel, in the shipped layout.
struct SamplingStage {
    // Builds a 1024 x 768 window holding one 250 x 150 panel at (100, 100) with five image widgets
    // on it, paints the back buffer, then records the drag path, so every sample in the pass lands
    // on either a source widget or the bare panel.
    SamplingStage()
    {
        (void)window.SetSize(1024, 768, 0);
        window.SetShown(1, 0);
        (void)window.SetActive(1);
        auto* panel = new CWidget();
        (void)window.InsertChild(panel, 0);
        (void)panel->SetPosition(100, 100, 0);
        (void)panel->SetSize(250, 150, 0);
        (void)panel->SetOpaqueThreshold(1);
        (void)panel->SetActive(1);
        panel->SetShown(1, 0);
        // Each row is the x, y, width and height passed to the source's SetPosition and SetSize.
        const int32_t boxes[5][4] = {{10, 10, 20, 20}, {10, 34, 20, 20}, {36, 10, 150, 80}, {36, 96, 150, 14},
                                     {192, 12, 32, 98}};
        for (int32_t i = 0; i < 5; ++i) {
            auto* source = new CImWidget();
            // The five sources take consecutive IDs starting at kFirstSourceId.
            source->SetID(CTZ2FloatingColour::kFirstSourceId + i);
            (void)panel->InsertChild(source, 0);
            (void)source->SetPosition(boxes[i][0], boxes[i][1], 0);
            (void)source->SetSize(boxes[i][2], boxes[i][3], 0);
            (void)source->SetOpaqueThreshold(0);
            (void)source->SetActive(1);
            source->SetShown(1, 0);
        }
        CImNav nav(window.backBuffer, nullptr);
        // Pixel (x, y) holds x * 7 + y * 13 under an opaque alpha; at the far corner that is 7161
        // + 9971 = 17132, so only the low two channels ever vary.
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 13);
        // A drag that sweeps the well in a zigzag, one pixel a step.
        for (int32_t y = 105; y < 245; y += 10)
            for (int32_t x = 105; x < 345; ++x) path.push_back({((y / 10) & 1) ? 450 - x : x, y});
    }
    CBackdrop window;
    // Holds 3360 points: 14 rows from y 105 to 235, each of 240 one-pixel steps; rows where y / 10
    // is odd are mirrored through 450 - x, running from 345 down to 106.
    std::vector<gCPoint> path;
};

void BM_WellSamplingPass(benchmark::State& state)
{
    SamplingStage stage;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (gCPoint p : stage.path) {
            CWidget* under = stage.window.FindWidgetAt(&p);
            uint32_t pixel = 0;
            // Only points whose widget is a source add their pixel, forced opaque, into the sum.
            if (CTZ2FloatingColour::IsSource(under)) sum += *stage.window.GetPixel(&pixel, p) | 0xFF000000u;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(stage.path.size()));
}
BENCHMARK(BM_WellSamplingPass)->MinTime(0.5);

void BM_CleanBrushTint(benchmark::State& state)
{
    CImWidget swatch;
    (void)swatch.SetSize(48, 28, 0);
    CImage base(48, 28);
    CImage tint(48, 28);
    {
        CImNav b(&base, nullptr), t(&tint, nullptr);
        for (int32_t y = 0; y < 28; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                b.Row(y)[x] = 0xFFC8D0D8u;
                // The tint's alpha climbs by 5 per column, from 0 to 235, over zero colour.
                t.Row(y)[x] = uint32_t(x * 5) << 24;
            }
    }
    CCleanBrush pane;
    pane.swatchWidget = &swatch;
    pane.baseImage = &base;
    pane.tintImage = &tint;
    uint32_t colour = 0xFF204080u;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pane.TintSwatch(colour, false));
        // XOR flips every colour bit and keeps the alpha, so the colour alternates between
        // 0xFF204080 and 0xFFDFBF7F.
        colour ^= 0x00FFFFFFu;
    }
    // The swatch is a local, so the pane's pointer to it is cleared before the pane itself goes.
    pane.swatchWidget = nullptr;
    state.SetItemsProcessed(int64_t(state.iterations()) * 48 * 28);
}
BENCHMARK(BM_CleanBrushTint)->MinTime(0.5);

} // namespace
