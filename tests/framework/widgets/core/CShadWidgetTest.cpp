/*
 * Tests for CShadWidget, which fades a colour along chosen sides of its frame using two
 * one-dimensional profiles, one along the width and one along the height. BuildProfiles derives
 * them from the sides mask and the radius and clears profilesStale; side changes and Prepare set
 * the flag again. Expected values come from G, an unscaled Gaussian with G(0) = 1. They are
 * compared exactly, so the widget must produce the same float results. Draw scales the draw alpha
 * by the profile entries of each local pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/core/CShadWidget.h"

namespace {

// G(0) is 1, and each unit of x is one standard deviation.
float G(float x) { return std::exp(-(x * x) / 2.0f); }

std::vector<float> Profile(const CMemBlockT<float>& block) { return std::vector<float>(block.data, block.data + block.count); }

std::vector<float> Ones(int n) { return std::vector<float>(size_t(n), 1.0f); }

} // namespace

TEST(CShadWidget, ProfilesFollowSidesAndRadius)
{
    struct Case {
        const char* what;
        uint32_t sides;
        float radius;
        int32_t w, h;
        std::vector<float> horizontal, vertical;
    };
    // Radius 2 on a height of 20 gives a fall-off of nearest(3.5 × 2) = 7 entries at steps of 0.5,
    // after 13 full-strength entries.
    std::vector<float> bottomFade = Ones(13);
    for (int i = 0; i < 7; ++i) bottomFade.push_back(G(float(i) * 0.5f));
    // Fall-off from both sides over the whole width of 8 gives a symmetric bell whose two middle
    // entries are G(-0.5) and G(0.5).
    std::vector<float> bell;
    for (int i = 0; i < 8; ++i) bell.push_back(G(float(i) - 3.5f));
    // Filled from the end, so the top edge holds G(3.5) and the last row holds G(0).
    std::vector<float> topFade(8);
    for (int i = 0; i < 8; ++i) topFade[size_t(7 - i)] = G(float(i) * 0.5f);
    // Both sides, radius 1: L = nearest(3.5) = 4 but only ceil(6 / 2) = 3 entries per side.
    const std::vector<float> bothEnds{G(2.0f), G(1.0f), G(0.0f), G(0.0f), G(1.0f), G(2.0f)};
    // Radius 1 gives nearest(3.5) = 4 entries, G(0) to G(3), after 6 full entries in a width of
    // 10.
    std::vector<float> rightFade = Ones(6);
    for (int i = 0; i < 4; ++i) rightFade.push_back(G(float(i)));

    // Radius 0.1 gives nearest(0.35) = 0 fall-off entries. A radius of 1e30 makes each of the 3
    // entries G(0) without any NaN. A radius of -1 spreads the fall-off over the whole side.
    const Case cases[] = {
        {"bottom, radius 2, height 20", kShadowBottom, 2.0f, 3, 20, Ones(3), bottomFade},
        {"left and right over the whole width", kShadowLeft | kShadowRight, -1.0f, 8, 2, bell, Ones(2)},
        {"top over the whole height", kShadowTop, -1.0f, 1, 8, Ones(1), topFade},
        {"radius 0.1 has no fall-off", kShadowBottom | kShadowRight, 0.1f, 4, 5, Ones(4), Ones(5)},
        {"both ends within a short side", kShadowTop | kShadowBottom, 1.0f, 2, 6, Ones(2), bothEnds},
        {"right, radius 1", kShadowRight, 1.0f, 10, 1, rightFade, Ones(1)},
        {"no sides", 0, 3.0f, 3, 2, Ones(3), Ones(2)},
        // A single column or row has no room for a fall-off over its length.
        {"one pixel wide, whole-width fall-off", kShadowLeft | kShadowRight | kShadowBottom, -1.0f, 1, 1, Ones(1),
         Ones(1)},
        {"huge radius saturates", kShadowBottom, 1e30f, 1, 3, Ones(1), {G(0.0f), G(0.0f), G(0.0f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShadWidget w;
        // The frame starts at (5,5), yet each profile has exactly w or h entries, counted from the
        // frame's own corner.
        w.frameRect = {5, 5, 5 + c.w, 5 + c.h};
        w.SetSides(c.sides, 0);
        w.SetRadius(c.radius, 0);
        ASSERT_EQ(w.BuildProfiles(), kResultSuccess);
        EXPECT_EQ(w.profilesStale, 0);
        EXPECT_EQ(Profile(w.horizontalProfile), c.horizontal);
        EXPECT_EQ(Profile(w.verticalProfile), c.vertical);
        for (float f : Profile(w.horizontalProfile)) EXPECT_FALSE(std::isnan(f));
    }
}

TEST(CShadWidget, SideChangesAndPrepareMarkProfilesStale)
{
    CShadWidget w;
    w.frameRect = {0, 0, 4, 4};
    // A new widget shades only the bottom side, in opaque black.
    EXPECT_EQ(w.GetSides(), uint32_t(kShadowBottom));
    EXPECT_EQ(w.colour, 0xFF000000u);
    ASSERT_EQ(w.BuildProfiles(), kResultSuccess);
    w.AddSides(kShadowLeft | kShadowTop, 0);
    EXPECT_EQ(w.GetSides(), uint32_t(kShadowBottom | kShadowLeft | kShadowTop));
    EXPECT_EQ(w.profilesStale, 1);
    ASSERT_EQ(w.BuildProfiles(), kResultSuccess);
    w.RemoveSides(kShadowBottom, 0);
    EXPECT_EQ(w.GetSides(), uint32_t(kShadowLeft | kShadowTop));
    EXPECT_EQ(w.profilesStale, 1);
    ASSERT_EQ(w.BuildProfiles(), kResultSuccess);
    // Prepare marks the profiles stale again even though they were just built.
    ASSERT_EQ(w.Prepare(), kResultSuccess);
    EXPECT_EQ(w.profilesStale, 1);
}

// The profiles are indexed by local pixel, whatever part of the widget the image holds.
TEST(CShadWidget, DrawUsesLocalRowsAndIgnoresColourAlpha)
{
    CShadWidget w;
    w.frameRect = {0, 0, 3, 20};
    w.colour = 0x00102030u; // its alpha is not used
    w.SetRadius(2.0f, 0);
    w.opaque = 1;           // nor the opaque flag
    CImage image(3, 10);    // holds local rows 10 to 19
    {
        CImNav nav(&image, nullptr);
        nav.Fill(0xFFFFFFFFu);
    }
    // An origin of (0,-10) puts local row 10 at image row 0.
    image.origin = {0, -10};
    const gCRect lower{0, 10, 3, 20};
    ASSERT_EQ(w.Draw(&lower, &image, 200), kResultSuccess);
    image.origin = {};
    CImNav nav(&image, nullptr);
    for (int y = 0; y < 10; ++y) {
        const int local = y + 10;
        // Local rows below 13 are full strength. Row 15, for example, gives G(1) ≈ 0.607, so its
        // alpha is nearbyint(0.607 × 200) = 121.
        const float factor = local < 13 ? 1.0f : G(float(local - 13) * 0.5f);
        // The leading 1.0f is the horizontal entry, which is 1 throughout for a bottom-only
        // shadow.
        const uint32_t a = uint32_t(std::nearbyint(1.0f * (factor * 200.0f)));
        // The colour's RGB with alpha a is mixed over white; the colour's own alpha 0x00 plays no
        // part.
        const uint32_t expect = gMixRule(0xFFFFFFFFu, a, 0x00102030u | a << 24);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(nav.Row(y)[x], expect) << "local row " << local;
    }
    // Draw alpha 0 still returns success.
    EXPECT_EQ(w.Draw(&lower, &image, 0), kResultSuccess);
}
