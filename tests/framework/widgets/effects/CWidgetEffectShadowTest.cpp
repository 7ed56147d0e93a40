#include <gtest/gtest.h>

#include <cmath>

#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"
#include "tests/support/EffectCanvas.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The first index of a profile that holds 1: the length of the rise before it.
int32_t Rise(const CMemBlockT<float>& p)
{
    for (int32_t i = 0; i < p.count; ++i)
        if (p.data[i] == 1.0f) return i;
    return p.count;
}

} // namespace

TEST(WidgetEffectShadow, ProfilesAndRectFollowRadiusAndSize)
{
    struct Case {
        int32_t w, h;
        float radius;
        int32_t hLength, vLength, hRise, vRise;
        gCRect rect;
    };
    // The fall-off spans round(3.5 x radius) entries, the last of them 1; at most half the length.
    const Case cases[] = {
        {100, 50, 7.0f, 130, 80, 23, 23, {-7, -7, 123, 73}},
        {10, 50, 7.0f, 40, 80, 19, 23, {-7, -7, 33, 73}}, // no plateau across the width
        {100, 50, 10.0f, 144, 94, 34, 34, {-14, -14, 130, 80}},
        {100, 50, 0.0f, 100, 50, 0, 0, {8, 8, 108, 58}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        EffectCanvas canvas(c.w, c.h, 0, kWhite);
        auto* shadow = new CWidgetEffectShadow();
        shadow->radius = c.radius;
        ASSERT_EQ(canvas.Attach(shadow), 0);
        EXPECT_EQ(shadow->rect, c.rect);
        ASSERT_EQ(shadow->horizontalProfile.count, c.hLength);
        ASSERT_EQ(shadow->verticalProfile.count, c.vLength);
        EXPECT_EQ(Rise(shadow->horizontalProfile), c.hRise);
        EXPECT_EQ(Rise(shadow->verticalProfile), c.vRise);
        // Symmetric fall-off at both ends.
        const CMemBlockT<float>& p = shadow->horizontalProfile;
        EXPECT_EQ(p.data[0], p.data[p.count - 1]);
        if (c.radius > 0.0f) {
            EXPECT_LT(p.data[0], 0.03f);
            EXPECT_LT(p.data[0], p.data[1]);
        }
    }
}

TEST(WidgetEffectShadow, RectangleShadowCoversItsInteriorAtOpacityPlusOne)
{
    EffectCanvas canvas(100, 50, 30, kWhite);
    auto* shadow = new CWidgetEffectShadow();
    ASSERT_EQ(canvas.Attach(shadow), 0);
    ASSERT_EQ(canvas.Render(*shadow, 200), 0);
    EXPECT_EQ(canvas.At(50, 25), gMixRule(kWhite, 201, 0xC9000000u));
    EXPECT_EQ(canvas.At(-8, 25), kWhite);  // beyond the rect
    EXPECT_EQ(canvas.At(123, 25), kWhite);
    EXPECT_NE(canvas.At(-7, 25), kWhite);  // the faint outermost column
    EXPECT_LT(canvas.At(30, 25) & 0xFF, canvas.At(-3, 25) & 0xFF);

    // Radius 0: a hard-edged rectangle moved by the offset; opacity 255 gives full alpha.
    canvas.Clear();
    ASSERT_EQ(shadow->SetRadius(0.0f, 0), 0);
    ASSERT_EQ(canvas.Render(*shadow, 255), 0);
    EXPECT_EQ(canvas.At(8, 8), 0xFF000000u);
    EXPECT_EQ(canvas.At(107, 57), 0xFF000000u);
    EXPECT_EQ(canvas.At(7, 8), kWhite);
    EXPECT_EQ(canvas.At(108, 57), kWhite);
}

TEST(WidgetEffectShadow, ClipAndKeepOutsideLimitWhatIsDrawn)
{
    EffectCanvas canvas(40, 30, 30, kWhite);
    auto* shadow = new CWidgetEffectShadow();
    ASSERT_EQ(canvas.Attach(shadow), 0);

    ASSERT_EQ(shadow->SetKeepOutside(1, 0), 0);
    ASSERT_EQ(canvas.Render(*shadow, 255), 0);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(canvas.At(x, y), kWhite) << x << "," << y;
    EXPECT_NE(canvas.At(45, 35), kWhite);

    canvas.Clear();
    ASSERT_EQ(shadow->SetKeepOutside(0, 0), 0);
    ASSERT_EQ(shadow->SetClipToWidget(1, 0), 0);
    EXPECT_EQ(shadow->rect, (gCRect{0, 0, 40, 30}));
    // Moving the offset does not clip again until the next preparation.
    ASSERT_EQ(shadow->SetOffset({10, 0}, 0), 0);
    EXPECT_EQ(shadow->rect, (gCRect{2, -8, 42, 22}));
    ASSERT_EQ(canvas.owner.PrepareEffect(shadow, 0), 0);
    EXPECT_EQ(shadow->rect, (gCRect{0, 0, 40, 30}));
}

TEST(WidgetEffectShadow, ImageShadowKeepsOutOfOpaquePixels)
{
    EffectCanvas canvas(20, 20, 20, kWhite);
    auto* shadow = new CWidgetEffectShadow();
    shadow->radius = 2.0f;
    shadow->keepOutside = 1;
    ASSERT_EQ(canvas.Attach(shadow), 0);
    // Left half opaque, right half transparent; an image smaller than the widget.
    CImage image(16, 20);
    FillImage(image, [](int32_t x, int32_t) { return x < 8 ? 0xFF808080u : 0u; });
    ASSERT_EQ(shadow->PrepareFromImage(&image), 0);
    ASSERT_NE(shadow->mask, nullptr);
    EXPECT_EQ(shadow->rect, (gCRect{4, 4, 32, 32}));
    ASSERT_EQ(canvas.Render(*shadow, 255), 0);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(canvas.At(x, y), kWhite) << x << "," << y;
    EXPECT_NE(canvas.At(12, 20), kWhite); // the shadow of the opaque half, moved by (8, 8)
    EXPECT_EQ(canvas.At(30, 20), kWhite); // nothing under the transparent half

    // Back to the rectangle: the mask goes.
    ASSERT_EQ(shadow->Prepare(), 0);
    EXPECT_EQ(shadow->mask, nullptr);
}

TEST(WidgetEffectShadow, WithoutPreparationOrWhenLinkedNothingIsDrawn)
{
    EffectCanvas canvas(10, 10, 20, kWhite);
    CWidgetEffectShadow loose;
    ASSERT_EQ(canvas.Render(loose, 255), 0);
    EXPECT_EQ(canvas.At(5, 5), kWhite);

    auto* shadow = new CWidgetEffectShadow();
    ASSERT_EQ(canvas.Attach(shadow), 0);
    ASSERT_EQ(shadow->AddLinkedId(7, 0), 0);
    ASSERT_EQ(shadow->AddLinkedId(7, 0), 0);
    EXPECT_EQ(shadow->GetLinkedIdCount(), 2);
    ASSERT_EQ(canvas.Render(*shadow, 255), 0);
    EXPECT_EQ(canvas.At(5, 5), kWhite);
    shadow->RemoveLinkedId(7, 0);
    EXPECT_EQ(shadow->GetLinkedIdCount(), 0);
    ASSERT_EQ(canvas.Render(*shadow, 255), 0);
    EXPECT_NE(canvas.At(5, 5), kWhite);
}

TEST(WidgetEffectGlow, AddsLightAndSpillsOverflowIntoOtherChannels)
{
    struct Case {
        uint32_t pixel, colour, a, expected;
    };
    const Case cases[] = {
        {0xFF000000u, 0xFFFFFF00u, 202, 0xFFC8C800u},  // the default glow's interior
        {0x80FFFFFFu, 0xFFFF0000u, 512, 0x80FFFFFFu},  // white stays as it is (alpha too)
        {0xFF000000u, 0x00FF0000u, 512, 0xFF000000u},  // transparent colour adds nothing
        {0x00102030u, 0xFF000000u, 0, 0x00102030u},
        {0x00FF0000u, 0xFFFF0000u, 256, 0xFFFF7F7Fu},  // red overflows by 254, half into each other
        {0xFF00FF00u, 0xFF00FF00u, 256, 0xFF7FFF7Fu},
        {0xFF0000FFu, 0xFF0000FFu, 256, 0xFF7F7FFFu},
        {0xFFF0F0F0u, 0xFFFFFFFFu, 512, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        uint32_t p = c.pixel;
        CWidgetEffectGlow::AddLight(&p, c.colour, c.a);
        EXPECT_EQ(p, c.expected) << std::hex << c.pixel << " " << c.colour << " " << c.a;
    }
}

TEST(WidgetEffectGlow, DefaultGlowOnBlackAndItsKeepOutside)
{
    EffectCanvas canvas(60, 60, 25, 0xFF000000u);
    auto* glow = new CWidgetEffectGlow();
    ASSERT_EQ(canvas.Attach(glow), 0);
    EXPECT_EQ(glow->rect, (gCRect{-22, -22, 82, 82}));
    ASSERT_EQ(canvas.Render(*glow, 100), 0);
    EXPECT_EQ(canvas.At(30, 30), 0xFFC8C800u);
    canvas.Clear();
    ASSERT_EQ(canvas.Render(*glow, 255), 0);
    EXPECT_EQ(canvas.At(30, 30), 0xFFFFFFFFu);

    canvas.Clear();
    ASSERT_EQ(glow->SetKeepOutside(1, 0), 0);
    ASSERT_EQ(canvas.Render(*glow, 255), 0);
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(59, 59), 0xFF000000u);
    EXPECT_NE(canvas.At(-1, 30), 0xFF000000u);
}

TEST(WidgetEffectShadow, OutlandishRadiiFailCleanly)
{
    EffectCanvas canvas(10, 10, 5, kWhite);
    auto* shadow = new CWidgetEffectShadow();
    ASSERT_EQ(canvas.Attach(shadow), 0);
    // A margin beyond any image is refused, and what was prepared before is not drawn.
    EXPECT_EQ(shadow->SetRadius(1e30f, 0), 5);
    CImage image(10, 10);
    FillImage(image, [](int32_t, int32_t) { return 0xFF000000u; });
    EXPECT_EQ(shadow->PrepareFromImage(&image), 5);
    EXPECT_EQ(shadow->mask, nullptr);
    ASSERT_EQ(canvas.Render(*shadow, 255), 0);
    EXPECT_EQ(canvas.At(9, 9), kWhite);
    // Not a number: no margin and no fall-off.
    EXPECT_EQ(shadow->SetRadius(std::nanf(""), 0), 0);
    EXPECT_EQ(shadow->rect, (gCRect{8, 8, 18, 18}));
}
