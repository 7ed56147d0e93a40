/*
 * Tests the tool outline shapes by pairing each shape's invalidation, which reports rectangles to
 * a recording sink and fills up to four shape points, with its painting of the same geometry
 * through a shader. Invalidation must run before painting, because the spray, blade and roller
 * painters read the points it fills. The cases compare painted images with golden files and check
 * that every painted pixel lies in a reported rectangle, across random geometries and a huge
 * outline clipped to a view. They also measure the ring's antialiased band, the dirty-rectangle
 * clip, the blade, roller and ellipse boxes, and how tilt stretches the spray shape.
 */
#include "app/tools/cursor/CToolOutline.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "framework/core/gCRandom.h"
#include "tests/support/OutlineDoubles.h"

namespace {

using outline::RecordingSink;
using outline::TestShader;

constexpr float kPi = 3.14159265f;
// Far larger than any test image, so tests that pass it as the view or dirty rectangle never have
// the shape trimmed by that argument.
const gCRect kEverywhere{-100000, -100000, 100000, 100000};

// One shape: how it invalidates and how it paints, for the same geometry.
struct ShapeCase {
    const char* name;
    CToolOutline geometry;
    std::function<void(const CToolOutline&, COutlineSink&, gCFPoint*)> invalidate; // fills shape points
    // Receives the same points array that invalidate filled; the ring and ellipse painters ignore
    // it.
    std::function<void(const CToolOutline&, CImage&, const gCRect&, const gCFPoint*, COutlineShader&)> paint;
};

ShapeCase Ring(const char* name, CToolOutline g)
{
    // Both halves use 0.9 r as the ring radius, so the invalidated band and the painted band
    // describe the same circle; the points array is left untouched.
    return {name, g, [](const CToolOutline& o, COutlineSink& s, gCFPoint*) { o.InvalidateRing(0.9f * o.radius, s); },
            [](const CToolOutline& o, CImage& im, const gCRect& d, const gCFPoint*, COutlineShader& sh) {
                o.PaintRing(&im, d, 0.9f * o.radius, sh);
            }};
}
ShapeCase Ellipse(const char* name, CToolOutline g)
{
    return {name, g,
            [](const CToolOutline& o, COutlineSink& s, gCFPoint* pts) {
                // The box points are filled but not read: neither InvalidateEllipse nor
                // PaintEllipse takes them.
                o.EllipseBoxPoints(pts);
                o.InvalidateEllipse(s, kEverywhere);
            },
            [](const CToolOutline& o, CImage& im, const gCRect& d, const gCFPoint*, COutlineShader& sh) {
                o.PaintEllipse(&im, d, sh);
            }};
}
ShapeCase Spray(const char* name, CToolOutline g)
{
    return {name, g,
            [](const CToolOutline& o, COutlineSink& s, gCFPoint* pts) {
                // The box computed here feeds both InvalidateSpray and the later PaintSpray, so
                // the two agree on the shape.
                o.SprayBoxPoints(pts);
                o.InvalidateSpray(pts, s, kEverywhere);
            },
            [](const CToolOutline& o, CImage& im, const gCRect& d, const gCFPoint* pts, COutlineShader& sh) {
                o.PaintSpray(&im, d, pts, sh);
            }};
}
ShapeCase Blade(const char* name, CToolOutline g, float k)
{
    return {name, g,
            [k](const CToolOutline& o, COutlineSink& s, gCFPoint* pts) {
                // Only pts[0] and pts[1] are used; ShapeGeometry shows the blade is 2 k r long, so
                // k = 0.6 gives a shorter blade.
                o.BladePoints(k, pts);
                CToolOutline::InvalidateSegment(pts[0], pts[1], s);
            },
            [](const CToolOutline&, CImage& im, const gCRect& d, const gCFPoint* pts, COutlineShader& sh) {
                CToolOutline::PaintSegment(&im, d, pts[0], pts[1], sh);
            }};
}
ShapeCase Roller(const char* name, CToolOutline g)
{
    return {name, g,
            [](const CToolOutline& o, COutlineSink& s, gCFPoint* pts) {
                o.RollerRectPoints(pts);
                // The index (i + 1) % 4 wraps edge 3 back to point 0, closing the rectangle.
                for (int i = 0; i < 4; ++i) CToolOutline::InvalidateSegment(pts[i], pts[(i + 1) % 4], s);
            },
            [](const CToolOutline&, CImage& im, const gCRect& d, const gCFPoint* pts, COutlineShader& sh) {
                for (int i = 0; i < 4; ++i) CToolOutline::PaintSegment(&im, d, pts[i], pts[(i + 1) % 4], sh);
            }};
}

// Each name becomes part of the golden file name tools/outline_<name>, so renaming a case needs a
// matching golden image.
std::vector<ShapeCase> GoldenShapes()
{
    // centre, radius, radius2, angle, tilt
    return {
        Ring("ring", {{47.3f, 49.6f}, 30.0f, 30.0f, 0.0f, 1.0f}),
        Ellipse("ellipse", {{48.0f, 47.5f}, 36.0f, 18.0f, 0.6f, 1.0f}),
        Spray("spray_upright", {{48.2f, 48.7f}, 28.0f, 28.0f, 1.1f, 1.0f}),
        Spray("spray_tilted", {{50.0f, 40.0f}, 20.0f, 20.0f, 2.0f, 0.4f}),
        Blade("blade_horizontal", {{48.0f, 48.4f}, 30.0f, 30.0f, 0.0f, 1.0f}, 1.0f),
        Blade("blade_vertical", {{47.6f, 48.0f}, 30.0f, 30.0f, kPi / 2.0f, 1.0f}, 1.0f),
        Blade("blade_steep", {{48.0f, 48.0f}, 30.0f, 30.0f, 1.2f, 1.0f}, 1.0f),
        Blade("blade_flat", {{48.0f, 48.0f}, 30.0f, 30.0f, 0.3f, 1.0f}, 0.6f),
        Roller("roller", {{48.5f, 48.0f}, 30.0f, 12.0f, 0.3f, 1.0f}),
    };
}

// Every pixel painted over the black image lies in a recorded rectangle; at least minPainted were painted.
void ExpectPaintedCovered(CImage& image, const RecordingSink& sink, int32_t minPainted)
{
    const std::vector<CPixel> pixels = outline::PixelsOf(image);
    int32_t painted = 0, outside = 0;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (pixels[size_t(y) * size_t(image.width) + size_t(x)] != 0xFF000000u) {
                ++painted;
                outside += !sink.Covers(x, y);
            }
    EXPECT_GE(painted, minPainted);
    EXPECT_EQ(outside, 0);
}

TEST(CToolOutline, ShapesMatchTheirGoldenImages)
{
    for (const ShapeCase& shape : GoldenShapes()) {
        SCOPED_TRACE(shape.name);
        CImage image(96, 96);
        // The ramp background is part of the golden image, so the comparison also checks how the
        // shader blends over it.
        outline::FillRamp(image);
        // Four slots because the roller fills all four corners; the other shapes use fewer.
        gCFPoint points[4];
        RecordingSink sink;
        shape.invalidate(shape.geometry, sink, points);
        TestShader shader;
        shape.paint(shape.geometry, image, kEverywhere, points, shader);
        EXPECT_GT(shader.calls, 0);
        EXPECT_EQ(shader.lastLevel, 255);
        outline::ExpectGolden(image, std::string("tools/outline_") + shape.name);
    }
}

// Every pixel a shape paints lies in a rectangle its invalidation handed out, for many geometries.
TEST(CToolOutline, PaintedPixelsLieInsideTheInvalidatedRectangles)
{
    gCRandom random;
    auto unit = [&] { return random.NextFloat(); };
    for (int trial = 0; trial < 60; ++trial) {
        // Centre in [60, 68), radius in [8, 48), angle in [0, 2π) and tilt in [0, 1), drawn fresh
        // on each trial.
        const CToolOutline g{{60.0f + unit() * 8.0f, 60.0f + unit() * 8.0f}, 8.0f + unit() * 40.0f, 0.0f,
                             unit() * 2.0f * kPi, unit()};
        CToolOutline half = g;
        // The ellipse gets a second radius of half the first, and the roller gets between 0.3 and
        // 1.3 times it.
        half.radius2 = g.radius * 0.5f;
        CToolOutline wide = g;
        wide.radius2 = g.radius * (0.3f + unit());
        for (const ShapeCase& shape : {Ring("ring", g), Ellipse("ellipse", half), Spray("spray", g),
                                       Blade("blade", g, 1.0f), Blade("short blade", g, 0.6f), Roller("roller", wide)}) {
            SCOPED_TRACE(::testing::Message() << shape.name << " trial " << trial);
            CImage image(128, 128);
            CImNav(&image, nullptr).Fill(0xFF000000u);
            gCFPoint points[4];
            RecordingSink sink;
            shape.invalidate(shape.geometry, sink, points);
            outline::WhiteShader shader;
            shape.paint(shape.geometry, image, kEverywhere, points, shader);
            // A minimum of 1 also proves each random shape painted something, so an empty result
            // cannot pass trivially.
            ExpectPaintedCovered(image, sink, 1);
        }
    }
}

// A huge outline is scanned only where the view is, and still covers all it paints there.
TEST(CToolOutline, ScanningStopsAtTheView)
{
    const gCRect view{0, 0, 200, 200};
    // Radius 3000 around x = -2600 reaches about 400 to the right, so the shape overlaps the 200 x
    // 200 view while almost all of it lies outside.
    const CToolOutline g{{-2600.0f, 100.0f}, 3000.0f, 3000.0f, 0.4f, 1.0f};
    for (bool spray : {false, true}) {
        SCOPED_TRACE(spray ? "spray" : "ellipse");
        RecordingSink sink;
        gCFPoint box[4];
        // Computed for both branches, though only the spray branch reads it.
        g.SprayBoxPoints(box);
        CImage image(200, 200);
        CImNav(&image, nullptr).Fill(0xFF000000u);
        outline::WhiteShader shader;
        if (spray) {
            g.InvalidateSpray(box, sink, view);
            g.PaintSpray(&image, view, box, shader);
        } else {
            g.InvalidateEllipse(sink, view);
            g.PaintEllipse(&image, view, shader);
        }
        // Each rectangle must stay within the view's rows and overlap a band 8 pixels wider than
        // the view on each side.
        for (const gCRect& r : sink.rects) {
            EXPECT_GE(r.top, view.top);
            EXPECT_LE(r.bottom, view.bottom);
            EXPECT_GT(r.right, view.left - 8);
            EXPECT_LT(r.left, view.right + 8);
        }
        ExpectPaintedCovered(image, sink, 100);
    }
}

// Over black with a white light the red channel is the coverage: fully covered while |e| <= 1.75,
// falling linearly to nothing at 2.75.
TEST(CToolOutline, RingCoverageAcrossTheBand)
{
    // Coverage is measured at integer x on row 40, so the distance is |x - centreX|: x = 58 with
    // centre 40 gives |e| = 2, so 0.75 × 255 rounds to 191; with centre 40.25, |e| = 2.25 gives
    // 127.5, read as 128.
    struct Case {
        float centreX;
        int32_t x;
        uint32_t red;
    } cases[] = {
        {40.0f, 57, 0}, {40.0f, 58, 191}, {40.0f, 59, 255}, {40.0f, 60, 255}, {40.0f, 62, 191}, {40.0f, 63, 0},
        {40.25f, 58, 128}, {40.25f, 59, 255}, {40.25f, 62, 255}, {40.25f, 63, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.centreX << " " << c.x);
        CImage image(80, 80);
        CImNav(&image, nullptr).Fill(0xFF000000u);
        outline::WhiteShader shader;
        // The outline radius is 20 / 0.9, so 0.9 times it equals the ring radius 20 passed here,
        // matching the relation Ring() uses.
        CToolOutline{{c.centreX, 40.0f}, 20.0f / 0.9f, 0.0f, 0.0f, 1.0f}.PaintRing(&image, kEverywhere, 20.0f, shader);
        EXPECT_EQ(gPixelRed(outline::PixelsOf(image)[40 * 80 + size_t(c.x)]), c.red);
        // Only the colour changes; the pixel stays opaque.
        EXPECT_EQ(gPixelAlpha(outline::PixelsOf(image)[40 * 80 + size_t(c.x)]), 255u);
    }
}

TEST(CToolOutline, PaintingStaysInsideTheDirtyRectangle)
{
    CImage image(96, 96);
    outline::FillRamp(image);
    const std::vector<CPixel> before = outline::PixelsOf(image);
    // Read as left, top, right, bottom, with right and bottom exclusive, as the inside test below
    // applies it.
    const gCRect dirty{20, 30, 50, 45};
    TestShader shader;
    const CToolOutline g{{48.0f, 48.0f}, 30.0f, 30.0f, 0.0f, 1.0f};
    // A radius-27 ring about (48, 48) passes through the rectangle's left part, near x 22 at y 40,
    // so some pixels must change inside.
    g.PaintRing(&image, dirty, 27.0f, shader);
    const std::vector<CPixel> after = outline::PixelsOf(image);
    int32_t changedInside = 0;
    for (int32_t y = 0; y < 96; ++y)
        for (int32_t x = 0; x < 96; ++x) {
            const bool inside = x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom;
            const bool changed = before[size_t(y) * 96 + size_t(x)] != after[size_t(y) * 96 + size_t(x)];
            if (!inside) {
                EXPECT_FALSE(changed) << x << "," << y;
            }
            // Changes inside are counted while changes outside fail individually with their
            // coordinates.
            changedInside += changed;
        }
    EXPECT_GT(changedInside, 0);

    // A dirty rectangle that misses the shape's box paints nothing.
    TestShader idle;
    // This corner lies outside the ring's box, which spans roughly 21 to 75 on each axis.
    g.PaintRing(&image, gCRect{0, 0, 5, 5}, 27.0f, idle);
    // Right and bottom lie below left and top, so this rectangle is empty and must not call the
    // shader either.
    g.PaintRing(&image, gCRect{90, 90, 80, 80}, 27.0f, idle);
    EXPECT_EQ(idle.calls, 0);
}

float Distance(gCFPoint a, gCFPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(CToolOutline, ShapeGeometry)
{
    // Radius 40 and second radius 16, so the expected lengths below follow directly: the blade is
    // 80 long at k = 1 and 48 at k = 0.6, and the roller is 80 by 32.
    const CToolOutline g{{100.0f, 80.0f}, 40.0f, 16.0f, 0.8f, 1.0f};
    gCFPoint p[4];
    // The blade crosses the centre, 2 k r long.
    for (float k : {0.6f, 1.0f}) {
        g.BladePoints(k, p);
        EXPECT_NEAR(Distance(p[0], p[1]), 2.0f * k * 40.0f, 0.05f);
        // Both endpoints are symmetric about the centre, so their midpoint equals the centre.
        EXPECT_NEAR((p[0].x + p[1].x) / 2.0f, 100.0f, 1e-3f);
        EXPECT_NEAR((p[0].y + p[1].y) / 2.0f, 80.0f, 1e-3f);
    }
    // The roller rectangle: 2 r across (along the blade) and 2 r2 along the stroke.
    g.RollerRectPoints(p);
    EXPECT_NEAR(Distance(p[0], p[1]), 80.0f, 0.05f);
    EXPECT_NEAR(Distance(p[1], p[2]), 32.0f, 0.05f);
    gCFPoint blade[2];
    g.BladePoints(1.0f, blade);
    const float bladeX = blade[1].x - blade[0].x, bladeY = blade[1].y - blade[0].y;
    // A near-zero cross product means the roller's first edge runs parallel to the blade.
    EXPECT_NEAR((p[1].x - p[0].x) * bladeY - (p[1].y - p[0].y) * bladeX, 0.0f, 0.5f); // parallel
    // The oil ellipse's box: 1.8 r across and 0.9 r2 x 2 along.
    const CToolOutline oil{{100.0f, 80.0f}, 40.0f, 20.0f, 0.8f, 1.0f};
    oil.EllipseBoxPoints(p);
    // 1.8 × 40 = 72 across and 0.9 × 20 × 2 = 36 along.
    EXPECT_NEAR(Distance(p[0], p[1]), 72.0f, 0.05f);
    EXPECT_NEAR(Distance(p[1], p[2]), 36.0f, 0.05f);
}

// An upright spray pen is a circle of 0.9 r; tilting moves the shape away from the pen.
TEST(CToolOutline, SprayShapeFollowsTheTilt)
{
    RecordingSink upright, tilted;
    gCFPoint box[4];
    const CToolOutline straight{{200.0f, 200.0f}, 40.0f, 40.0f, 0.0f, 1.0f};
    straight.SprayBoxPoints(box);
    // The box diagonal for a square of half-side 39.75 is 2√2 × 39.75, about 112.4.
    EXPECT_NEAR(Distance(box[0], box[2]), 2.0f * std::sqrt(2.0f) * 39.75f, 0.05f);
    CImage image(400, 400);
    CImNav(&image, nullptr).Fill(0xFF000000u);
    outline::WhiteShader shader;
    straight.PaintSpray(&image, kEverywhere, box, shader);
    std::vector<CPixel> pixels = outline::PixelsOf(image);
    for (int32_t i = 0; i < 8; ++i) { // full coverage on the circle of radius 36 in every direction
        const float a = float(i) * kPi / 4.0f;
        // Rounds to the nearest pixel on the radius-36 circle, inside the upright outline's 0.9 r
        // = 36 edge.
        const int32_t x = int32_t(std::lrint(200.0f + 36.0f * std::cos(a)));
        const int32_t y = int32_t(std::lrint(200.0f + 36.0f * std::sin(a)));
        EXPECT_EQ(gPixelRed(pixels[size_t(y) * 400 + size_t(x)]), 255u) << i;
    }
    int32_t reachUpright = 0, reachTilted = 0;
    // Refills the shared image black, repaints, and returns the largest whole-pixel distance from
    // the centre to any painted pixel; it also overwrites the captured pixels vector.
    auto farthest = [&](const CToolOutline& o) {
        gCFPoint b[4];
        o.SprayBoxPoints(b);
        CImNav(&image, nullptr).Fill(0xFF000000u);
        o.PaintSpray(&image, kEverywhere, b, shader);
        pixels = outline::PixelsOf(image);
        int32_t reach = 0;
        for (int32_t y = 0; y < 400; ++y)
            for (int32_t x = 0; x < 400; ++x)
                if (pixels[size_t(y) * 400 + size_t(x)] != 0xFF000000u)
                    reach = std::max(reach, int32_t(Distance({float(x), float(y)}, {200.0f, 200.0f})));
        return reach;
    };
    reachUpright = farthest(straight);
    // Lower tilt values flatten the pen; each step must reach more than 10 pixels beyond the
    // previous one, while the upright shape stays within 39.
    reachTilted = farthest({{200.0f, 200.0f}, 40.0f, 40.0f, 0.0f, 0.5f});
    const int32_t reachFlat = farthest({{200.0f, 200.0f}, 40.0f, 40.0f, 0.0f, 0.1f});
    EXPECT_LE(reachUpright, 39);
    EXPECT_GT(reachTilted, reachUpright + 10);
    EXPECT_GT(reachFlat, reachTilted + 10);
}

} // namespace
