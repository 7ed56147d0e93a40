#include "app/tools/engine/CDabRasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <utility>

#include "framework/core/gGeometry.h"
#include "framework/imaging/CImage8.h"
#include "tests/support/DabCellProbe.h"

namespace {

using testsupport::CellCall;

// Rasterises one dab over a W x H map with a flat grain and records every cell call by position.
struct Raster {
    static constexpr int32_t kW = 200;
    static constexpr int32_t kH = 150;
    CPaintCellMap map;
    CImage8 grain{8, 8};
    std::map<std::pair<int32_t, int32_t>, CellCall> cells;
    std::map<std::pair<int32_t, int32_t>, int32_t> visits;

    Raster() { EXPECT_EQ(map.SetSize(kW, kH), 0); }

    void Run(const CDabQuad& quad, int32_t mode = kDabSweepQuad, gCFPoint crossing = {})
    {
        cells.clear();
        visits.clear();
        CPaintCellNav nav(&map, nullptr);
        CImNav8 grainNav(&grain, nullptr);
        CGrainSampler sampler;
        ASSERT_TRUE(sampler.Set(&grainNav, 256, 65536));
        const CDabRasteriser r(quad, mode, crossing, kW, kH);
        (void)r.Walk(&nav, nullptr, nullptr, sampler,
                     [&](CPaintCell* cell, int32_t g, const float* pos, float width, int32_t coverage) {
                         const auto at = Locate(cell);
                         CellCall& v = cells[at];
                         std::tie(v.x, v.y) = at;
                         v.coverage = coverage;
                         v.along = pos[0];
                         v.across = pos[1];
                         v.width = width;
                         v.grain = g;
                         ++visits[at];
                     });
    }

    std::pair<int32_t, int32_t> Locate(const CPaintCell* cell) const { return testsupport::LocateCell(map, cell); }

