// Compositing of widget trees into a window-sized image.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "framework/imaging/gPixelSpan.h"
#include "tests/support/WidgetTrees.h"

namespace {

// A coloured widget's fill a row at a time: solid colours are stored, translucent ones mixed.
int32_t FillColour(int64_t, CWidget* w, const gCRect* rect, CImageBase* image, int32_t alpha)
{
    if (alpha == 0) return 0;
    const uint32_t colour = uint32_t(w->userValues[0]);
    uint32_t a = ((colour >> 24) * uint32_t(alpha + 1)) >> 8;
    if (w->opaque) a = 255;
    CImNav nav(image, rect);
    for (int32_t y = 0; y < nav.height; ++y) {
        uint32_t* row = nav.Row(y);
        if (a >= 255)
            std::fill(row, row + nav.width, colour | 0xFF000000u);
        else
            for (int32_t x = 0; x < nav.width; ++x) row[x] = gMixRule(row[x], a, colour);
    }
    return 0;
}

CWidget* Coloured(CWidget* parent, const gCRect& frame, uint32_t colour, bool opaque)
{
    CWidget* w = AddWidget(parent, frame);
    w->userValues[0] = colour;
    w->opaque = opaque ? 1 : 0;
    w->handlers[kDrawHandler] = {reinterpret_cast<CWidgetAnyProc>(&FillColour), 0};
    return w;
}

// About 200 widgets over a 1920 x 1080 window: a full-window canvas view (opaque), a desk of panes
// (plain containers) each with an opaque panel, translucent headers and buttons, and nested
// groups of translucent controls.
int32_t BuildWindow(RecordingRoot& root)
{
    int32_t count = 0;
    TreeRandom rnd{12345};
    (void)Coloured(&root, {0, 0, 1920, 1080}, 0xFF808080u, true);
    ++count;
    for (int32_t pane = 0; pane < 12; ++pane) {
        const int32_t x = 40 + (pane % 4) * 470, y = 40 + (pane / 4) * 340;
        CWidget* holder = AddWidget<CWidget>(&root, {x, y, x + 440, y + 310});
        ++count;
        (void)Coloured(holder, {0, 0, 440, 310}, 0xFF303038u | rnd.Next() % 0x40, pane % 3 != 0);
        (void)Coloured(holder, {0, 0, 440, 28}, 0xC0505060u, false);
        count += 2;
        for (int32_t g = 0; g < 2; ++g) {
            CWidget* group = AddWidget<CWidget>(holder, {10 + g * 215, 40, 215 + g * 215, 300});
            ++count;
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t cy = 5 + c * 84;
                (void)Coloured(group, {5, cy, 200, cy + 76}, 0x60FFFFFFu & (rnd.Next() | 0x60000000u), false);
                (void)Coloured(group, {150, cy + 6, 195, cy + 70}, 0xFF2060A0u, c % 2 == 0);
                count += 2;
            }
        }
    }
    return count;
}

void BM_RecompositeWindow(benchmark::State& state)
{
    RecordingRoot root(1920, 1080);
    const int32_t widgets = BuildWindow(root);
    CImage image(1920, 1080, kImageDIB);
    const gCRect all{0, 0, 1920, 1080};
    const bool shortcut = state.range(0) != 0;
    for (auto _ : state) {
        const int32_t rc = shortcut ? root.RenderWidgetInto(&all, &root, &image) : root.RenderTree(&all, &image, 255);
        benchmark::DoNotOptimize(rc);
    }
    state.counters["widgets"] = widgets;
    state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
}
// 1: the root's flush path (opaque parts first); 0: the plain back-to-front pass, for reference.
BENCHMARK(BM_RecompositeWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The image widget class comes later; this stands in for its drawing: a widget whose draw handler
// blends a 32-bit image with partial alpha over the target, a row at a time through the span form
// of the current pixel procedure.
int32_t BlendImage(int64_t user, CWidget*, const gCRect* rect, CImageBase* target, int32_t)
{
    auto* source = reinterpret_cast<CImage*>(user);
    CImNav dst(target, rect);
    const gCRect from = *rect;
    CImNav src(source, &from);
    const int32_t w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
    for (int32_t y = 0; y < h; ++y) gPixelProcSpan(dst.Row(y), src.Row(y), w);
    return 0;
}

void BM_BlendImageWidget(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    RecordingRoot root(side, side);
    CImage source(side, side);
    {
        CImNav nav(&source, nullptr);
        TreeRandom rnd{99};
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) nav.Row(y)[x] = (rnd.Next() & 0x00FFFFFFu) | uint32_t(1 + x % 254) << 24;
    }
    CWidget* widget = AddWidget(&root, {0, 0, side, side});
    widget->handlers[kDrawHandler] = {reinterpret_cast<CWidgetAnyProc>(&BlendImage),
                                      reinterpret_cast<int64_t>(&source)};
    CImage target(side, side);
    const gCRect all{0, 0, side, side};
    for (auto _ : state) benchmark::DoNotOptimize(widget->RenderTree(&all, &target, 255));
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_BlendImageWidget)->Arg(512)->Arg(1024);

} // namespace
