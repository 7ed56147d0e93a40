/*
 * Tests how widget trees invalidate, paint, scroll and carry effects, all against a RecordingRoot
 * that keeps the dirty rectangles, flushes and queued scrolls a tree sends it. Small helpers turn
 * lists of rectangles into per-pixel counts, so results can be compared however they are split up.
 * The painting tests set draw handlers or effects that record the alpha they are given, and they
 * check the opaque shortcut (RenderWidgetInto) against the full pass (RenderTree) pixel for pixel
 * over random and fixed trees. The scrolling and effect tests check the copies queued, the front
 * areas found, and how attaching, replacing and reshaping effects change the widget's extent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/widgets/core/CWidget.h"
#include "tests/support/RandomPixels.h"
#include "tests/support/WidgetTrees.h"

namespace {

// How often each pixel of a w x h area is named by the rectangles.
std::vector<int32_t> Coverage(const std::vector<gCRect>& rects, int32_t w, int32_t h)
{
    // Pixels are indexed row by row as y × w + x; parts of a rectangle beyond 0..w or 0..h are
    // clipped off rather than counted.
    std::vector<int32_t> cover(size_t(w * h), 0);
    for (const gCRect& r : rects)
        for (int32_t y = r.top < 0 ? 0 : r.top; y < r.bottom && y < h; ++y)
            for (int32_t x = r.left < 0 ? 0 : r.left; x < r.right && x < w; ++x) ++cover[size_t(y * w + x)];
    return cover;
}

// The same pixels, each at most once.
std::vector<int32_t> Area(const std::vector<gCRect>& rects, int32_t w, int32_t h)
{
    std::vector<int32_t> cover = Coverage(rects, w, h);
    // Flattening the counts to 0 or 1 lets two lists cover the same pixels even when their
    // rectangles overlap or are cut up differently.
    for (int32_t& c : cover) c = c ? 1 : 0;
    return cover;
}

std::vector<gCRect> RegionRects(const CRegion& region)
{
    std::vector<gCRect> out;
    for (int32_t i = 0; i < region.Count(); ++i) out.push_back(region.GetRect(i));
    return out;
}

// The same seed gives the same pixels, so two images filled alike start equal; alpha is forced to
// 0xFF so the background is fully opaque.
void FillRandom(CImage& image, uint32_t seed)
{
    RandomPixels rnd{seed};
    CImNav nav(&image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = rnd.Pixel() | 0xFF000000u;
}

// Composites rect of top's tree both ways into two copies of the same background; the pixels must
// agree exactly.
void ExpectShortcutMatchesFullPass(CWidget* top, const gCRect& rect, int32_t w, int32_t h, uint32_t seed)
{
    // Two images share one background, so any pixel the two passes treat differently shows up as a
    // mismatch.
    CImage viaShortcut(w, h), viaFullPass(w, h);
    FillRandom(viaShortcut, seed);
    FillRandom(viaFullPass, seed);
    // RenderWidgetInto is the shortcut pass and RenderTree the full pass, run at alpha 255.
    ASSERT_EQ(top->RenderWidgetInto(&rect, top, &viaShortcut), 0);
    ASSERT_EQ(top->RenderTree(&rect, &viaFullPass, 255), 0);
    ASSERT_EQ(ImagePixels(viaShortcut), ImagePixels(viaFullPass))
        << "seed " << seed << " rect " << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
}

// Records the alpha a widget's content is painted with (userValues[1]).
int32_t RecordAlpha(int64_t, CWidget* w, const gCRect*, CImageBase*, int32_t alpha)
{
    // userValues[1] is used as scratch here, so tests read the alpha back after rendering.
    w->userValues[1] = alpha;
    return 0;
}

// Returns the user value installed with the handler as its error, so a test can see that exact
// code come back.
int32_t FailDraw(int64_t code, CWidget*, const gCRect*, CImageBase*, int32_t) { return int32_t(code); }

void SetDraw(CWidget* w, CWidgetDrawProc proc, int64_t user = 0)
{
    // The generic handler type is stored, so the draw proc is cast to it; the user value goes to
    // the proc on each call.
    w->handlers[kDrawHandler] = {reinterpret_cast<CWidgetAnyProc>(proc), user};
}

class AlphaEffect : public TestEffect {
public:
    using TestEffect::TestEffect;
    int32_t Render(const gCRect*, CImageBase*, uint32_t a) override
    {
        seen = int32_t(a);
        return 0;
    }
    // Stays -1 when Render is never called.
    int32_t seen = -1;
};

uint32_t PixelAt(CImage& image, int32_t x, int32_t y)
{
    CImNav nav(&image, nullptr);
    return nav.Row(y)[x];
}

} // namespace

// ---- Invalidation ----

TEST(WidgetInvalidation, RectanglesReachTheRootClippedAtEveryLevel)
{
    // Each case gives the shown flags of child and parent, the rectangle in the child's
    // coordinates, the flush flag, and the dirty rectangles and flush count the root must receive.
    struct Case {
        const char* what;
        int32_t childShown, parentShown;
        gCRect rect;
        int32_t flush;
        std::vector<gCRect> dirty;
        int32_t flushes;
    };
    const Case cases[] = {
        {"clipped to the child's extent and each parent's area", 1, 1, {0, 0, 50, 50}, 0, {{40, 40, 60, 60}}, 0},
        {"flush travels with the rectangle", 1, 1, {0, 0, 50, 50}, 1, {{40, 40, 60, 60}}, 1},
        {"hidden widget: only the flush", 0, 1, {0, 0, 50, 50}, 1, {}, 1},
        {"hidden parent: only the flush", 1, 0, {0, 0, 50, 50}, 1, {}, 1},
        {"hidden parent without flush: nothing", 1, 0, {0, 0, 50, 50}, 0, {}, 0},
        {"nothing left after clipping", 1, 1, {25, 25, 40, 40}, 1, {}, 1},
    };
    for (const Case& c : cases) {
        RecordingRoot root(100, 100);
        CWidget* a = AddWidget(&root, {10, 10, 60, 60}, c.parentShown);
        CWidget* b = AddWidget(a, {30, 30, 80, 80}, c.childShown);
        b->InvalidateRect(&c.rect, c.flush);
        EXPECT_EQ(root.dirty, c.dirty) << c.what;
        EXPECT_EQ(root.flushes, c.flushes) << c.what;
    }
}

TEST(WidgetInvalidation, UpdateRectSkipsTheShownTestAndTheExtent)
{
    // b is hidden and the rectangle reaches beyond b, yet the root still gets a's whole area.
    RecordingRoot root(100, 100);
    CWidget* a = AddWidget(&root, {10, 10, 60, 60});
    CWidget* b = AddWidget(a, {30, 30, 80, 80}, 0);
    const gCRect r{-5, -5, 100, 100};
    b->UpdateRect(&r, 0);
    EXPECT_EQ(root.dirty, (std::vector<gCRect>{{10, 10, 60, 60}}));
}

// A plain container away from its parent's origin works in its own coordinates: only the child
// under the rectangle is repainted, where it lies.
TEST(WidgetInvalidation, ChildRectOfAPlainContainerIsTakenInItsOwnCoordinates)
{
    RecordingRoot root(100, 100);
    CWidget* plain = AddWidget<CWidget>(&root, {20, 20, 70, 70});
    (void)AddWidget(plain, {0, 0, 10, 10});
    (void)AddWidget(plain, {30, 30, 40, 40});
    const gCRect r{0, 0, 15, 15};
    plain->InvalidateChildRect(&r, 1);
    // Only the child at {0,0,10,10} meets {0,0,15,15}, and plain sits at 20,20, so the root gets
    // {20,20,30,30}; the child at 30,30 is not touched.
    EXPECT_EQ(root.dirty, (std::vector<gCRect>{{20, 20, 30, 30}}));
    EXPECT_EQ(root.flushes, 1);

    root.Forget();
    CWidget* painted = AddWidget(&root, {40, 0, 60, 20});
    const gCRect beyond{10, 10, 40, 40};
    painted->InvalidateChildRect(&beyond, 0);
    // The widget made by default AddWidget sits at 40,0, so {10,10,40,40} becomes {50,10,80,40}
    // and is clipped to its own {40,0,60,20}.
    EXPECT_EQ(root.dirty, (std::vector<gCRect>{{50, 10, 60, 20}}));
}

TEST(WidgetInvalidation, ContainerInvalidatesOnlyOpaquePartsAndChildren)
{
    RecordingRoot root(100, 100);
    CWidget* plain = AddWidget<CWidget>(&root, {0, 0, 100, 100});
    CWidget* under = AddWidget(plain, {5, 5, 15, 15}); // inside the opaque part
    CWidget* child = AddWidget(plain, {50, 50, 60, 70});
    CWidget* nested = AddWidget<CWidget>(plain, {70, 0, 100, 30});
    (void)AddWidget(nested, {10, 10, 20, 20});
    const gCRect opaquePart{0, 0, 20, 20};
    ASSERT_EQ(plain->AddOpaqueRect(&opaquePart), 0);
    (void)under;
    (void)child;
    plain->Invalidate(1);
    // The opaque part, the child and the nested container's child, which lies at 70 + 10 = 80
    // across, are invalidated, while the transparent rest of both containers is not; under needs
    // no area of its own, as it lies inside the opaque part.
    EXPECT_EQ(Area(root.dirty, 100, 100),
              Area({{0, 0, 20, 20}, {50, 50, 60, 70}, {80, 10, 90, 20}}, 100, 100));
    EXPECT_EQ(root.flushes, 1);

    // With the flag up the whole rectangle is repainted.
    root.Forget();
    plain->opaque = 1;
    plain->Invalidate(0);
    EXPECT_EQ(root.dirty, (std::vector<gCRect>{{0, 0, 100, 100}}));
}

// ---- Painting ----

TEST(WidgetPainting, OpacityCombinesDownTheTree)
{
    struct Case {
        int32_t parentOpacity, propagate, childOpacity, effectOpacity;
        int32_t parentAlpha, childAlpha, effectAlpha;
    };
    // Each case gives the opacities set on parent, child and effect and the alphas each must be
    // painted with.
    const Case cases[] = {
        {255, 1, 255, 255, 255, 255, 255}, // (255 x 256) >> 8 keeps full alpha
        {0, 1, 255, 255, 0, 0, 0},         // opacity 0 still paints, at alpha 0
        {127, 1, 255, 200, 127, 127, 100}, // effects: ((127 + 1) x 200) >> 8
        {127, 0, 255, 255, 127, 255, 255}, // propagateOpacity 0: children at full alpha
        {255, 1, 0, 255, 255, 0, 0},
        {200, 1, 100, 255, 200, 78, 78},   // (200 x 101) >> 8 = 78; ((78 + 1) x 255) >> 8 = 78
        {100000, 1, -7, 255, 255, 0, 0},   // out-of-range opacities from resource data stay in 0..255
    };
    for (const Case& c : cases) {
        RecordingRoot root(40, 40);
        CWidget* p = AddWidget(&root, {0, 0, 40, 40});
        CWidget* ch = AddWidget(p, {5, 5, 20, 20});
        p->opacity = c.parentOpacity;
        p->propagateOpacity = c.propagate;
        ch->opacity = c.childOpacity;
        SetDraw(p, RecordAlpha);
        SetDraw(ch, RecordAlpha);
        // The effect sits over the child, so its alpha combines the child's alpha with its own
        // opacity.
        auto* effect = new AlphaEffect({0, 0, 4, 4}, 0);
        effect->opacity = c.effectOpacity;
        ASSERT_EQ(ch->AttachEffectOver(effect, 2, 0), 0);
        CImage image(40, 40);
        const gCRect all{0, 0, 40, 40};
        ASSERT_EQ(root.RenderTree(&all, &image, 255), 0);
        EXPECT_EQ(p->userValues[1], c.parentAlpha) << c.parentOpacity << "/" << c.childOpacity;
        EXPECT_EQ(ch->userValues[1], c.childAlpha) << c.parentOpacity << "/" << c.childOpacity;
        EXPECT_EQ(effect->seen, c.effectAlpha) << c.parentOpacity << "/" << c.childOpacity;
    }
}

// Children are clipped to the frame, effects to the extent; in both passes.
TEST(WidgetPainting, ChildrenClipToTheFrameEffectsToTheExtent)
{
    // The root's background is black, so any pixel no one paints stays 0xFF000000.
    RecordingRoot root(60, 60, 0xFF000000u);
    CWidget* p = AddWidget(&root, {20, 20, 40, 40});
    SetPaint(p, 0xFF0000FFu);
    ASSERT_EQ(p->AttachEffectUnder(new TestEffect({-15, -15, 35, 35}, 0xFF00FF00u), 0, 0), 0);
    // The effect shape is relative to p's frame at 20,20, so {-15,-15,35,35} becomes 20 − 15 = 5
    // to 20 + 35 = 55.
    EXPECT_EQ(p->extentRect, (gCRect{5, 5, 55, 55}));
    // In root coordinates this is {42,20,50,30}, past p's frame edge at 40 but inside its extent,
    // so it must be clipped away even though it is opaque.
    CWidget* outside = AddWidget(p, {22, 0, 30, 10}); // beyond p's frame, inside its extent
    outside->opaque = 1;
    SetPaint(outside, 0xFFFF0000u);
    const gCRect all{0, 0, 60, 60};
    for (int pass = 0; pass < 2; ++pass) {
        CImage image(60, 60);
        ASSERT_EQ(pass ? root.RenderWidgetInto(&all, &root, &image) : root.RenderTree(&all, &image, 255), 0);
        EXPECT_EQ(PixelAt(image, 45, 22), 0xFF00FF00u) << "the effect paints in the margin";
        EXPECT_EQ(PixelAt(image, 30, 30), 0xFF0000FFu) << "the content paints in the frame";
        EXPECT_EQ(PixelAt(image, 2, 2), 0xFF000000u) << "nothing beyond the extent";
        // No red pixel anywhere proves the child beyond the frame never painted, in either pass.
        for (const uint32_t p : ImagePixels(image)) ASSERT_NE(p, 0xFFFF0000u) << "pass " << pass;
    }
}

TEST(WidgetPainting, ErrorsEndThePassAndTheOriginIsPutBack)
{
    RecordingRoot root(50, 50);
    CWidget* holder = AddWidget(&root, {5, 5, 45, 45});
    CWidget* failing = AddWidget(holder, {10, 10, 20, 20});
    // The failing draw returns 7, and every render call must pass that code up.
    SetDraw(failing, FailDraw, 7);
    const gCRect all{0, 0, 50, 50};
    for (int32_t opaque = 0; opaque < 2; ++opaque) {
        failing->opaque = opaque;
        CImage image(50, 50);
        // A non-zero origin shows whether the passes put back the origin they shift during
        // rendering.
        image.origin = {3, -4};
        EXPECT_EQ(root.RenderTree(&all, &image, 255), 7);
        EXPECT_EQ(image.origin, (gCPoint{3, -4}));
        EXPECT_EQ(root.RenderWidgetInto(&all, &root, &image), 7);
        EXPECT_EQ(image.origin, (gCPoint{3, -4}));
        // After the failure the compositing flag must be cleared and the opaque flag left as it
        // was, so a failed pass leaves no state behind.
        EXPECT_EQ(failing->compositing, 0);
        EXPECT_EQ(failing->opaque, opaque);
        // RenderPrePass returns 0 here even though the draw handler fails.
        EXPECT_EQ(root.RenderPrePass(&all, &image, 255), 0);
        EXPECT_EQ(image.origin, (gCPoint{3, -4}));
    }
}

// The opaque shortcut must never change a pixel: over many random trees, composited from the root
// and from any widget as top, with the whole area and with random parts.
TEST(WidgetPainting, ShortcutGivesTheSamePixelsAsTheFullPass)
{
    constexpr int32_t W = 120, H = 90;
    // 120 seeds each build a random tree; every seed checks the whole area, three random
    // rectangles that may start off screen, and three random widgets as top over their extent.
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        RecordingRoot root(W, H);
        const std::vector<CWidget*> made = BuildRandomTree(&root, seed * 7919u);
        TreeRandom rnd{seed};
        ExpectShortcutMatchesFullPass(&root, {0, 0, W, H}, W, H, seed);
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t x = rnd.Range(-10, W), y = rnd.Range(-10, H);
            ExpectShortcutMatchesFullPass(&root, {x, y, x + rnd.Range(1, W), y + rnd.Range(1, H)}, W, H, seed + k);
            CWidget* top = made[size_t(rnd.Next() % made.size())];
            // A hidden widget as top would paint nothing in both passes, so it is shown to make
            // the comparison mean something.
            top->shown = 1;
            ExpectShortcutMatchesFullPass(top, top->extentRect, W, H, seed + k);
        }
        // Stops at the first fatal mismatch instead of reporting the same failure for every later
        // seed.
        if (HasFatalFailure()) return;
    }
}

// Cases the random trees hit only now and then, kept as fixed pictures.
TEST(WidgetPainting, ShortcutCasesThatOnceWentWrong)
{
    constexpr int32_t W = 80, H = 60;
    const gCRect all{0, 0, W, H};
    {
        // Translucent content in front of the transparent part of a widget with an opaque part,
        // under a top that does not sit at its parent's origin.
        RecordingRoot root(W, H);
        CWidget* top = AddWidget(&root, {7, 5, 75, 58});
        SetPaint(top, 0x80405060u);
        CWidget* partly = AddWidget(top, {10, 10, 50, 50});
        SetPaint(partly, 0x60C08020u);
        const gCRect left{0, 0, 20, 40};
        ASSERT_EQ(partly->AddOpaqueRect(&left), 0);
        CWidget* front = AddWidget(top, {30, 10, 60, 50});
        SetPaint(front, 0x7020E0A0u);
        // The overlay effect runs across the top of the widget tree over the translucent children.
        ASSERT_EQ(top->AttachEffectOverlay(new TestEffect({0, 0, 68, 20}, 0x50FF00FFu), 1, 0), 0);
        ExpectShortcutMatchesFullPass(&root, all, W, H, 1);
        ExpectShortcutMatchesFullPass(top, top->extentRect, W, H, 2);
    }
    {
        // A widget with an opaque part in a half-transparent pane fades with the pane.
        RecordingRoot root(W, H);
        CWidget* pane = AddWidget(&root, {0, 0, 60, 60});
        pane->opacity = 128;
        CWidget* solid = AddWidget(pane, {10, 10, 30, 30});
        SetPaint(solid, 0xFFFFFFFFu);
        const gCRect whole{0, 0, 20, 20};
        ASSERT_EQ(solid->AddOpaqueRect(&whole), 0);
        ExpectShortcutMatchesFullPass(&root, all, W, H, 3);
    }
    {
        // An opaque top with an effect beyond its frame.
        RecordingRoot root(W, H);
        CWidget* top = AddWidget(&root, {20, 20, 50, 50});
        top->opaque = 1;
        SetPaint(top, 0xFF102030u);
        ASSERT_EQ(top->AttachEffectUnder(new TestEffect({-10, -10, 40, 40}, 0x80FFFFFFu), 0, 0), 0);
        ExpectShortcutMatchesFullPass(top, top->extentRect, W, H, 4);
    }
}

// ---- Moving pixels ----

// The queued copies, replayed on a bitmap in order, deliver every source pixel to its destination.
TEST(WidgetScrolling, CopiesNeverOverwriteALaterSource)
{
    constexpr int32_t W = 80, H = 80;
    // Each seed builds up to 12 rectangles starting between 8 and 48 and shifts them by at most 8
    // each way, so sources and destinations stay inside the 80 × 80 screen.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        TreeRandom rnd{seed * 2654435761u};
        RecordingRoot root(W, H);
        CWidget* w = AddWidget(&root, {0, 0, W, H});
        CRegion region;
        const int32_t n = rnd.Range(1, 12);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = rnd.Range(8, 48), y = rnd.Range(8, 48);
            ASSERT_EQ(region.AddRect({x, y, x + rnd.Range(1, 12), y + rnd.Range(1, 12)}), 0);
        }
        const gCPoint delta{rnd.Range(-8, 8), rnd.Range(-8, 8)};
        ASSERT_EQ(w->ScrollRects(&region, &delta), 0);

        std::vector<uint32_t> screen(W * H);
        // Each pixel starts as its own index, so after the copies every destination can name the
        // source it came from.
        for (int32_t i = 0; i < W * H; ++i) screen[size_t(i)] = uint32_t(i);
        int32_t queued = 0;
        for (const CBackdropScroll& s : root.scrolls) {
            EXPECT_EQ(s.delta, delta);
            queued += (s.rect.right - s.rect.left) * (s.rect.bottom - s.rect.top);
            // The block is read in full before any of it is written, as a real copy of one
            // rectangle would; only the order between rectangles can then lose pixels.
            std::vector<uint32_t> block;
            for (int32_t y = s.rect.top; y < s.rect.bottom; ++y)
                for (int32_t x = s.rect.left; x < s.rect.right; ++x) block.push_back(screen[size_t(y * W + x)]);
            size_t k = 0;
            for (int32_t y = s.rect.top; y < s.rect.bottom; ++y)
                for (int32_t x = s.rect.left; x < s.rect.right; ++x)
                    screen[size_t((y + delta.y) * W + x + delta.x)] = block[k++];
        }
        int32_t area = 0;
        for (const gCRect& r : RegionRects(region)) {
            area += (r.right - r.left) * (r.bottom - r.top);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    ASSERT_EQ(screen[size_t((y + delta.y) * W + x + delta.x)], uint32_t(y * W + x)) << "seed " << seed;
        }
        // Queued area equal to the region's area means no pixel is copied twice or left out.
        EXPECT_EQ(queued, area);
    }
}

// A directBlit widget moving under a front sibling: only what is visible before and after the
// move is shifted; the rest of the old and new areas is repainted.
TEST(WidgetScrolling, MoveShiftsOnlyWhatShowsBeforeAndAfter)
{
    RecordingRoot root(100, 100);
    CWidget* moving = AddWidget(&root, {10, 10, 30, 30});
    (void)AddWidget(&root, {25, 10, 45, 30}); // in front
    const gCRect from{10, 10, 30, 30}, to{15, 10, 35, 30};
    ASSERT_EQ(moving->MoveRect(&from, &to), 0);
    ASSERT_EQ(root.scrolls.size(), 1u);
    // Before the move the front sibling hides x from 25 on, and afterwards the moved widget's x
    // 10..20 appears from 15..25, so only {10,10,20,30} is both visible and shifted by 5.
    EXPECT_EQ(root.scrolls[0].rect, (gCRect{10, 10, 20, 30}));
    EXPECT_EQ(root.scrolls[0].delta, (gCPoint{5, 0}));
    // Coverage counts repeats, so the strip the widget leaves, {10,10,15,30}, and the area under
    // the front sibling, {25,10,35,30}, must each be repainted exactly once.
    EXPECT_EQ(Coverage(root.dirty, 100, 100), Coverage({{10, 10, 15, 30}, {25, 10, 35, 30}}, 100, 100));

    // Under a hidden ancestor nothing of it is on screen: nothing is shifted.
    RecordingRoot root2(100, 100);
    CWidget* pane = AddWidget(&root2, {0, 0, 100, 100}, 0);
    CWidget* inside = AddWidget(pane, {10, 10, 30, 30});
    ASSERT_EQ(inside->MoveRect(&from, &to), 0);
    EXPECT_TRUE(root2.scrolls.empty());

    // Only the part inside every ancestor's frame is shifted.
    RecordingRoot root3(100, 100);
    CWidget* clip = AddWidget(&root3, {0, 0, 50, 50});
    // Holder lies at 20 in root coordinates and wide reaches to 80, but clip ends at 50, so only x
    // 20..50 may be shifted.
    CWidget* holder = AddWidget(clip, {20, 0, 100, 50}); // sticks out of clip
    CWidget* wide = AddWidget(holder, {0, 0, 60, 20});
    const gCRect wFrom{0, 0, 60, 20}, wTo{0, 5, 60, 25};
    ASSERT_EQ(wide->MoveRect(&wFrom, &wTo), 0);
    ASSERT_EQ(root3.scrolls.size(), 1u);
    EXPECT_EQ(root3.scrolls[0].rect, (gCRect{20, 0, 50, 20}));
}

// A shift that the root cannot queue has its destination repainted instead.
TEST(WidgetScrolling, RefusedScrollRepaintsTheDestination)
{
    RecordingRoot root(100, 100);
    root.refuseScrolls = true;
    CWidget* w = AddWidget(&root, {0, 0, 100, 100});
    CRegion region({10, 10, 20, 20});
    const gCPoint delta{3, 4};
    ASSERT_EQ(w->ScrollRects(&region, &delta), 0);
    // The region {10,10,20,20} moved by {3,4} is {13,14,23,24}, which is repainted in place of the
    // refused copy.
    EXPECT_EQ(root.dirty, (std::vector<gCRect>{{13, 14, 23, 24}}));
}

// Front areas come back in the moved widget's parent's coordinates from every level.
TEST(WidgetScrolling, FrontAreasFromEveryLevelInTheParentsCoordinates)
{
    // G is at 100,100 in the root and P at 10,20 in G, so a rectangle in G coordinates moves by
    // −10,−20 into P's, and one in root coordinates by −110,−120.
    RecordingRoot root(400, 400);
    CWidget* g = AddWidget(&root, {100, 100, 300, 300});
    CWidget* p = AddWidget(g, {10, 20, 150, 150});
    CWidget* w = AddWidget(p, {0, 0, 30, 30});
    (void)AddWidget(p, {5, 5, 15, 15});                     // W's front sibling, P coordinates
    (void)AddWidget(g, {60, 60, 70, 70});                   // P's front sibling, G coordinates
    CWidget* frontPlain = AddWidget<CWidget>(g, {0, 100, 50, 150});
    (void)AddWidget(frontPlain, {1, 2, 11, 12});            // inside a plain front sibling
    (void)AddWidget(frontPlain, {20, 20, 30, 30}, 0);       // hidden: not in front
    (void)AddWidget(&root, {150, 150, 160, 160});           // G's front sibling, root coordinates
    (void)AddWidget(&root, {0, 0, 5, 5}, 0);                // hidden
    ASSERT_EQ(g->AttachEffectOverlay(new TestEffect({0, 0, 8, 8}, 0), 0, 0), 0);
    CRegion front;
    const gCPoint none{};
    ASSERT_EQ(w->CollectFrontRects(&front, &none), 0);
    // P's front sibling {60,60,70,70} becomes {50,40,60,50}; the front plain widget's child at
    // 0,100 plus 1,2 becomes {-9,82,1,92}; the root's {150,150,160,160} becomes {40,30,50,40}; G's
    // overlay {0,0,8,8} becomes {-10,-20,-2,-12}. Hidden widgets add nothing.
    EXPECT_EQ(Area(RegionRects(front), 400, 400),
              Area({{5, 5, 15, 15}, {50, 40, 60, 50}, {-9, 82, 1, 92}, {40, 30, 50, 40}, {-10, -20, -2, -12}},
                   400, 400));
    // The last two do not show in the area above; compare their places exactly.
    bool sawNegative = false;
    for (const gCRect& r : RegionRects(front)) sawNegative |= r == gCRect{-10, -20, -2, -12};
    EXPECT_TRUE(sawNegative) << "G's overlay effect, moved into P's coordinates";
}

// ---- Effects ----

TEST(WidgetEffects, PlacesRejectIndexesOutsideTheGroup)
{
    CWidget w;
    // Index 4 is refused here while index 3 is accepted in AttachingReplacesAndOwns.
    for (const int32_t index : {-1, 4, 1000}) {
        TestEffect effect({0, 0, 1, 1}, 0);
        EXPECT_EQ(w.AttachEffectUnder(&effect, index, 0), 6);
        EXPECT_EQ(w.AttachEffectOver(&effect, index, 0), 6);
        EXPECT_EQ(w.AttachEffectOverlay(&effect, index, 0), 6);
        // A refused effect is not taken over, so it stays a stack object the test still owns.
        EXPECT_EQ(effect.owner, nullptr) << "the caller keeps it";
        EXPECT_EQ(w.GetEffectUnder(index), nullptr);
        EXPECT_EQ(w.GetEffectOver(index), nullptr);
        EXPECT_EQ(w.GetEffectOverlay(index), nullptr);
        w.DeleteEffectUnder(index);
        w.DeleteEffectOver(index);
        w.DeleteEffectOverlay(index);
    }
    // A null effect is refused with the same code as a bad index.
    EXPECT_EQ(w.AttachEffectOver(nullptr, 0, 0), 6);
}

TEST(WidgetEffects, AttachingReplacesAndOwns)
{
    RecordingRoot root(100, 100);
    CWidget* w = AddWidget(&root, {10, 10, 30, 30});
    // The deletion counter is global across tests, so only the change from this value is compared.
    const int32_t before = *TestEffect::deletions();
    auto* first = new TestEffect({-5, 0, 20, 20}, 0);
    ASSERT_EQ(w->AttachEffectOver(first, 3, 0), 0);
    EXPECT_EQ(first->owner, w);
    EXPECT_EQ(first->GetGroup(), kEffectOver);
    // The shape {-5,0,20,20} from frame origin 10,10 reaches 5 on the left, so the extent grows to
    // {5,10,30,30}.
    EXPECT_EQ(w->extentRect, (gCRect{5, 10, 30, 30}));
    ASSERT_EQ(w->AttachEffectOver(first, 3, 0), 0) << "attaching it again keeps it";
    EXPECT_EQ(*TestEffect::deletions(), before);
    auto* second = new TestEffect({0, 0, 20, 25}, 0);
    ASSERT_EQ(w->AttachEffectOver(second, 3, 0), 0);
    // Replacing an effect in a taken place deletes the old one, once.
    EXPECT_EQ(*TestEffect::deletions(), before + 1);
    EXPECT_EQ(w->GetEffectOver(3), second);
    // With the first effect gone, only the new shape counts: 10 + 25 = 35 at the bottom, and the
    // left edge goes back to 10.
    EXPECT_EQ(w->extentRect, (gCRect{10, 10, 30, 35}));
    ASSERT_EQ(w->AttachEffectUnder(second, 0, 0), 0) << "moving within the widget leaves one place";
    EXPECT_EQ(w->GetEffectOver(3), nullptr);
    EXPECT_EQ(w->GetEffectUnder(0), second);
}

TEST(WidgetEffects, FindEffectClimbsToAncestors)
{
    RecordingRoot root(100, 100);
    CWidget* a = AddWidget(&root, {0, 0, 50, 50});
    CWidget* b = AddWidget(a, {0, 0, 20, 20});
    CWidget* c = AddWidget(b, {0, 0, 10, 10});
    auto* onA = new TestEffect({}, 0, gFourCC("shfx"));
    auto* onB = new TestEffect({}, 0, gFourCC("glfx"));
    ASSERT_EQ(a->AttachEffectOverlay(onA, 2, 0), 0);
    ASSERT_EQ(b->AttachEffectUnder(onB, 1, 0), 0);
    // The search starts at c and rises through b to a, across all three groups.
    EXPECT_EQ(c->FindEffect(gFourCC("shfx")), onA);
    EXPECT_EQ(c->FindEffect(gFourCC("glfx")), onB);
    EXPECT_EQ(c->FindEffect(gFourCC("ctfx")), nullptr);
}

TEST(WidgetEffects, DeletingKeepsTheExtentUntilBoundsAreUpdated)
{
    RecordingRoot root(100, 100);
    CWidget* w = AddWidget(&root, {10, 10, 30, 30});
    ASSERT_EQ(w->AttachEffectUnder(new TestEffect({-4, -4, 24, 24}, 0), 0, 0), 0);
    EXPECT_EQ(w->extentRect, (gCRect{6, 6, 34, 34}));
    w->DeleteEffectUnder(0);
    EXPECT_EQ(w->GetEffectUnder(0), nullptr);
    // Deleting alone leaves the extent at 10 − 4 = 6 to 10 + 24 = 34; only UpdateEffectBounds
    // shrinks it back to the frame.
    EXPECT_EQ(w->extentRect, (gCRect{6, 6, 34, 34}));
    w->UpdateEffectBounds();
    EXPECT_EQ(w->extentRect, (gCRect{10, 10, 30, 30}));
}

// A smaller shape leaves pixels behind that must be repainted.
TEST(WidgetEffects, ShrinkingEffectRepaintsTheAreaItLeaves)
{
    RecordingRoot root(100, 100);
    CWidget* w = AddWidget(&root, {20, 20, 40, 40});
    auto* effect = new TestEffect({-10, -10, 30, 30}, 0);
    ASSERT_EQ(w->AttachEffectUnder(effect, 0, 0), 0);
    root.Forget();
    effect->shape = {-2, -2, 22, 22};
    ASSERT_EQ(w->PrepareEffect(effect, 1), 0);
    // The new shape {-2,-2,22,22} from 20,20 gives {18,18,42,42}.
    EXPECT_EQ(w->extentRect, (gCRect{18, 18, 42, 42}));
    // The dirty area is the old extent {10,10,50,50} in full, which holds the new one, with one
    // flush.
    EXPECT_EQ(Area(root.dirty, 100, 100), Area({{10, 10, 50, 50}}, 100, 100));
    EXPECT_EQ(root.flushes, 1);
}

TEST(WidgetEffects, GroupsPaintOutsideTheirHiddenParts)
{
    RecordingRoot root(30, 30, 0xFF000000u);
    CWidget* w = AddWidget(&root, {0, 0, 30, 30});
    auto* effect = new TestEffect({0, 0, 30, 30}, 0xFFFFFFFFu);
    ASSERT_EQ(w->AttachEffectOverlay(effect, 0, 0), 0);
    // Marks a part of the effect, and the render below must leave exactly that part unpainted by
    // the group.
    ASSERT_EQ(effect->InvalidateRect({10, 10, 20, 20}, 0), 0);
    CImage image(30, 30);
    const gCRect all{0, 0, 30, 30};
    ASSERT_EQ(root.RenderTree(&all, &image, 255), 0);
    EXPECT_EQ(PixelAt(image, 5, 5), 0xFFFFFFFFu);
    // Inside the marked part the black background shows, while white paints on both sides of it.
    EXPECT_EQ(PixelAt(image, 15, 15), 0xFF000000u);
    EXPECT_EQ(PixelAt(image, 25, 15), 0xFFFFFFFFu);
}
