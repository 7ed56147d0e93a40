// The row walk of an image stencil's coverage against the point-by-point walk it replaced: every
// pixel the same, over odd sizes, clipped navigators, points inside, on the border and far outside,
// turned and mirrored steps, and tints of alpha 0, 255 and between.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/ui/stencils/gStencilCoverageRow.h"
#include "framework/imaging/CImage8.h"

namespace {

// The point-by-point walk: a floor per point and a bounds check per texel.
uint32_t ReferencePixel(const CImNav8& nav, float x, float y, uint32_t tint)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t x0 = int32_t(fx), y0 = int32_t(fy);
    const int32_t tx = int32_t((x - fx) * 256.0f), ty = int32_t((y - fy) * 256.0f);
    const auto at = [&nav](int32_t px, int32_t py) -> int32_t {
        if (px < 0 || py < 0 || px >= nav.width || py >= nav.height) return 0;
        return nav.RowBytes(py)[px];
    };
    const int32_t top = at(x0, y0) * (256 - tx) + at(x0 + 1, y0) * tx;
    const int32_t bottom = at(x0, y0 + 1) * (256 - tx) + at(x0 + 1, y0 + 1) * tx;
    const int32_t c = ((top * (256 - ty) + bottom * ty) >> 16) * int32_t(tint >> 24) / 255;
    return c ? (uint32_t(c) << 24) | (tint & 0x00FFFFFFu) : 0u;
}

struct Case {
    const char* name;
    int32_t imageWidth, imageHeight;
    gCRect clip;     // the navigated part of the image
    gCFPoint origin; // where the row starts, in the navigated part's pixels
    float scale;     // picture pixels per view pixel
    float turns;     // the turn of the row
    int32_t rows, columns;
};

const Case kCases[] = {
    {"one pixel", 1, 1, {0, 0, 1, 1}, {-1.7f, -1.3f}, 0.37f, 0.0f, 12, 13},
    {"odd sizes upright", 33, 17, {0, 0, 33, 17}, {-3.25f, -2.5f}, 1.0f, 0.0f, 25, 41},
    {"clipped navigator, misaligned start", 61, 47, {3, 5, 52, 44}, {-4.4f, -6.1f}, 0.913f, 0.0137f, 60, 67},
    {"turned a third", 40, 30, {0, 0, 40, 30}, {20.0f, -15.0f}, 1.21f, 1.0f / 3.0f, 70, 71},
    {"mirrored and turned", 29, 31, {0, 0, 29, 31}, {45.5f, 40.0f}, -0.77f, 0.61f, 53, 57},
    {"zoomed in, small steps", 9, 7, {0, 0, 9, 7}, {-0.6f, -0.45f}, 0.061f, 0.02f, 150, 171},
    // Across the range where the row walk stops converting points (2^30) and gives 0 at once.
    {"far outside", 16, 16, {0, 0, 16, 16}, {-1.2e9f, 1.1e9f}, 3.0e7f, 0.125f, 9, 11},
};

TEST(gStencilCoverageRow, EveryPixelIsThePointByPointSample)
{
    std::mt19937 random(58);
    const uint32_t tints[] = {0xFFFF0909u, 0xB44CADFFu, 0x00FFFFFFu, 0x01000000u};
    for (const Case& c : kCases) {
        CImage8 image(c.imageWidth, c.imageHeight);
        CImNav8 all(&image, nullptr);
        ASSERT_NE(all.pixels, nullptr) << c.name;
        // Mostly 0 and 255, as a stencil's picture is, with edges between.
        for (int32_t y = 0; y < all.height; ++y)
            for (int32_t x = 0; x < all.width; ++x) {
                const uint32_t r = random() % 4;
                all.Row(y)[x] = r == 0 ? 0 : r == 1 ? 255 : uint8_t(random());
            }
        CImNav8 nav(&image, &c.clip);
        const float a = c.turns * 6.2831855f;
        const gCFPoint ux{std::cos(a) * c.scale, std::sin(a) * c.scale};
        const gCFPoint uy{-ux.y, ux.x};
        for (uint32_t tint : tints) {
            std::vector<uint32_t> row(size_t(c.columns) + 1, 0xDEADBEEFu);
            for (int32_t y = 0; y < c.rows; ++y) {
                const gCFPoint start = c.origin + uy * float(y);
                gStencilCoverageRow(nav, start, ux, tint, row.data(), c.columns);
                gCFPoint p = start;
                for (int32_t x = 0; x < c.columns; ++x, p = p + ux)
                    ASSERT_EQ(row[size_t(x)], ReferencePixel(nav, p.x, p.y, tint))
                        << c.name << " tint " << std::hex << tint << std::dec << " at " << x << "," << y;
                ASSERT_EQ(row[size_t(c.columns)], 0xDEADBEEFu) << c.name << ": wrote past the row";
            }
        }
    }
}

} // namespace
