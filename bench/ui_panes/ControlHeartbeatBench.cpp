// One heartbeat of a panel of 50 controls (push buttons and free buttons, half each) while the pointer
// moves over them: every control follows the pointer and applies its fade.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2FreeButton.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kControls = 50;

CImage* Solid(uint32_t colour)
{
    auto* image = new CImage(36, 22);
    CImNav(image, nullptr).Fill(colour);
    return image;
}

// A widget that takes the pointer anywhere in its frame.
class ButtonWidget : public CWidget {
public:
    uint32_t GetTypeCode() const override { return gFourCC("bnch"); }
};

void BM_HeartbeatOverHoveredControls(benchmark::State& state)
{
    (void)gAddCachedImageResource(4121, Solid(0xFF5A6878u));
    (void)gAddCachedImageResource(4122, Solid(0xFFE0A030u));
    gCCmdTarget owner;
    CBackdrop root;
    (void)root.SetSize(800, 600, 0);
    root.frameRect = {0, 0, 800, 600};
    root.SetShown(1, 0);
    root.EnableEvents(eHeartbeatEvent);
    std::vector<CWidget*> widgets;
    std::vector<CTZ2Control*> controls;
    for (int32_t i = 0; i < kControls; ++i) {
        const gCRect frame{(i % 10) * 80, (i / 10) * 30, (i % 10) * 80 + 76, (i / 10) * 30 + 24};
        CWidget* w = (i % 2) ? static_cast<CWidget*>(new CImWidget()) : new ButtonWidget();
        w->SetID(5000 + i);
        w->SetShown(1, 0);
        w->opacity = 200;
        w->EnableEvents(eLButtonEvent);
        (void)root.InsertChild(w, 0);
        (void)w->SetPosition(frame.left, frame.top, 0);
        (void)w->SetSize(76, 24, 0);
        CTZ2Control* control = (i % 2) ? static_cast<CTZ2Control*>(new CTZ2FreeButton()) : new CTZ2Button();
        (void)control->Attach(w, &owner, nullptr, -1);
        widgets.push_back(w);
        controls.push_back(control);
    }
    size_t next = 0;
    for (auto _ : state) {
        // The pointer moves on to the next control every beat.
        root.rolloverWidget = widgets[next];
        next = (next + 1) % widgets.size();
        benchmark::DoNotOptimize(root.DispatchHeartbeat());
        root.dirtyRegion.Empty();
    }
    state.SetItemsProcessed(state.iterations() * kControls);
    root.rolloverWidget = nullptr;
    (void)root.DeleteAllChildren(0);
    for (CTZ2Control* c : controls) delete c;
    gClearImageResourceCache();
}

} // namespace

BENCHMARK(BM_HeartbeatOverHoveredControls)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
