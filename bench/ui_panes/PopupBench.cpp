// Popup menus on the program's own resources (the built Resources/system.grf beside the program
// folder): opening a popup of 30 rows, and one heartbeat of an open popup whose submenu is open while
// the pointer rests on the item that opened it (every row follows the pointer and the menu checks
// whether its submenu must close).
#include <benchmark/benchmark.h>

#include <string>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "bench/ui_panes/ShippedResourceStage.h"
#include "framework/shell/CTextList.h"

namespace {

constexpr int32_t kRows = 30;
constexpr int32_t kMenuId = 99001;
constexpr int32_t kSubmenuId = 99002;

// The window, its root, the program's resources and a popup manager with two menus pooled: 30 rows
// (every fifth with a shortcut, a separator after every tenth, the third opening the submenu) and a
// submenu of 8.
struct PopupScene : benchstage::ShippedResourceStage {
    gCCmdTarget owner;
    CTZ2PopupManager manager;

    PopupScene() : ShippedResourceStage(1024, 768)
    {
        if (!ready) return;
        ready = false;
        app.pointer = {790, 590};
        auto* list = new CTextList;
        for (int32_t i = 0; i < kRows; ++i) {
            gCString text = gCString::FromUtf8("Menu item number " + std::to_string(i + 1));
            if (i == 2) (void)text.Append(gCString(u">BenchSubmenu"));
            else if (i % 5 == 0) (void)text.Append(gCString(u"~CK"));
            if (list->Add(text, 1000 + i) != 0) return;
            if (i % 10 == 9 && list->Add(gCString(u"-"), 0) != 0) return;
        }
        list->SetID(kMenuId);
        auto* submenu = new CTextList;
        for (int32_t i = 0; i < 8; ++i)
            if (submenu->Add(gCString::FromUtf8("Submenu row " + std::to_string(i)), 2000 + i) != 0) return;
        submenu->SetID(kSubmenuId);
        if (submenu->SetName(gCString(u"BenchSubmenu")) != 0) return;
        if (app.AddResource(kPoolTextLists, list) != 0 || app.AddResource(kPoolTextLists, submenu) != 0) return;
        ready = manager.Init() == 0;
    }
    ~PopupScene() { manager.DeleteAllMenus(); }

    int32_t Open()
    {
        COpenMenuRequest request;
        request.owner = &owner;
        request.resourceId = kMenuId;
        request.x = 40;
        request.y = 20;
        return manager.OpenMenu(request);
    }
};

void BM_OpenPopupOf30Rows(benchmark::State& state)
{
    PopupScene scene;
    if (!scene.ready) {
        state.SkipWithError("the built Resources/system.grf is needed beside the program folder");
        return;
    }
    for (auto _ : state) {
        if (scene.Open() != 0) state.SkipWithError("the popup did not open");
        state.PauseTiming();
        (void)scene.manager.Finish(nullptr, -1);
        scene.backdrop->dirtyRegion.Empty();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenPopupOf30Rows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenPopupHeartbeat(benchmark::State& state)
{
    PopupScene scene;
    if (!scene.ready || scene.Open() != 0) {
        state.SkipWithError("the popup did not open");
        return;
    }
    CTZ2PopupMenu* menu = scene.manager.GetOpenMenu(0);
    CTZ2Control* opener = menu->GetItem(2);
    gCRect row = opener->GetWidget()->frameRect;
    menu->GetRoot()->LocalToParentRect(row);
    scene.app.pointer = row.Centre();
    scene.backdrop->rolloverWidget = opener->GetWidget();
    (void)scene.backdrop->DispatchHeartbeat();
    if (scene.manager.GetOpenCount() != 2) {
        state.SkipWithError("the submenu did not open");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.backdrop->DispatchHeartbeat());
        scene.backdrop->dirtyRegion.Empty();
    }
    if (scene.manager.GetOpenCount() != 2) state.SkipWithError("the submenu closed");
    state.SetItemsProcessed(state.iterations() * (menu->GetItemCount() + scene.manager.GetOpenMenu(1)->GetItemCount()));
}
BENCHMARK(BM_OpenPopupHeartbeat)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
