/*
 * Tests for CRegion, a list of rectangles with a cached bounds rectangle. Results are compared as
 * exact rectangle lists, because the order in which pieces are split off is part of the expected
 * output. ExpectSound states the rules every result must keep: no empty rectangle, no pair that
 * meets, and bounds equal to the union. Allocation hooks that return null show what a split does
 * without memory. A seeded random run compares the region with a per-pixel model after every step.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/core/gAlloc.h"
#include "framework/widgets/core/CRegion.h"

namespace {

std::vector<gCRect> Rects(const CRegion& region)
{
    // Copies the rectangles in list order, so whole lists compare with EXPECT_EQ.
    return std::vector<gCRect>(region.rects.begin(), region.rects.end());
}

CRegion Make(std::initializer_list<gCRect> rects)
{
    CRegion region;
    // Each add must return 0; a non-zero code fails the test at this call.
    for (const gCRect& r : rects) EXPECT_EQ(region.AddRect(r), 0);
    return region;
}

void ExpectSound(const CRegion& region)
{
    // For an empty region u stays {}, so bounds must be {} as well.
    gCRect u{};
    for (int32_t i = 0; i < region.Count(); ++i) {
        const gCRect& a = region.rects[i];
        ASSERT_FALSE(gRectIsEmpty(a)) << "rect " << i;
        for (int32_t j = i + 1; j < region.Count(); ++j)
            ASSERT_FALSE(gRectsMeet(a, region.rects[j])) << "rects " << i << " and " << j;
        if (i == 0) u = a;
        else u.Union(&u, a);
    }
    EXPECT_EQ(region.bounds, u);
}

// Allocation hooks that always return null, so every attempt to grow a rectangle array fails.
void* FailAlloc(size_t) { return nullptr; }
void* FailRealloc(void*, size_t) { return nullptr; }

} // namespace

TEST(CRegion, AddKeepsOrderAndSplitsAgainstListedRects)
{
    struct Case {
        const char* what;
        std::vector<gCRect> start;
        gCRect add;
        std::vector<gCRect> expect;
        gCRect bounds;
    };
    // Traced "overlap cut into strips": {0,0,10,10} minus the listed {5,5,15,15} leaves the strip
    // above, {0,0,10,5}, then the piece to its left, {0,5,5,10}. There is nothing below or to the
    // right, and the pieces follow the listed rect.
    const Case cases[] = {
        {"touching edge appends", {{0, 0, 10, 10}}, {10, 0, 20, 10}, {{0, 0, 10, 10}, {10, 0, 20, 10}}, {0, 0, 20, 10}},
        {"inside a listed rect", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {22, 2, 28, 8}, {{0, 0, 10, 10}, {20, 0, 30, 10}}, {0, 0, 30, 10}},
        {"overlap cut into strips", {{5, 5, 15, 15}}, {0, 0, 10, 10}, {{5, 5, 15, 15}, {0, 0, 10, 5}, {0, 5, 5, 10}}, {0, 0, 15, 15}},
        {"covering two listed", {{0, 0, 5, 5}, {10, 10, 15, 15}, {40, 40, 50, 50}}, {0, 0, 20, 20}, {{40, 40, 50, 50}, {0, 0, 20, 20}}, {0, 0, 50, 50}},
        {"empty add", {{0, 0, 5, 5}}, {7, 7, 7, 9}, {{0, 0, 5, 5}}, {0, 0, 5, 5}},
        // The second listed rect cuts only the fragment that the first one left beside it.
        {"fragments cut by later rects",
         {{10, 0, 20, 10}, {-2, 4, 5, 6}},
         {0, 0, 15, 15},
         {{10, 0, 20, 10}, {-2, 4, 5, 6}, {0, 10, 15, 15}, {0, 0, 10, 4}, {0, 6, 10, 10}, {5, 4, 10, 6}},
         {-2, 0, 20, 15}},
        {"fully covered by two", {{0, 0, 10, 5}, {0, 5, 10, 10}}, {2, 2, 8, 8}, {{0, 0, 10, 5}, {0, 5, 10, 10}}, {0, 0, 10, 10}},
    };
    // A listed rect that the new one fully covers is removed, the others keep their order, and the
    // new rect goes last. An add with zero width, such as {7,7,7,9}, changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRegion region;
        for (const gCRect& r : c.start) ASSERT_EQ(region.AddRect(r), 0);
        // In the fragments case, {10,0,20,10} leaves {0,10,15,15} below and {0,0,10,10} to the
        // left. {-2,4,5,6} misses the first of these and cuts the second into {0,0,10,4},
        // {0,6,10,10} and {5,4,10,6}, which come after the uncut fragment.
        EXPECT_EQ(region.AddRect(c.add), 0);
        EXPECT_EQ(Rects(region), c.expect);
        EXPECT_EQ(region.bounds, c.bounds);
    }
}

TEST(CRegion, SubtractSplitsInStripOrderAndRecomputesBounds)
{
    CRegion region = Make({{0, 0, 20, 20}});
    // Fragments come in the order top, bottom, left, right. The strips above and below span the
    // full width 0–20; the side pieces cover only rows 5–15.
    EXPECT_EQ(region.SubtractRect({5, 5, 15, 15}), 0);
    EXPECT_EQ(Rects(region), (std::vector<gCRect>{{0, 0, 20, 5}, {0, 15, 20, 20}, {0, 5, 5, 15}, {15, 5, 20, 15}}));
    EXPECT_EQ(region.bounds, (gCRect{0, 0, 20, 20}));

    CRegion two = Make({{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}});
    EXPECT_EQ(two.SubtractRect({15, -5, 40, 40}), 0); // removes the second, cuts the third not at all
    EXPECT_EQ(Rects(two), (std::vector<gCRect>{{0, 0, 10, 10}, {0, 20, 10, 30}}));
    // Bounds are recomputed from the rects that remain, shrinking from {0,0,30,30} to {0,0,10,30}.
    EXPECT_EQ(two.bounds, (gCRect{0, 0, 10, 30}));
    // {-5,5,40,25} keeps only the strip above of the first rect and the strip below of the third.
    EXPECT_EQ(two.SubtractRect({-5, 5, 40, 25}), 0);
    EXPECT_EQ(Rects(two), (std::vector<gCRect>{{0, 0, 10, 5}, {0, 25, 10, 30}}));

    CRegion other = Make({{0, 0, 20, 5}, {0, 15, 20, 20}});
    CRegion whole = Make({{0, 0, 20, 20}});
    EXPECT_EQ(whole.Subtract(other), 0);
    EXPECT_EQ(Rects(whole), (std::vector<gCRect>{{0, 5, 20, 15}}));
    EXPECT_EQ(whole.bounds, (gCRect{0, 5, 20, 15}));
    // Passing the region itself as the argument works: the result is empty and bounds reset to {}.
    EXPECT_EQ(whole.Subtract(whole), 0); // subtracting itself leaves nothing
    EXPECT_TRUE(whole.IsEmpty());
    EXPECT_EQ(whole.bounds, gCRect{});
}

TEST(CRegion, IntersectOffsetAndCopyEdges)
{
    CRegion region = Make({{0, 0, 10, 10}, {20, 20, 30, 30}});
    // An empty rect returns 0 and leaves the region as it was, so 0 alone does not mean the result
    // is empty.
    EXPECT_EQ(region.IntersectRect({5, 5, 5, 20}), 0); // empty rect: region kept
    EXPECT_EQ(region.Count(), 2);
    // Returns 1 when something is left. Each rect is clipped to {5,5,25,25}, and the bounds become
    // the clipped union.
    EXPECT_EQ(region.IntersectRect({5, 5, 25, 25}), 1);
    EXPECT_EQ(Rects(region), (std::vector<gCRect>{{5, 5, 10, 10}, {20, 20, 25, 25}}));
    EXPECT_EQ(region.bounds, (gCRect{5, 5, 25, 25}));
    // A disjoint rect empties the region, returns 0 and resets bounds to {}.
    EXPECT_EQ(region.IntersectRect({100, 100, 110, 110}), 0);
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(region.bounds, gCRect{});

    CRegion empty;
    // Offsetting an empty region leaves its bounds at {} instead of moving them.
    empty.Offset({3, 4});
    EXPECT_EQ(empty.bounds, gCRect{});
    CRegion moved = Make({{0, 0, 2, 2}, {5, 5, 6, 6}});
    // Each rect and the bounds move by (-3,4), so {0,0,2,2} becomes {-3,4,-1,6}.
    moved.Offset({-3, 4});
    EXPECT_EQ(Rects(moved), (std::vector<gCRect>{{-3, 4, -1, 6}, {2, 9, 3, 10}}));
    EXPECT_EQ(moved.bounds, (gCRect{-3, 4, 3, 10}));

    CRegion copy(moved);
    EXPECT_EQ(Rects(copy), Rects(moved));
    EXPECT_EQ(copy.bounds, moved.bounds);
    gCArray<gCRect> out;
    // out starts with three placeholder entries. GetRects replaces them, leaving exactly the
    // region's rects.
    ASSERT_EQ(out.Add(gCRect{9, 9, 9, 9}), 0);
    ASSERT_EQ(out.Add(gCRect{9, 9, 9, 9}), 0);
    ASSERT_EQ(out.Add(gCRect{9, 9, 9, 9}), 0);
    EXPECT_EQ(moved.GetRects(out), 0);
    EXPECT_EQ(std::vector<gCRect>(out.begin(), out.end()), Rects(moved));
}

// Without memory a split leaves the region disjoint: an add may miss area, a subtract keeps area.
TEST(CRegion, FailedGrowthLeavesRegionDisjoint)
{
    CRegion region = Make({{0, 0, 20, 20}});
    {
        gCScopedAllocHooks fail(FailAlloc, FailRealloc, gDefaultFree);
        // Cutting the hole out of {0,0,20,20} needs four fragments. Growth fails, code 5 comes
        // back and the whole rect remains, so the hole's area is still covered.
        EXPECT_EQ(region.SubtractRect({5, 5, 15, 15}), 5);
    }
    EXPECT_EQ(Rects(region), (std::vector<gCRect>{{0, 0, 20, 20}}));
    EXPECT_EQ(region.bounds, (gCRect{0, 0, 20, 20}));
    {
        gCScopedAllocHooks fail(FailAlloc, FailRealloc, gDefaultFree);
        // The part of {10,10,30,30} outside the listed rect is not stored and code 5 comes back;
        // the rect list stays as it was.
        EXPECT_EQ(region.AddRect({10, 10, 30, 30}), 5);
        // Under failing allocation the copy gets no rects but still takes the source's bounds.
        CRegion copy(region);
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_EQ(copy.bounds, region.bounds);
    }
    EXPECT_EQ(Rects(region), (std::vector<gCRect>{{0, 0, 20, 20}}));
}

// Random sequences of adds, subtracts and intersections against a pixel model.
TEST(CRegion, RandomOperationsMatchPixelModel)
{
    constexpr int kSize = 48;
    // The fixed seed makes every run replay the same rounds.
    std::mt19937 rng(1234);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto randomRect = [&] {
        const int l = coord(-4, kSize - 1), t = coord(-4, kSize - 1);
        return gCRect{l, t, l + coord(0, 24), t + coord(0, 24)};
    };
    for (int round = 0; round < 60; ++round) {
        CRegion region;
        // The model spans -8 to 79 on each axis, with cells offset by 8. Random rects start at -4
        // to 47 and grow by at most 24, so they reach at most 71 and fall inside the model.
        std::vector<uint8_t> model((kSize + 40) * (kSize + 40), 0);
        auto cell = [&](int x, int y) -> uint8_t& { return model[(y + 8) * (kSize + 40) + (x + 8)]; };
        auto paint = [&](const gCRect& r, uint8_t v, bool inside) {
            for (int y = -8; y < kSize + 32; ++y)
                for (int x = -8; x < kSize + 32; ++x) {
                    const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    if (in == inside) cell(x, y) = v;
                }
        };
        for (int step = 0; step < 40; ++step) {
            // op 0–5 adds a rect (six in ten), 6–7 subtracts a rect, 8 subtracts a three-rect
            // region and 9 intersects.
            const int op = coord(0, 9);
            const gCRect r = randomRect();
            if (op < 6) {
                ASSERT_EQ(region.AddRect(r), 0);
                paint(r, 1, true);
            } else if (op < 8) {
                ASSERT_EQ(region.SubtractRect(r), 0);
                paint(r, 0, true);
            } else if (op == 8) {
                CRegion other = Make({randomRect(), randomRect(), randomRect()});
                ASSERT_EQ(region.Subtract(other), 0);
                for (const gCRect& q : other.rects) paint(q, 0, true);
            } else if (!gRectIsEmpty(r) && !region.IsEmpty()) {
                const int32_t rc = region.IntersectRect(r);
                // Intersection clears every model cell outside r.
                paint(r, 0, false);
                EXPECT_EQ(rc, region.IsEmpty() ? 0 : 1);
            }
            // After each step both the invariants and every model cell are checked, so the first
            // step that goes wrong is reported with its round and position.
            ASSERT_NO_FATAL_FAILURE(ExpectSound(region));
            for (int y = -8; y < kSize + 32; ++y)
                for (int x = -8; x < kSize + 32; ++x) {
                    bool covered = false;
                    for (const gCRect& q : region.rects)
                        covered = covered || (x >= q.left && x < q.right && y >= q.top && y < q.bottom);
                    ASSERT_EQ(covered, cell(x, y) != 0) << "round " << round << " step " << step << " at " << x << "," << y;
                }
        }
    }
}
