// Stroke masking on tiny masks: the offset inside a free pixel, the nearest free pixel by rings (first
// of equals in ring order, rulers left sideways, nothing free at all), the walk that slides along an
// edge or ends beside it, and the distance to a ruler's nearer long edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/stencils/gStencilStroke.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"

namespace {

// A mask from rows of characters: '#' blocked (255), '.' free (0), digits 1..9 as value 25 x digit.
struct TinyMask {
    explicit TinyMask(const std::vector<std::string>& rows) : image(int32_t(rows[0].size()), int32_t(rows.size()))
    {
        CImNav8 nav(&image, nullptr);
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x) {
                const char c = rows[y][x];
                nav.Row(int32_t(y))[x] = c == '#' ? 255 : (c >= '1' && c <= '9' ? uint8_t(25 * (c - '0')) : 0);
            }
    }
    CImage8 image;
};

TEST(StencilStroke, RefineKeepsAwayFromTheMoreBlockedNeighbour)
{
    struct Case {
        std::vector<std::string> rows;
        gCFPoint at;
        gCFPoint expected;
    };
    constexpr float kHalfPast = 1.0f - 127.0f / 256.0f; // 1 - (255 - 128) / 256
    const Case cases[] = {
        // Free all round: the pixel's centre.
        {{"...", "...", "..."}, {1.0f, 1.0f}, {1.5f, 1.5f}},
        // A wall to the right, free to the left.
        {{"..#", "..#", "..#"}, {1.0f, 1.0f}, {1.0f + kHalfPast, 1.5f}},
        // At the left edge with a wall to the right.
        {{".#", ".#"}, {0.0f, 0.0f}, {kHalfPast, 0.5f}},
        // At the top-left edge, a brighter pixel beside darker ones: 0.5 + (v - R) / 256.
        {{"4.", ".."}, {0.0f, 0.0f}, {0.5f + 100.0f / 256.0f, 0.5f + 100.0f / 256.0f}},
        // A wall to the left, free to the right: f = (255 - 128) / 256.
        {{"#..", "#..", "#.."}, {1.0f, 1.0f}, {1.0f + 127.0f / 256.0f, 1.5f}},
        // Both neighbours below the pixel's value: 0.5 + (L - R) / 128 across, 0.5 + (v - R) / 256 down
        // from the top row.
        {{"24.", "..."}, {1.0f, 0.0f}, {1.0f + 0.5f + 50.0f / 128.0f, 0.5f + 100.0f / 256.0f}},
    };
    for (const Case& c : cases) {
        TinyMask mask(c.rows);
        CImNav8 nav(&mask.image, nullptr);
        gCFPoint p = c.at;
        gRefineFreePoint(&p, nav);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.rows[0];
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.rows[0];
    }
    // A blocked pixel and one outside stay where they are.
    TinyMask mask({"#.", ".."});
    CImNav8 nav(&mask.image, nullptr);
    gCFPoint blocked{0.2f, 0.3f};
    gRefineFreePoint(&blocked, nav);
    EXPECT_EQ(blocked, (gCFPoint{0.2f, 0.3f}));
    gCFPoint outside{5.0f, 0.0f};
    gRefineFreePoint(&outside, nav);
    EXPECT_EQ(outside, (gCFPoint{5.0f, 0.0f}));
}

TEST(StencilStroke, NearestFreePixelFirstOfEqualsInRingOrder)
{
    // q at the centre of a blocked pixel: (1, 2), (2, 2) and (2, 1) are equally near; the bottom row
    // comes before the right column, and (1, 2) before (2, 2) along it.
    TinyMask mask({"...", ".#.", "..."});
    CImNav8 nav(&mask.image, nullptr);
    gCFPoint best{};
    ASSERT_TRUE(gFindFreePoint(nav, {1.5f, 1.5f}, nullptr, &best));
    EXPECT_EQ(int32_t(best.x), 1);
    EXPECT_EQ(int32_t(best.y), 2);
}

TEST(StencilStroke, NearestFreePixelAcrossAWideBlock)
{
    TinyMask mask({"########", "########", "########", "#######.", "########"});
    CImNav8 nav(&mask.image, nullptr);
    gCFPoint best{};
    ASSERT_TRUE(gFindFreePoint(nav, {1.5f, 1.5f}, nullptr, &best));
    EXPECT_EQ(int32_t(best.x), 7);
    EXPECT_EQ(int32_t(best.y), 3);
}

TEST(StencilStroke, NothingFreeGivesTheFarPoint)
{
    TinyMask mask({"###", "###"});
    CImNav8 nav(&mask.image, nullptr);
    gCFPoint best{1.0f, 1.0f};
    EXPECT_FALSE(gFindFreePoint(nav, {1.5f, 0.5f}, nullptr, &best));
    EXPECT_EQ(best, (gCFPoint{kNoFreePoint, kNoFreePoint}));
}

