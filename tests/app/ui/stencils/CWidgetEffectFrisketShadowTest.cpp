#include <memory>

#include <gtest/gtest.h>

#include "app/ui/stencils/CWidgetEffectFrisketShadow.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CRLE.h"
#include "framework/widgets/classes/CImWidget.h"

namespace {

constexpr uint32_t kInk = 0xFF123456u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// An image widget whose picture is w x h: opaque ink inside a transparent border, and its shadow
// with the stencil look attached under it.
struct ShadowedWidget {
    ShadowedWidget(int32_t w, int32_t h, int32_t border)
    {
        auto* picture = new CImage(w, h);
        CImNav nav(picture, nullptr);
        nav.Fill(0);
        const gCRect inner{border, border, w - border, h - border};
        CImNav(picture, &inner).Fill(kInk);
        EXPECT_EQ(widget.SetImage(picture, 1, 0), kResultSuccess);
        EXPECT_EQ(CWidgetEffectFrisketShadow::AttachTo(&widget), kResultSuccess);
        shadow = dynamic_cast<CWidgetEffectFrisketShadow*>(widget.GetEffectUnder(0));
    }
    CImWidget widget;
    CWidgetEffectFrisketShadow* shadow = nullptr; // the widget's
};

// A white target that maps owner-local (0, 0) to its pixel (20, 20).
std::unique_ptr<CImage> Target()
{
    auto target = std::make_unique<CImage>(200, 120);
    CImNav(target.get(), nullptr).Fill(kWhite);
    target->origin = gCPoint{20, 20};
    return target;
}

uint32_t At(CImage& image, int32_t x, int32_t y) { return CImNav(&image, nullptr).Row(y)[x]; }

} // namespace

TEST(FrisketShadow, RectanglesOfTheRestingAndLiftedSets)
{
    ShadowedWidget s(100, 50, 4);
    // Resting: grown by trunc(1.5 x 2.7) = 4 and moved by (1, 1); the plane is the blurred frame.
    EXPECT_EQ(s.shadow->rect, (gCRect{-3, -3, 105, 55}));
    EXPECT_EQ(s.shadow->shadowPlane->width, 108);
    // Lifted: grown by trunc(4.0 x 2.7) = 10, moved by (3, 3), a raw plane at a quarter.
    ASSERT_EQ(s.shadow->SetLifted(1, 0), kResultSuccess);
    EXPECT_EQ(s.shadow->rect, (gCRect{-7, -7, 113, 63}));
    EXPECT_EQ(s.shadow->shadowPlane->width, 30);
    EXPECT_EQ(s.shadow->shadowPlane->height, 17);
    EXPECT_EQ(s.shadow->shadowPlane->compressed, 0);
    // The resting offset changed while lifted is only kept, and used when the stencil comes down.
    const gCPoint offset{5, 6};
    ASSERT_EQ(s.shadow->SetRestingOffset(&offset, 0), kResultSuccess);
    EXPECT_EQ(s.shadow->rect, (gCRect{-7, -7, 113, 63}));
    ASSERT_EQ(s.shadow->SetLifted(0, 0), kResultSuccess);
    EXPECT_EQ(s.shadow->rect, (gCRect{1, 2, 109, 60}));
    // The owner's own drawing is off: the effect draws the picture.
    CImage target(100, 50);
    CImNav(&target, nullptr).Fill(kWhite);
    const gCRect all{0, 0, 100, 50};
    ASSERT_EQ(s.widget.DispatchDraw(&all, &target, 255), kResultSuccess);
    EXPECT_EQ(At(target, 50, 25), kWhite);
}

TEST(FrisketShadow, ATinyPictureGivesAnEmptyLiftedPlane)
{
    ShadowedWidget s(2, 2, 0);
    ASSERT_EQ(s.shadow->SetLifted(1, 0), kResultSuccess);
    const CRLE8& plane = *s.shadow->shadowPlane;
    ASSERT_EQ(plane.width * plane.height, 25);
    for (int32_t i = 0; i < plane.count; ++i) EXPECT_EQ(plane.data[i], 0) << i;
}

// Margins of 3 (radius 1.2) with a width of 9: the last cells reach one column and row past the
// picture, whose edge is read instead (the sanitizer sees any read past the pixels).
TEST(FrisketShadow, LiftedCellsStayInsideThePicture)
{
    ShadowedWidget s(9, 9, 0);
    ASSERT_EQ(s.shadow->SetLiftedRadius(1.2f, 0), kResultSuccess);
    ASSERT_EQ(s.shadow->SetLifted(1, 0), kResultSuccess);
    const CRLE8& plane = *s.shadow->shadowPlane;
    ASSERT_EQ(plane.width, 3);
    EXPECT_GT(plane.data[1 * 3 + 1], 128);
}

TEST(FrisketShadow, OpaquePixelsPassThroughAndTheShadowFallsBesideThem)
{
    for (int32_t lifted : {0, 1}) {
        SCOPED_TRACE(lifted ? "lifted" : "resting");
        ShadowedWidget s(100, 50, 4);
        ASSERT_EQ(s.shadow->SetLifted(lifted, 0), kResultSuccess);
        auto target = Target();
        // The compositor's alpha for an opaque owner: (255 + 1) x 148 / 256.
        const gCRect clip = s.shadow->rect;
        ASSERT_EQ(s.shadow->Render(&clip, target.get(), 148), kResultSuccess);
        EXPECT_EQ(At(*target, 20 + 50, 20 + 25), kInk);
        EXPECT_EQ(At(*target, 20 + 4, 20 + 4), kInk);
        // Just past the ink towards the offset: shadow; far from it: nothing.
        EXPECT_LT(At(*target, 20 + 97, 20 + 47) & 0xFF, 0xF8u);
        EXPECT_EQ(At(*target, 20 + 50, 20 - 6), kWhite);
        EXPECT_EQ(At(*target, 5, 5), kWhite);
    }
}

TEST(FrisketShadow, OpacityZeroDrawsNothing)
{
    ShadowedWidget s(100, 50, 4);
    s.shadow->opacity = 0;
    auto target = Target();
    const gCRect clip = s.shadow->rect;
    ASSERT_EQ(s.shadow->Render(&clip, target.get(), 100), kResultSuccess);
    CImNav nav(target.get(), nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) ASSERT_EQ(nav.Row(y)[x], kWhite) << x << ", " << y;
}