    double CoverageSum() const
    {
        double sum = 0.0;
        for (const auto& [pos, v] : cells) sum += v.coverage / 256.0;
        return sum;
    }
};

double Cross(gCFPoint a, gCFPoint b) { return double(a.x) * b.y - double(a.y) * b.x; }

double QuadArea(const CDabQuad& q)
{
    // Corners in order SL, EL, ER, SR around the quadrilateral.
    const gCFPoint p[4] = {q.sl, q.el, q.er, q.sr};
    double a = 0.0;
    for (int32_t i = 0; i < 4; ++i) a += Cross(p[i], p[(i + 1) % 4]);
    return std::fabs(a) / 2.0;
}

double Perimeter(const CDabQuad& q)
{
    const gCFPoint p[4] = {q.sl, q.el, q.er, q.sr};
    double s = 0.0;
    for (int32_t i = 0; i < 4; ++i) s += std::hypot(p[(i + 1) % 4].x - p[i].x, p[(i + 1) % 4].y - p[i].y);
    return s;
}

// A dab of a head of half-width w moving from a to b with a direction turn of up to 20 degrees.
CDabQuad RandomDab(std::mt19937& rng)
{
    std::uniform_real_distribution<float> pos(30.0f, 120.0f);
    std::uniform_real_distribution<float> len(1.0f, 14.0f);
    std::uniform_real_distribution<float> half(0.7f, 12.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> turn(-0.35f, 0.35f);
    const float w = half(rng);
    const float a0 = angle(rng);
    const float a1 = a0 + turn(rng);
    const gCFPoint s{pos(rng), pos(rng)};
    const gCFPoint d{std::cos(a0), std::sin(a0)};
    const gCFPoint e = s + d * len(rng);
    const gCFPoint ns{-std::sin(a0), std::cos(a0)};
    const gCFPoint ne{-std::sin(a1), std::cos(a1)};
    return {s - ns * w, s + ns * w, e - ne * w, e + ne * w};
}

TEST(DabRasteriser, CoverageSumsMatchQuadAreas)
{
    std::mt19937 rng(1234);
    Raster r;
    int32_t tested = 0;
    for (int32_t n = 0; n < 300; ++n) {
        const CDabQuad q = RandomDab(rng);
        gCFPoint c;
        gSegmentIntersect(c, q.sl, q.sr, q.el, q.er);
        if (c.x != kNoIntersection) continue; // fans are checked below
        r.Run(q);
        const double area = QuadArea(q);
        // The side ramps measure a cell from its left on one side and from its right on the other,
        // so a row loses up to a cell along the border: the sum lies within half the perimeter.
        EXPECT_NEAR(r.CoverageSum(), area, 0.5 * Perimeter(q) + 2.0) << n;
        for (const auto& [p, n] : r.visits) ASSERT_EQ(n, 1);
        for (const auto& [p, v] : r.cells) {
            ASSERT_TRUE(v.coverage >= 0 && v.coverage <= 256);
            ASSERT_TRUE(v.along >= 0.0f && v.along <= 1.0f && v.across >= 0.0f && v.across <= 1.0f);
        }
        ++tested;
    }
    EXPECT_GT(tested, 200);
}

TEST(DabRasteriser, ParametersRunAlongAndAcrossTheDab)
{
    // An upright rectangle: start edge at the top (y 10), end edge at y 30, left side at x 40.
    Raster r;
    r.Run({{40.0f, 10.2f}, {60.0f, 10.2f}, {40.0f, 30.2f}, {60.0f, 30.2f}});
    const CellCall& centre = r.cells.at({50, 20});
    EXPECT_NEAR(centre.along, 0.5f, 0.03f);
    EXPECT_NEAR(centre.across, 0.5f, 0.03f);
    EXPECT_EQ(centre.coverage, 256);
    EXPECT_FLOAT_EQ(centre.width, 20.0f);
    EXPECT_LT(r.cells.at({50, 11}).along, 0.1f);
    EXPECT_GT(r.cells.at({50, 30}).along, 0.9f);
    EXPECT_LT(r.cells.at({41, 20}).across, 0.1f);
    EXPECT_GT(r.cells.at({59, 20}).across, 0.9f);
    EXPECT_EQ(r.cells.count({50, 31}), 0u);
    EXPECT_EQ(r.cells.count({50, 9}), 0u);
    EXPECT_NEAR(r.CoverageSum(), 400.0, 30.0);
}

TEST(DabRasteriser, CrossingEdgesSweepOnlyTheTriangleBesideTheCrossing)
{
    // The head pivots about its left end: the edges meet at SL = EL and only the triangle with the
    // right corners is swept (mode 5); pivoting about the right end gives mode 6.
    Raster r;
    const gCFPoint pivot{50.0f, 50.0f};
    const CDabQuad right{pivot, {70.0f, 50.0f}, pivot, {68.0f, 58.0f}};
    r.Run(right, kDabSweepRightFan, pivot);
    const double triangle = std::fabs(Cross(right.sr - pivot, right.er - pivot)) / 2.0;
    EXPECT_NEAR(r.CoverageSum(), triangle, 20.0);
    for (const auto& [p, v] : r.cells) EXPECT_GE(p.second, 49);

    const gCFPoint pivot2{70.0f, 50.0f};
    const CDabQuad left{{50.0f, 50.0f}, pivot2, {52.0f, 42.0f}, pivot2};
    r.Run(left, kDabSweepLeftFan, pivot2);
    EXPECT_NEAR(r.CoverageSum(), std::fabs(Cross(left.sl - pivot2, left.el - pivot2)) / 2.0, 20.0);
    for (const auto& [p, v] : r.cells) EXPECT_LE(p.second, 51);
}

TEST(DabRasteriser, StillEdgesAndOffMapDabsPaintLittle)
{
    Raster r;
    r.Run({{40.0f, 40.0f}, {40.0f, 60.0f}, {40.0f, 40.0f}, {40.0f, 60.0f}});
    EXPECT_LT(r.CoverageSum(), 25.0);
    r.Run({{-50.0f, -50.0f}, {-40.0f, -50.0f}, {-50.0f, -30.0f}, {-40.0f, -30.0f}});
    EXPECT_TRUE(r.cells.empty());
    r.Run({{190.0f, 140.0f}, {260.0f, 140.0f}, {190.0f, 190.0f}, {260.0f, 190.0f}});
    for (const auto& [p, v] : r.cells) EXPECT_TRUE(p.first < Raster::kW && p.second < Raster::kH);
    EXPECT_NEAR(r.CoverageSum(), 100.0, 25.0);
}

} // namespace
