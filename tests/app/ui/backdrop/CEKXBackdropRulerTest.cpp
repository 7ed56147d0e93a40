// A ruler made by the backdrop's stencil command over a canvas: it is drawn with its shadow, dragged
// and turned, and the host layer shows it where it went and nothing where it was.
#include <gtest/gtest.h>

#include "app/canvas/CCanvas.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/CWidgetEffectFrisketShadow.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

constexpr uint32_t kPaper = 0xFFFFFFFFu;

// The host layer (all stencils) drawn over white paper in window pixels.
std::unique_ptr<CImage> RenderHost(CWidget* host, int32_t w, int32_t h)
{
    auto screen = std::make_unique<CImage>(w, h);
    CImNav(screen.get(), nullptr).Fill(kPaper);
    const gCRect area = host->frameRect;
    EXPECT_EQ(host->RenderTree(&area, screen.get(), 255), kResultSuccess);
    return screen;
}

// Pixels of a window rectangle that are not paper.
int32_t Marked(CImage& screen, gCRect r)
{
    r = r & gCRect{0, 0, screen.width, screen.height};
    CImNav nav(&screen, &r);
    int32_t n = 0;
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) n += nav.Row(y)[x] != kPaper ? 1 : 0;
    return n;
}

gCRect InWindow(const CWidget* stencil, const CWidget* host) { return stencil->frameRect + host->frameRect.TopLeft(); }

} // namespace

TEST(BackdropRuler, ARulerIsDrawnDraggedAndTurnedOverTheCanvas)
{
    backdropkit::BackdropStage s;
    ASSERT_EQ(s.Build(), kResultSuccess);
    CEKXBackdrop* b = s.backdrop;
    CCanvas canvas;
    canvas.view = b->canvasView;
    canvas.width = 800;
    canvas.height = 600;
    canvas.canvasRect = {0, 0, 800, 600};
    canvas.workMask = new CImage8(800, 600);
    ASSERT_EQ(b->OnMessage(kMsgCanvasCreated, nullptr, gMessageValue(static_cast<CCursorCanvas*>(&canvas)), 1),
              kResultSuccess);
    CWidget* host = b->FindById(CEKXBackdrop::kStencilHostId);
    ASSERT_NE(host, nullptr);

    auto* ruler = dynamic_cast<CFrisketWidget*>(b->AddStencil(300, 250));
    ASSERT_NE(ruler, nullptr);
    ASSERT_EQ(ruler->GetKind(), CFrisketWidget::kKindRuler);
    auto* shadow = dynamic_cast<CWidgetEffectFrisketShadow*>(ruler->GetEffectUnder(0));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->opacity, CWidgetEffectFrisketShadow::kStencilOpacity);
    const int32_t w = b->GetWidth(), h = b->GetHeight();

    // Drawn: the bar with its ticks and the shadow one pixel off it.
    const gCRect before = InWindow(ruler, host);
    auto screen = RenderHost(host, w, h);
    EXPECT_GT(Marked(*screen, before), (before.right - before.left) * (before.bottom - before.top) / 2);
    EXPECT_EQ(shadow->rect, (gCRect{-3, -3, ruler->GetWidth() + 5, ruler->GetHeight() + 5}));

    // Dragged as the manager drags: lifted and quiet while moving, settled at the end.
    ASSERT_EQ(shadow->SetLifted(1, 0), kResultSuccess);
    ASSERT_EQ(ruler->SetSuspended(1, 0), kResultSuccess);
    const gCFPoint moved = ruler->GetStencilPosition() + gCFPoint{120.0f, 160.0f};
    ASSERT_EQ(ruler->SetPosition(&moved, 1), kResultSuccess);
    EXPECT_EQ(shadow->rect, (gCRect{-7, -7, ruler->GetWidth() + 13, ruler->GetHeight() + 13}));
    const gCRect during = InWindow(ruler, host);
    EXPECT_EQ(during.left - before.left, 120);
    EXPECT_EQ(during.top - before.top, 160);
    screen = RenderHost(host, w, h);
    EXPECT_GT(Marked(*screen, during), 0);
    ASSERT_EQ(shadow->SetLifted(0, 0), kResultSuccess);
    ASSERT_EQ(ruler->SetSuspended(0, 1), kResultSuccess);
    screen = RenderHost(host, w, h);
    const gCRect vacated{before.left, before.top, before.right, during.top - 8};
    EXPECT_EQ(Marked(*screen, vacated), 0);
    EXPECT_GT(Marked(*screen, during), 0);

    // Turned a quarter about its centre: it stands upright where it lay.
    ASSERT_EQ(ruler->SetRotation(0.25f, 0, 1), kResultSuccess);
    const gCRect upright = InWindow(ruler, host);
    EXPECT_GT(upright.bottom - upright.top, upright.right - upright.left);
    EXPECT_EQ(upright.right - upright.left, during.bottom - during.top);
    screen = RenderHost(host, w, h);
    EXPECT_GT(Marked(*screen, upright), 0);
    const gCRect leftEnd{during.left, during.top, upright.left - 8, during.bottom};
    EXPECT_EQ(Marked(*screen, leftEnd), 0);

    (void)b->OnMessage(kMsgRemoveAllStencils, nullptr, 0, 1);
    (void)b->OnMessage(kMsgCanvasCreated, nullptr, 0, 1);
    canvas.view = nullptr;
}
