// Showing the download pane over a 1920 x 1080 window: the window's picture reduced, blurred with
// radius 40 and scaled up into the pane's full-window image, then the list, button and bar reset.
#include <benchmark/benchmark.h>

#include "app/ui/update/CTZ2Download.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

class Window : public CBackdrop {
public:
    Window(int32_t w, int32_t h)
    {
        frameRect = {0, 0, w, h};
        extentRect = frameRect;
        shown = 1;
    }
};

void BM_DownloadPaneShow(benchmark::State& state)
{
    constexpr int32_t kW = 1920, kH = 1080;
    Window window(kW, kH);
    auto* picture = new CImage;
    if (picture->SetSize(kW, kH)) {
        delete picture;
        state.SkipWithError("no memory");
        return;
    }
    {
        CImNav nav(picture, nullptr);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(x * 7 ^ y * 13) * 0x010101u;
    }
    window.backBuffer = picture;
    auto* root = new CImWidget;
    if (window.InsertChild(root, 0)) {
        state.SkipWithError("no root");
        return;
    }
    CTZ2Download pane;
    pane.root = root;
    for (auto _ : state) {
        if (pane.Show(0, 0, 0, nullptr) || !root->IsShown()) state.SkipWithError("not shown");
        benchmark::ClobberMemory();
        state.PauseTiming();
        (void)pane.Hide(0, 0, 0);
        state.ResumeTiming();
    }
    window.backBuffer = nullptr;
    delete picture;
}
BENCHMARK(BM_DownloadPaneShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