TEST(StencilStroke, ARulerIsLeftByALongEdge)
{
    // A horizontal band of rows 3..5 over a 20 x 9 mask, blocked inside, its ends at columns 2 and 17.
    std::vector<std::string> rows(9, std::string(20, '.'));
    for (int y = 3; y <= 5; ++y)
        for (int x = 2; x <= 17; ++x) rows[size_t(y)][size_t(x)] = '#';
    TinyMask mask(rows);
    CImNav8 nav(&mask.image, nullptr);
    StencilRulerBand ruler;
    ruler.frame = {0, 0, 20, 9};
    ruler.centre = {10.0f, 4.5f};
    ruler.thickness = 3.0f;
    ruler.length = 16.0f;
    // Near the left end the end is closer, but a ruler is left sideways.
    gCFPoint best{};
    ASSERT_TRUE(gFindFreePoint(nav, {2.5f, 4.5f}, &ruler, &best));
    EXPECT_TRUE(int32_t(best.y) <= 2 || int32_t(best.y) >= 6) << best.x << "," << best.y;
    gCFPoint plain{};
    ASSERT_TRUE(gFindFreePoint(nav, {2.5f, 4.5f}, nullptr, &plain));
    EXPECT_EQ(int32_t(plain.x), 1);
}

TEST(StencilStroke, RulerEdgeDistance)
{
    StencilRulerBand ruler;
    ruler.frame = {20, 40, 80, 60};
    ruler.centre = {50.0f, 50.0f};
    ruler.thickness = 10.0f;
    ruler.length = 40.0f;
    EXPECT_FLOAT_EQ(gRulerEdgeDistance(ruler, {50.0f, 52.0f}, 1), 9.0f);
    EXPECT_FLOAT_EQ(gRulerEdgeDistance(ruler, {50.0f, 48.0f}, 1), 9.0f);
    // Frame edges count as inside.
    EXPECT_FLOAT_EQ(gRulerEdgeDistance(ruler, {70.0f, 40.0f}, 0), -1.0f); // off the band across
    EXPECT_FLOAT_EQ(gRulerEdgeDistance(ruler, {80.0f, 50.0f}, 0), 25.0f);
    EXPECT_FLOAT_EQ(gRulerEdgeDistance(ruler, {80.0f, 50.0f}, 1), -1.0f); // beyond the end
    EXPECT_FLOAT_EQ(gRulerEdgeDistance(ruler, {81.0f, 50.0f}, 0), -1.0f); // outside the frame
    // Turned a quarter: the long edges are vertical.
    ruler.along = {0.0f, 1.0f};
    ruler.across = {-1.0f, 0.0f};
    ruler.frame = {0, 0, 100, 100};
    EXPECT_FLOAT_EQ(gRulerEdgeDistance(ruler, {51.0f, 60.0f}, 1), 16.0f);
}

TEST(StencilStroke, WalkOverFreePixelsAppendsNothing)
{
    TinyMask mask({"..........", "..........", ".........."});
    CImNav8 nav(&mask.image, nullptr);
    gCArray<gCFPoint> steps;
    gCFPoint last{1.5f, 1.5f};
    bool blocked = true;
    ASSERT_EQ(gWalkTowards(nav, &last, {8.5f, 1.5f}, &steps, &blocked), 0);
    EXPECT_EQ(steps.Count(), 0);
    EXPECT_FALSE(blocked);
    EXPECT_EQ(last, (gCFPoint{1.5f, 1.5f}));
}

// Straight into a wall the walk finds no step along it: it ends beside the wall, as far as it got,
// from two pixels away as from one; already beside it, it gains nothing and appends nothing.
TEST(StencilStroke, WalkStraightIntoAWallEndsBesideIt)
{
    TinyMask mask({".....#....", ".....#....", ".....#....", ".....#...."});
    CImNav8 nav(&mask.image, nullptr);
    for (float from : {2.5f, 3.5f}) {
        SCOPED_TRACE(from);
        gCArray<gCFPoint> steps;
        gCFPoint last{from, 1.5f};
        bool blocked = false;
        ASSERT_EQ(gWalkTowards(nav, &last, {8.5f, 1.5f}, &steps, &blocked), 0);
        ASSERT_EQ(steps.Count(), 1);
        EXPECT_EQ(int32_t(steps[0].x), 4);
        EXPECT_EQ(int32_t(steps[0].y), 1);
        EXPECT_EQ(last, steps[0]);
        EXPECT_TRUE(blocked);
        steps.Release();
        ASSERT_EQ(gWalkTowards(nav, &last, {8.5f, 1.5f}, &steps, &blocked), 0);
        EXPECT_EQ(steps.Count(), 0);
        EXPECT_TRUE(blocked);
    }
}

TEST(StencilStroke, WalkAtASlantSlidesAlongTheEdge)
{
    std::vector<std::string> rows(8, ".....###");
    TinyMask mask(rows);
    CImNav8 nav(&mask.image, nullptr);
    gCArray<gCFPoint> steps;
    gCFPoint last{4.5f, 1.5f};
    bool blocked = false;
    ASSERT_EQ(gWalkTowards(nav, &last, {7.5f, 6.5f}, &steps, &blocked), 0);
    // One step per row down to the target's row, all beside the wall.
    ASSERT_EQ(steps.Count(), 5);
    for (int32_t i = 0; i < steps.Count(); ++i) {
        EXPECT_EQ(int32_t(steps[i].x), 4);
        EXPECT_EQ(int32_t(steps[i].y), 2 + i);
    }
    EXPECT_EQ(last, steps[4]);
    EXPECT_TRUE(blocked);
}

} // namespace
