// Text widget: a label whose text changes length every time (render, fit the widget to it), upright
// and turned a quarter turn.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "framework/widgets/classes/CTxWidget.h"
#include "tests/support/BundledFonts.h"

namespace {

tztest::BundledFonts& Fonts()
{
    static tztest::BundledFonts fonts(std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts");
    return fonts;
}

void BM_TxWidgetRelabel(benchmark::State& state)
{
    Fonts();
    CTxWidget widget;
    if (widget.SetPointSize(13.0f, 0, 0) != 0 || widget.SetOrientation(int32_t(state.range(0)), 0, 0) != 0)
        state.SkipWithError("setter failed");
    const gCString labels[2] = {u"Brush size 24 px", u"Brush size 24 px, opacity 80%"};
    int32_t i = 0;
    for (auto _ : state) {
        if (widget.SetText(labels[i], 1, 0) != 0) state.SkipWithError("no face");
        i ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TxWidgetRelabel)->Arg(0)->Arg(1);

} // namespace
