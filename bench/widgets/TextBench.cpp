// Text: drawing a 40-character label once its glyphs are cached, and word-wrapping 200 characters.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "framework/imaging/CImage.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "tests/support/BundledFonts.h"

namespace {

// Loads the bundled fonts once, on the first call, for the rest of the process. Each benchmark
// calls it before making a renderer.
tztest::BundledFonts& Fonts()
{
    static tztest::BundledFonts fonts(std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts");
    return fonts;
}

const char16_t kLabel[] = u"Brush size 24 px, opacity 80%, grain 0.5"; // 40 characters

void BM_DrawLabelWarmCache(benchmark::State& state)
{
    Fonts();
    CTextRenderer text;
    text.size = 13.0f;
    CImage image(260, 20);
    const gCString label(kLabel);
    // This first draw, outside the timed loop, fills the glyph cache, so the loop times warm-cache
    // drawing only. A nonzero result skips the benchmark.
    if (text.DrawTextBlock(label, &image) != 0) state.SkipWithError("no face");
    for (auto _ : state) {
        // Clearing first makes every iteration draw onto the same blank image.
        image.Clear();
        benchmark::DoNotOptimize(text.DrawTextBlock(label, &image));
    }
    state.SetItemsProcessed(state.iterations() * label.Length());
}
BENCHMARK(BM_DrawLabelWarmCache);

void BM_FitChars200(benchmark::State& state)
{
    Fonts();
    CTextRenderer text;
    text.size = 13.0f;
    std::u16string s;
    while (s.size() < 200) s += u"The quick brown fox jumps over the lazy dog. ";
    s.resize(200);
    // At a width of 100000 all 200 characters are expected to fit. Any other count is treated as a
    // missing face and skips the benchmark.
    if (text.FitChars(s.c_str(), 100000) != 200) state.SkipWithError("no face");
    for (auto _ : state) benchmark::DoNotOptimize(text.FitChars(s.c_str(), 100000));
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FitChars200);

} // namespace
