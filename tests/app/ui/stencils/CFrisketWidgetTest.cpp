/*
 * Exercises the stencil widget in isolation and against small doubles. The doubles are an
 * OwnerDouble acting as the stencil's manager and view, a RecordingHost that keeps child widgets
 * and every rectangle invalidated on it, and TargetDouble objects installed as the global backdrop
 * and backbone targets. Settings, geometry and mask rasterization are checked with worked
 * coordinates. The message tests check what reaches those targets. The fade tests drive the
 * stencil's heartbeat with a fake clock. Every test that sets a manager clears it again before the
 * stencil goes away.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCString.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/Clock.h"
#include "framework/platform/ImageCodecs.h"
#include "tests/app/ui/stencils/FrisketOwnerDouble.h"
#include "tests/app/ui/stencils/ShippedSystemResources.h"

namespace {

using frisket::OwnerDouble;
using frisket::RecordingHost;

// The user-interface or document target of a test: records what it is sent and answers the tool query.
class TargetDouble : public gCCmdTarget {
public:
    // Each message is appended to the log, so counts and order can be checked afterwards. It
    // always answers success, so a sender never takes a failure path because of this double.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        messages.push_back(message);
        // For a rotation message the value is a pointer to a RotationRecord; only its turns are
        // kept, in arrival order, for tests to compare against.
        if (message == CFrisketWidget::kMsgStencilRotation)
            turns.push_back(gMessagePointer<CFrisketWidget::RotationRecord>(value)->turns);
        // A tool query is answered by writing toolId into the int the value points at, which is
        // how the stencil learns the current tool.
        if (message == kMsgGetToolId) gMessagePointer<int32_t>(value)[0] = toolId;
        return kResultSuccess;
    }
    // A linear scan of the log: a message sent twice counts 2, and one never sent counts 0.
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (uint32_t m : messages) n += m == message ? 1 : 0;
        return n;
    }
    std::vector<uint32_t> messages;
    std::vector<float> turns;
    // Defaults to 0 and is what every tool query gets until a test sets it.
    int32_t toolId = 0;
};

// Installs both global targets for one scope and puts both back to null on destruction. It must be
// declared after the doubles it points at, so it is destroyed first and no message can reach a
// destroyed double.
class ScopedTargets {
public:
    ScopedTargets(gCCmdTarget* backdrop, gCCmdTarget* backbone)
    {
        gSetBackdropTarget(backdrop);
        gSetBackboneTarget(backbone);
    }
    ~ScopedTargets()
    {
        gSetBackdropTarget(nullptr);
        gSetBackboneTarget(nullptr);
    }
};

// An 8-bit source: dark (covered) inside a border, white around it.
CImage8* FramedSource(int32_t w, int32_t h, int32_t border)
{
    // The image is returned bare; the one caller hands it straight to SetImage and never deletes
    // it.
    auto* image = new CImage8(w, h);
    CImNav8 nav(image, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Example with w 100, h 60, border 10: x in 10..89 and y in 10..49 get 0, and
            // everything else gets 255.
            const bool inside = x >= border && y >= border && x < w - border && y < h - border;
            nav.Row(y)[x] = inside ? 0 : 255;
        }
    return image;
}

std::unique_ptr<CImage8> RulerMask(CFrisketWidget& ruler, int32_t w, int32_t h)
{
    auto mask = std::make_unique<CImage8>(w, h);
    // The clip rectangle is the whole image; a failure is a non-fatal expectation, and the mask is
    // returned anyway.
    EXPECT_EQ(ruler.RasterizeRulerMask(mask.get(), 0, 0, w, h), kResultSuccess);
    return mask;
}

// Rows are compared through the navigator for exactly width bytes, so any padding beyond a row's
// pixels never affects the result.
bool SamePixels(CImage8& a, CImage8& b)
{
    if (a.width != b.width || a.height != b.height) return false;
    CImNav8 na(&a, nullptr), nb(&b, nullptr);
    for (int32_t y = 0; y < na.height; ++y)
        if (std::memcmp(na.Row(y), nb.Row(y), size_t(na.width)) != 0) return false;
    return true;
}

} // namespace

TEST(FrisketWidget, NewStencilHasTheDefaultsAndTheNextSerial)
{
    CFrisketWidget first;
    CFrisketWidget stencil;
    EXPECT_EQ(stencil.GetKind(), CFrisketWidget::kKindNone);
    EXPECT_EQ(stencil.GetMode(), 0);
    // These defaults equal what SetMode(0) sets in ModeSetsTintAndLevelTogether, and opacity
    // starts equal to the level.
    EXPECT_EQ(stencil.GetTint(), 0xFFFF0909u);
    EXPECT_EQ(stencil.GetLevel(), 180);
    EXPECT_EQ(stencil.GetOpacity(), 180);
    EXPECT_EQ(stencil.GetScale(), 1.0f);
    EXPECT_EQ(stencil.GetRotation(), 0.0f);
    EXPECT_EQ(stencil.GetRulerLength(), 350.0f);
    EXPECT_EQ(stencil.GetFirstEdgeUnit(), 0);
    EXPECT_EQ(stencil.GetSecondEdgeUnit(), 1);
    EXPECT_EQ(stencil.aspect, 1.0f);
    EXPECT_EQ(stencil.GetShownOnRead(), 1);
    // A new stencil starts dirty; UpdateGeometry clears the flag, as
    // FrameFollowsTheRulerAndShrinksOutsideTheView shows.
    EXPECT_EQ(stencil.IsDirty(), 1);
    // Two stencils built in a row get consecutive serials, and NextSerial reports the value one
    // past the latest.
    EXPECT_EQ(stencil.GetSerial(), first.GetSerial() + 1);
    EXPECT_EQ(CFrisketWidget::NextSerial(), stencil.GetSerial() + 1);
}

// SetKind only accepts the ruler kind here; the image kind comes from SetImage instead. A refused
// call leaves the kind as it was.
TEST(FrisketWidget, KindRefusesNoneAndImage)
{
    CFrisketWidget stencil;
    EXPECT_EQ(stencil.SetKind(CFrisketWidget::kKindImage), kResultBadParameter);
    EXPECT_EQ(stencil.SetKind(CFrisketWidget::kKindNone), kResultBadParameter);
    EXPECT_EQ(stencil.GetKind(), CFrisketWidget::kKindNone);
    EXPECT_EQ(stencil.SetKind(CFrisketWidget::kKindRuler), kResultSuccess);
    EXPECT_EQ(stencil.GetKind(), CFrisketWidget::kKindRuler);
}

// Stored rotation is folded into [0, 1): 1.25 gives 0.25 and -0.25 gives 0.75. The -1e-9 case must
// give 0, not a float that rounds up to 1.0; EXPECT_LT holds the open upper bound for every case.
TEST(FrisketWidget, RotationIsKeptWithinOneTurn)
{
    const struct {
        float turns, stored;
    } cases[] = {{1.25f, 0.25f}, {-0.25f, 0.75f}, {2.0f, 0.0f}, {0.5f, 0.5f}, {-1.0f, 0.0f}, {-1e-9f, 0.0f}};
    for (const auto& c : cases) {
        CFrisketWidget stencil;
        EXPECT_EQ(stencil.SetRotation(c.turns, 0, 0), kResultSuccess);
        EXPECT_FLOAT_EQ(stencil.GetRotation(), c.stored) << c.turns;
        EXPECT_LT(stencil.GetRotation(), 1.0f);
    }
}

// The floor depends on the mask bounds. With empty bounds any request below 0.001, negatives
// included, is raised to 0.001. With 200 by 100 bounds 0.05 becomes 0.1, while 0.1 and 3.0 are
// kept.
TEST(FrisketWidget, ScaleHasALowerLimitFromTheSourceBounds)
{
    const struct {
        gCRect bounds;
        float asked, kept;
    } cases[] = {
        {{0, 0, 0, 0}, 0.001f, 0.001f}, {{0, 0, 0, 0}, 0.0001f, 0.001f}, {{0, 0, 0, 0}, -3.0f, 0.001f},
        {{0, 0, 200, 100}, 0.05f, 0.1f}, {{0, 0, 200, 100}, 0.1f, 0.1f},  {{0, 0, 200, 100}, 3.0f, 3.0f},
    };
    for (const auto& c : cases) {
        CFrisketWidget stencil;
        stencil.maskBounds = c.bounds;
        EXPECT_EQ(stencil.SetScale(c.asked, 0, 0), kResultSuccess);
        EXPECT_FLOAT_EQ(stencil.GetScale(), c.kept) << c.bounds.right << " " << c.asked;
    }
}

// The pivot is position plus offset. Scaling by 2 turns the offset (10, 0) into (20, 0) and moves
// the position to (-10, 0), so the pivot stays at (10, 0). A quarter turn then rotates the offset
// to (0, 20) while the sum stays put.
TEST(FrisketWidget, ScalingAndTurningKeepThePivotWhereItIs)
{
    OwnerDouble owner;
    CFrisketWidget stencil;
    stencil.manager = &owner;
    const gCFPoint offset{10.0f, 0.0f};
    EXPECT_EQ(stencil.SetPivotOffset(&offset, 0), kResultSuccess);
    EXPECT_EQ(stencil.SetScale(2.0f, 1, 0), kResultSuccess);
    EXPECT_EQ(stencil.GetPivotOffset(), (gCFPoint{20.0f, 0.0f}));
    EXPECT_EQ(stencil.GetStencilPosition(), (gCFPoint{-10.0f, 0.0f}));

    const gCFPoint pivot = stencil.GetStencilPosition() + stencil.GetPivotOffset();
    EXPECT_EQ(stencil.SetRotation(0.25f, 1, 0), kResultSuccess);
    const gCFPoint after = stencil.GetStencilPosition() + stencil.GetPivotOffset();
    EXPECT_NEAR(after.x, pivot.x, 1e-4f);
    EXPECT_NEAR(after.y, pivot.y, 1e-4f);
    // A quarter turn clockwise takes the offset from the right to below the centre.
    EXPECT_NEAR(stencil.GetPivotOffset().x, 0.0f, 1e-4f);
    EXPECT_NEAR(stencil.GetPivotOffset().y, 20.0f, 1e-4f);
    // Mirrors the fixture's TearDown: the stencil lets go of the owner before either is destroyed.
    stencil.manager = nullptr;
}

// The mode 0 case first switches to mode 1, so setting 0 is a real change back. Opacity follows
// the level in every case.
TEST(FrisketWidget, ModeSetsTintAndLevelTogether)
{
    const struct {
        int32_t mode;
        uint32_t tint;
        int32_t level;
    } cases[] = {{1, 0xFFFFFFFFu, 200}, {2, 0xFF4CADFFu, 180}, {0, 0xFFFF0909u, 180}};
    for (const auto& c : cases) {
        CFrisketWidget stencil;
        if (c.mode == 0) ASSERT_EQ(stencil.SetMode(1, 0), kResultSuccess);
        EXPECT_EQ(stencil.SetMode(c.mode, 0), kResultSuccess);
        EXPECT_EQ(stencil.GetMode(), c.mode);
        EXPECT_EQ(stencil.GetTint(), c.tint);
        EXPECT_EQ(stencil.GetLevel(), c.level);
        EXPECT_EQ(stencil.GetOpacity(), c.level);
    }
    CFrisketWidget other;
    ASSERT_EQ(other.SetMode(1, 0), kResultSuccess);
    // An unknown mode is stored as given but leaves the tint and level of the previous mode in
    // place.
    EXPECT_EQ(other.SetMode(7, 0), kResultSuccess);
    EXPECT_EQ(other.GetMode(), 7);
    EXPECT_EQ(other.GetTint(), 0xFFFFFFFFu);
    EXPECT_EQ(other.GetLevel(), 200);
}

// A ruler stencil on the owner double's view (1000 by 800 canvas, centre at 700, 600 in the view).
class FrisketRuler : public ::testing::Test {
protected:
    // Declared before the ruler, so members destroyed in reverse order leave the owner alive while
    // the ruler is torn down.
    OwnerDouble owner;
    CFrisketWidget ruler;

    void SetUp() override
    {
        ruler.manager = &owner;
        ASSERT_EQ(ruler.SetKind(CFrisketWidget::kKindRuler), kResultSuccess);
    }
    // The ruler lets go of its owner before it is destroyed, as in the program's own teardown.
    void TearDown() override { ruler.manager = nullptr; }
};

// At scale 2 the ruler is 700 by 130 about (500, 400): 150..850 by 335..465, widened by 2 on each
// side to 148..852 by 333..467. A quarter turn swaps the spans. At zoom 0.01, 10 by 2 view pixels
// become 1000 by 200 canvas pixels, 0..1000 by 300..500, then widened by 2.
TEST_F(FrisketRuler, CanvasBoundsOfARulerUnturnedAndTurned)
{
    ASSERT_EQ(ruler.SetScale(2.0f, 0, 0), kResultSuccess);
    gCRect bounds;
    ruler.GetCanvasBounds(&bounds);
    EXPECT_EQ(bounds, (gCRect{148, 333, 852, 467}));
    ASSERT_EQ(ruler.SetRotation(0.25f, 0, 0), kResultSuccess);
    ruler.GetCanvasBounds(&bounds);
    EXPECT_EQ(bounds, (gCRect{433, 48, 567, 752}));

    // Zoomed far out a ruler keeps 10 by 2 view pixels: 1000 by 200 canvas pixels.
    owner.view.zoom = 0.01f;
    ASSERT_EQ(ruler.SetRotation(0.0f, 0, 0), kResultSuccess);
    ASSERT_EQ(ruler.SetScale(1.0f, 0, 0), kResultSuccess);
    ruler.GetCanvasBounds(&bounds);
    EXPECT_EQ(bounds, (gCRect{-2, 298, 1002, 502}));
}

// Rotation is written straight into the field, bypassing SetRotation's folding, so the rasterizer
// itself must treat a turn and that turn plus or minus a half alike. The 0.499995 pair checks that
// a near-half turn lands on the same pixels as 0.
TEST_F(FrisketRuler, RulerMaskIsTheSameAfterHalfATurn)
{
    const struct {
        float a, b;
    } pairs[] = {{0.5f, 0.0f}, {-0.25f, 0.25f}, {0.499995f, 0.0f}, {0.625f, 0.125f}};
    for (const auto& p : pairs) {
        ruler.rotation = p.a;
        auto first = RulerMask(ruler, 1000, 800);
        ruler.rotation = p.b;
        auto second = RulerMask(ruler, 1000, 800);
        EXPECT_TRUE(SamePixels(*first, *second)) << p.a << " against " << p.b;
    }
}

// At scale 1 the bar spans x 325..675 and y about 367..433. Rasterizing keeps the larger of old
// and new values: 255 stays, 77 outside the bar is untouched, and 250 on the partly covered edge
// is not lowered. Points at x 320, y 360 and y 440 are outside and stay 0.
TEST_F(FrisketRuler, RulerMaskCoversTheBarAndKeepsLargerValues)
{
    // 350 by 65 about (500, 400).
    CImage8 mask(1000, 800);
    {
        CImNav8 nav(&mask, nullptr);
        nav.Row(400)[500] = 255;
        nav.Row(10)[10] = 77;  // another stencil's, outside the ruler
        nav.Row(400)[325] = 250; // on the ruler's left edge, above the edge's coverage
    }
    ASSERT_EQ(ruler.RasterizeRulerMask(&mask, 0, 0, 1000, 800), kResultSuccess);
    CImNav8 nav(&mask, nullptr);
    EXPECT_EQ(nav.Row(400)[500], 255);
    EXPECT_EQ(nav.Row(380)[600], 255);
    EXPECT_EQ(nav.Row(10)[10], 77);
    EXPECT_EQ(nav.Row(400)[325], 250);
    EXPECT_EQ(nav.Row(400)[320], 0);
    EXPECT_EQ(nav.Row(360)[500], 0);
    EXPECT_EQ(nav.Row(440)[500], 0);

    // The clip rectangle limits what is written; a turned ruler still fills its middle.
    CImage8 clipped(1000, 800);
    // The right clip edge is exclusive: column 499 is written and column 500 is left at 0.
    ASSERT_EQ(ruler.RasterizeRulerMask(&clipped, 0, 0, 500, 800), kResultSuccess);
    CImNav8 cn(&clipped, nullptr);
    EXPECT_EQ(cn.Row(400)[499], 255);
    EXPECT_EQ(cn.Row(400)[500], 0);
    ruler.rotation = 0.125f;
    auto turned = RulerMask(ruler, 1000, 800);
    CImNav8 tn(turned.get(), nullptr);
    EXPECT_EQ(tn.Row(400)[500], 255);
    // (600, 500) lies 100, 100 from the centre on the one-eighth-turn diagonal, about 141 pixels
    // along a length whose half is 175. (600, 300) lies across the bar, so it stays 0.
    EXPECT_EQ(tn.Row(500)[600], 255); // along the turned length, 45 degrees down to the right
    EXPECT_EQ(tn.Row(300)[600], 0);

    // A mask without pixels is never written.
    CImage8 empty;
    // A mask with no pixels is refused with kResultNoMemory before any drawing.
    EXPECT_EQ(ruler.RasterizeRulerMask(&empty, 0, 0, 1000, 800), kResultNoMemory);
}

TEST(FrisketWidget, InvalidationFollowsTheOutlineInTenBands)
{
    CFrisketWidget alone;
    const gCFPoint point[4] = {{10, 10}, {10, 10}, {10, 10}, {10, 10}};
    // With no parent there is nothing to invalidate, and the call returns quietly.
    alone.InvalidateQuad(point); // no parent: nothing, and no crash

    RecordingHost host;
    // The stencil is handed to the host and never deleted by the test; the host's rectangle log is
    // cleared after insertion so only InvalidateQuad's rectangles are compared.
    auto* stencil = new CFrisketWidget;
    ASSERT_EQ(host.InsertChild(stencil, 0), kResultSuccess);
    host.rects.clear();
    stencil->InvalidateQuad(point);
    // A quad collapsed to the point (10, 10) still yields two one-row bands, each widened to x
    // 9..12.
    EXPECT_EQ(host.rects, (std::vector<gCRect>{{9, 9, 12, 10}, {9, 10, 12, 11}}));

    host.rects.clear();
    const gCFPoint box[4] = {{0, 0}, {100, 0}, {100, 20}, {0, 20}};
    stencil->InvalidateQuad(box);
    // A 100 by 20 box is split into ten bands, each covering the box's x span plus margin, from
    // the top row to the bottom edge.
    ASSERT_EQ(host.rects.size(), 10u);
    EXPECT_EQ(host.rects.front(), (gCRect{-1, 0, 102, 1}));
    EXPECT_EQ(host.rects.back(), (gCRect{-1, 18, 102, 21}));

    // A diamond: the middle bands are wider than the top one.
    host.rects.clear();
    const gCFPoint diamond[4] = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
    stencil->InvalidateQuad(diamond);
    ASSERT_EQ(host.rects.size(), 10u);
    // The bands follow the outline's width at their height, so the diamond's top band is narrower
    // than its middle one.
    EXPECT_LT(host.rects[0].right - host.rects[0].left, host.rects[4].right - host.rects[4].left);
}

TEST_F(FrisketRuler, RulerEndZonesReachNineteenPixelsOffTheCentreLine)
{
    ruler.SetOpaqueThreshold(10);
    // Geometry must be brought up to date before hit testing, because GetPosition gives the
    // widget's top-left used to make local coordinates.
    ASSERT_EQ(ruler.UpdateGeometry(0), kResultSuccess);
    // Centre (500, 400) on the canvas is (700, 600) in the view; the ruler is 350 long.
    const gCPoint topLeft = ruler.GetPosition();
    const auto local = [&](int32_t vx, int32_t vy) { return gCPoint{vx - topLeft.x, vy - topLeft.y}; };
    // 170 along the length is inside the 175 half length. A point 19 off the centre line is in the
    // far end zone, and one 20 off is not.
    gCPoint p = local(700 + 170, 600 + 19);
    EXPECT_EQ(ruler.RulerEndAt(&p), CFrisketWidget::kEndFar);
    p = local(700 + 170, 600 + 20);
    EXPECT_EQ(ruler.RulerEndAt(&p), CFrisketWidget::kEndNone);
    p = local(700 - 170, 600 - 19);
    EXPECT_EQ(ruler.RulerEndAt(&p), CFrisketWidget::kEndStart);
    p = local(700, 600);
    EXPECT_EQ(ruler.RulerEndAt(&p), CFrisketWidget::kEndNone);
    // 200 along the length is past the ruler's end, so no end zone is reported even though it is
    // level with the centre line.
    p = local(700 + 200, 600); // off the ruler: the hit test refuses it
    EXPECT_EQ(ruler.RulerEndAt(&p), CFrisketWidget::kEndNone);
}

TEST_F(FrisketRuler, FrameFollowsTheRulerAndShrinksOutsideTheView)
{
    ASSERT_EQ(ruler.UpdateGeometry(0), kResultSuccess);
    // 350 by 65 about (700, 600), edges rounded to even, 2 pixels around.
    EXPECT_EQ(ruler.frameRect, (gCRect{523, 566, 877, 634}));
    EXPECT_EQ(ruler.IsDirty(), 0);
    ASSERT_NE(ruler.GetImage(), nullptr);
    EXPECT_EQ(ruler.GetImage()->width, 354);

    const gCFPoint far{5000.0f, 5000.0f};
    ASSERT_EQ(ruler.SetPosition(&far, 1), kResultSuccess);
    // Far outside the view the frame collapses to a 2 by 2 rectangle at (-200, -200) instead of
    // following the ruler. Moving back restores the full frame.
    EXPECT_EQ(ruler.frameRect, (gCRect{-200, -200, -198, -198}));
    const gCFPoint back{0.0f, 0.0f};
    ASSERT_EQ(ruler.SetPosition(&back, 1), kResultSuccess);
    EXPECT_EQ(ruler.frameRect, (gCRect{523, 566, 877, 634}));

    // Zoomed far out the ruler still shows 10 by 2 view pixels.
    owner.view.zoom = 0.01f;
    owner.offset = {600.0f, 500.0f};
    ASSERT_EQ(ruler.UpdateGeometry(0), kResultSuccess);
    // The 10 by 2 view-pixel minimum plus 2 pixels on each side.
    EXPECT_EQ(ruler.GetWidth(), 10 + 4);
    EXPECT_EQ(ruler.GetHeight(), 2 + 4);
}

TEST(FrisketWidget, ImageStencilKeepsItsSourceAndDrawsItsCoverage)
{
    OwnerDouble owner;
    CFrisketWidget stencil;
    stencil.manager = &owner;
    // Null and zero-sized images are both refused, and the kind stays unchanged.
    EXPECT_EQ(stencil.SetImage(nullptr), kResultBadParameter);
    CImage8 empty;
    EXPECT_EQ(stencil.SetImage(&empty), kResultBadParameter);

    ASSERT_EQ(stencil.SetImage(FramedSource(100, 60, 10)), kResultSuccess);
    EXPECT_EQ(stencil.GetKind(), CFrisketWidget::kKindImage);
    EXPECT_EQ(stencil.GetMaskBounds(), (gCRect{0, 0, 100, 60}));
    ASSERT_NE(stencil.GetSourceImage(), nullptr);
    ASSERT_EQ(stencil.UpdateGeometry(0), kResultSuccess);
    // 100 by 60 about (700, 600).
    EXPECT_EQ(stencil.frameRect, (gCRect{648, 568, 752, 632}));
    auto* picture = stencil.GetImage();
    ASSERT_NE(picture, nullptr);
    CImNav nav(picture, nullptr);
    // Picture pixel (52, 32) is source (50, 30) after the 2 pixel margin, inside the dark frame.
    // It is fully covered and drawn in the mode 0 tint's colour.
    const uint32_t middle = nav.Row(32)[52];
    EXPECT_EQ(middle >> 24, 255u);
    EXPECT_EQ(middle & 0xFFFFFF, 0xFF0909u);
    // Picture pixel (6, 6) is source (4, 4), in the white border, so its alpha is 0.
    EXPECT_EQ(nav.Row(6)[6] >> 24, 0u); // the white border covers nothing

    // Any other image becomes its coverage; a second image replaces the first.
    auto* colour = new CImage(40, 40);
    // The 40 by 40 colour image replaces the framed source, and the mask bounds follow the new
    // size.
    ASSERT_EQ(stencil.SetImage(colour), kResultSuccess);
    EXPECT_EQ(stencil.GetMaskBounds(), (gCRect{0, 0, 40, 40}));
    EXPECT_NE(stencil.GetSourceImage(), nullptr);
    stencil.manager = nullptr;
}

TEST_F(FrisketRuler, ThumbnailIsFittedAndCentred)
{
    ASSERT_EQ(ruler.UpdateGeometry(0), kResultSuccess);
    CImage target(64, 64);
    {
        CImNav nav(&target, nullptr);
        nav.Fill(0xFF123456u);
    }
    // The ruler's picture is fitted into the 64 by 64 target and centred. Being wide, it leaves
    // the top rows cleared to 0 and puts coverage across the middle.
    ruler.SetMaskFromImage(&target);
    CImNav nav(&target, nullptr);
    EXPECT_EQ(nav.Row(0)[32], 0u);            // cleared above the wide picture
    EXPECT_NE(nav.Row(32)[32] >> 24, 0u);      // the bar across the middle
}

TEST(FrisketWidget, TypedRotationIsClampedToWholeDegrees)
{
    TargetDouble backdrop, backbone;
    ScopedTargets targets(&backdrop, &backbone);
    CFrisketWidget stencil;
    for (const char16_t* text : {u"400", u"-5", u"90", u"abc"}) {
        gCString typed(text);
        // Each entry sends one rotation record to the backdrop: 400 degrees clamps to one full
        // turn, -5 to 0, 90 to a quarter, and unparsable text gives 0.
        EXPECT_EQ(stencil.OnMessage(kMsgPromptTextEntered, nullptr, gMessageValue(&typed), 1), kResultSuccess);
    }
    // A zero value, meaning no string, still sends a rotation of 0, the fifth recorded turn.
    EXPECT_EQ(stencil.OnMessage(kMsgPromptTextEntered, nullptr, 0, 1), kResultSuccess);
    EXPECT_EQ(backdrop.turns, (std::vector<float>{1.0f, 0.0f, 0.25f, 0.0f, 0.0f}));
}

TEST(FrisketWidget, UnitSettingChoosesTheSecondScale)
{
    const struct {
        int32_t unit, second;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 3}};
    CFrisketWidget ruler;
    ASSERT_EQ(ruler.SetKind(CFrisketWidget::kKindRuler), kResultSuccess);
    for (const auto& c : cases) {
        int32_t unit = c.unit;
        // With the last argument 1 the unit is applied. Units 0 and 1 both give a second unit of
        // 1, and 7 is capped at 3.
        EXPECT_EQ(ruler.OnMessage(kMsgUnit, nullptr, gMessageValue(&unit), 1), kResultSuccess);
        EXPECT_EQ(ruler.GetSecondEdgeUnit(), c.second) << c.unit;
    }
    int32_t inches = 1;
    // With the last argument 0 the message is only a query, so the setting stays at 3.
    EXPECT_EQ(ruler.OnMessage(kMsgUnit, nullptr, gMessageValue(&inches), 0), kResultSuccess);
    EXPECT_EQ(ruler.GetSecondEdgeUnit(), 3); // a query changes nothing
}

TEST(FrisketWidget, CursorAnswersFollowTheTool)
{
    TargetDouble backdrop, backbone;
    ScopedTargets targets(&backdrop, &backbone);
    CFrisketWidget stencil;
    const struct {
        int32_t tool, answer;
    } cases[] = {{4910, 35}, {4911, 40}, {4912, 42}, {4900, 0}};
    for (const auto& c : cases) {
        backbone.toolId = c.tool;
        int32_t answer = -100;
        // The stencil asks the backbone for the tool id through TargetDouble and maps it to an
        // answer. A tool id outside the listed cases gives 0.
        EXPECT_EQ(stencil.OnMessage(kMsgQueryCursor, &stencil, gMessageValue(&answer), 0), kResultSuccess);
        EXPECT_EQ(answer, c.answer) << c.tool;
    }
    // The answers name the move, turn, scale and stretch pointers.
    EXPECT_EQ(CFrisketWidget::PointerForCursorAnswer(35), 36);
    EXPECT_EQ(CFrisketWidget::PointerForCursorAnswer(40), 37);
    EXPECT_EQ(CFrisketWidget::PointerForCursorAnswer(42), 38);
    EXPECT_EQ(CFrisketWidget::PointerForCursorAnswer(-1), 39);
    EXPECT_EQ(CFrisketWidget::PointerForCursorAnswer(0), 0);
    EXPECT_EQ(CFrisketWidget::PointerForCursorAnswer(-100), 0);
    // Asked about another widget, the stencil leaves the answer alone.
    int32_t answer = -100;
    // A null sender means the question is not about this stencil, so the answer keeps its -100.
    EXPECT_EQ(stencil.OnMessage(kMsgQueryCursor, nullptr, gMessageValue(&answer), 0), kResultSuccess);
    EXPECT_EQ(answer, -100);
}

class FrisketFades : public ::testing::Test {
protected:
    // The fake clock starts at 5000 ms and is installed as the clock service for the fixture's
    // lifetime. It is declared before the service so it outlives the installation.
    platform::FakeClock clock{5000};
    platform::ScopedService<platform::Clock> installed{clock};
    TargetDouble backdrop, backbone;
    ScopedTargets targets{&backdrop, &backbone};
    OwnerDouble owner;
    RecordingHost host;
    CFrisketWidget* stencil = nullptr;
    CImWidget* handle = nullptr;

    void SetUp() override
    {
        stencil = new CFrisketWidget;
        stencil->manager = &owner;
        ASSERT_EQ(stencil->SetKind(CFrisketWidget::kKindRuler), kResultSuccess);
        // The stencil and its pivot handle are both children of the host. UpdateGeometry runs
        // last, so every test starts from a clean, laid-out stencil.
        ASSERT_EQ(host.InsertChild(stencil, 0), kResultSuccess);
        handle = new CImWidget;
        ASSERT_EQ(host.InsertChild(handle, 0), kResultSuccess);
        stencil->SetPivotHandle(handle);
        ASSERT_EQ(stencil->UpdateGeometry(0), kResultSuccess);
    }
    void TearDown() override
    {
        // The owner goes first: the stencils leave it as the host deletes them.
        if (stencil) stencil->manager = nullptr;
    }
    // Advances fake time and runs one heartbeat; Beat(0) runs a heartbeat with no time passing, to
    // apply a state change at its start.
    void Beat(uint32_t ms)
    {
        clock.Advance(ms);
        ASSERT_EQ(stencil->OnHeartbeat(), kResultSuccess);
    }
};

TEST_F(FrisketFades, ShowingFadesFromFullOpacityToTheModeLevel)
{
    // An animated show sends one shown-changed message to the backdrop and rebuilds only the
    // canvas mask once, because mode 0 affects only the paint mask.
    stencil->SetShown(1, 1, 0);
    EXPECT_EQ(backdrop.Count(CFrisketWidget::kMsgStencilShownChanged), 1);
    EXPECT_EQ(owner.canvasRebuilds, 1); // mode 0 counts in the paint mask only
    EXPECT_EQ(owner.viewRebuilds, 0);
    Beat(0);
    EXPECT_EQ(stencil->GetOpacity(), 255);
    // 500 ms in, the opacity is still fading down from 255. By 1020 ms in total it has reached the
    // mode 0 level of 180.
    Beat(500);
    EXPECT_GT(stencil->GetOpacity(), 180);
    Beat(520);
    EXPECT_EQ(stencil->GetOpacity(), 180);

    // Without animation it stands at its level at once; the same state still notifies.
    ASSERT_EQ(stencil->SetMode(1, 0), kResultSuccess);
    stencil->SetShown(1, 0, 0);
    Beat(0);
    EXPECT_EQ(stencil->GetOpacity(), 200);
    EXPECT_EQ(backdrop.Count(CFrisketWidget::kMsgStencilShownChanged), 2);
}

TEST_F(FrisketFades, HandleIsGone3500MsAfterTheLastRestart)
{
    stencil->SetShown(1, 1, 0);
    Beat(0);
    EXPECT_TRUE(handle->IsShown());
    EXPECT_EQ(handle->GetOpacity(), 255);
    Beat(2000);
    // The handle's tween starts above 255, so at 2000 ms its opacity is still clamped to full.
    EXPECT_EQ(handle->GetOpacity(), 255); // the tween is still above 255
    stencil->StartAnimation();               // touched again: a new 3500 ms
    Beat(3000);
    EXPECT_TRUE(handle->IsShown());
    EXPECT_GT(handle->GetOpacity(), 0);
    Beat(400);
    EXPECT_TRUE(handle->IsShown());
    Beat(100);
    // 3500 ms after the restart the handle is hidden with opacity 0, while at 3400 ms it was still
    // shown.
    EXPECT_FALSE(handle->IsShown());
    EXPECT_EQ(handle->GetOpacity(), 0);

    // Hiding the stencil hides the handle at once; showing it again brings it back at full opacity.
    stencil->StartAnimation();
    Beat(0);
    ASSERT_TRUE(handle->IsShown());
    stencil->SetShown(0, 0, 0);
    // Hiding takes effect on the handle without a heartbeat.
    EXPECT_FALSE(handle->IsShown());
    EXPECT_FALSE(stencil->IsShown());
    stencil->SetShown(1, 1, 0);
    Beat(0);
    EXPECT_TRUE(handle->IsShown());
    EXPECT_EQ(handle->GetOpacity(), 255);
}

TEST_F(FrisketFades, HandlePinSitsOnThePivot)
{
    const gCFPoint offset{30.0f, -10.0f};
    ASSERT_EQ(stencil->SetPivotOffset(&offset, 1), kResultSuccess);
    // Pivot (530, 390) on the canvas, (730, 590) in the view.
    EXPECT_EQ(handle->GetPosition(), (gCPoint{730 - 4, 590 - 44}));
}

TEST_F(FrisketFades, RemovingTakesTheHandleAlongAndUnlists)
{
    CFrisketWidget* gone = stencil;
    stencil->RemoveFromParent(0);
    // Cleared so TearDown does not touch the removed stencil.
    stencil = nullptr;
    EXPECT_EQ(host.GetChildCount(), 0);
    // Removal takes the handle out of the host too, leaving no children, and the owner records
    // exactly this stencil once.
    EXPECT_EQ(owner.removed, (std::vector<CFrisketWidget*>{gone}));
}

// The shipped pictures (the Resources folder the build makes): the pivot handle's point is the pixel
// the stencil places on the pivot, and the ruler's end mark is there to be drawn.
TEST(FrisketShippedResources, PivotHandlePointAndEndMark)
{
    frisket::ShippedSystemResources shipped;
    // The test is skipped, not failed, when the resource folder has not been built; a built folder
    // that fails to open is a failure.
    if (!shipped.Built()) GTEST_SKIP() << "resources not built";
    ASSERT_TRUE(shipped.Opened());

    std::unique_ptr<CImWidget> handle(CImWidget::CreateByID(CFrisketWidget::kPivotHandleResource, nullptr, nullptr));
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->GetImage(), nullptr);
    {
        CImNav nav(handle->GetImage(), nullptr);
        ASSERT_GT(nav.height, CFrisketWidget::kPivotPin.y);
        // The pixel at kPivotPin must be fully opaque, so the point placed on the pivot is visibly
        // part of the handle.
        EXPECT_EQ(nav.Row(CFrisketWidget::kPivotPin.y)[CFrisketWidget::kPivotPin.x] >> 24, 255u);
    }
    EXPECT_NE(gGetImageResource(CFrisketWidget::kEndMarkResource, nullptr, nullptr), nullptr);
    handle.reset();
}
