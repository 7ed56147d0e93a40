// Tables: rendering a view of 25 rows x 3 cells with drop shadows, and a one-row scroll, which moves
// the cache and renders the exposed row only.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "framework/imaging/CImNav.h"
#include "framework/widgets/tables/CTableWidget.h"
#include "tests/support/BundledFonts.h"

namespace {

tztest::BundledFonts& Fonts()
{
    static tztest::BundledFonts fonts(std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts");
    return fonts;
}

// A 300 x 400 table: two text columns and an image column, every cell filled, shadows on.
bool FillTable(CTableWidget& table, int32_t rows)
{
    table.frameRect = {0, 0, 300, 400};
    table.extentRect = table.frameRect;
    if (table.SetColumnWidth(0, 120, 0) || table.AddColumn(120, 1, 0) || table.AddColumn(60, 0, 0)) return false;
    for (int32_t r = 0; r < rows; ++r) {
        if (table.AddRow(0)) return false;
        const gCString name = gCString::FromNarrow(("Layer " + std::to_string(r)).c_str());
        if (table.SetCellText(r, 0, name, 0) || table.SetCellText(r, 1, u"Normal, 100%", 0)) return false;
        auto* icon = new CImage(24, 24);
        CImNav nav(icon, nullptr);
        nav.Fill(0xFF3080C0u);
        if (table.SetCellImage(r, 2, icon, 0)) return false;
    }
    return table.Prepare() == 0;
}

void BM_TableRenderView25x3Shadowed(benchmark::State& state)
{
    Fonts();
    CTableWidget table;
    if (!FillTable(table, 25)) state.SkipWithError("table set-up failed");
    for (auto _ : state) benchmark::DoNotOptimize(table.RenderView());
    state.SetItemsProcessed(state.iterations() * 75);
}
BENCHMARK(BM_TableRenderView25x3Shadowed)->Unit(benchmark::kMicrosecond);

void BM_TableScrollOneRow(benchmark::State& state)
{
    Fonts();
    CTableWidget table;
    if (!FillTable(table, 200)) state.SkipWithError("table set-up failed");
    bool down = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(down ? table.ScrollDownRow(0) : table.ScrollUpRow(0));
        down = !down;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableScrollOneRow)->Unit(benchmark::kMicrosecond);

} // namespace
