/*
 * Checks how CLayer draws its thumbnail and passes it to a widget. Each thumbnail starts as a
 * two-shade checkerboard, with paper on top if it is enabled. Paint cells are then drawn over it:
 * bilinear sampling is used up to 1.25 cells per pixel, and a box filter above that. A working
 * layer can be merged in through a mask. UpdateThumbnail renders the dirty rectangle, invalidates
 * the matching widget pixels and clears dirtyRect. The fixture resets the global
 * gLayerAppearanceChanged before and after each test, because one test sets it and copy-only
 * updates read it.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CLayer.h"
#include "app/paint/CLayerRowMath.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "tests/support/PaintCells.h"

using testsupport::MakeCell;
using testsupport::PutCell;

namespace {

// An image widget of the layer panel.
class FakeThumbnailWidget : public CThumbnailWidget {
public:
    // Owns an image of the widget's size, which the layer fills through GetImage. Invalidated
    // rectangles are kept in call order, so tests can count them and check how dirty cells were
    // mapped to pixels.
    FakeThumbnailWidget(int32_t w, int32_t h) : image(w, h) {}
    CImageBase* GetImage() override { return &image; }
    void InvalidateChildRect(const gCRect* rect, int32_t) override { invalidated.push_back(*rect); }
    // Indexes row-major with a stride of exactly width pixels. ThumbPixel below reads the
    // thumbnail the same way.
    uint32_t Pixel(int32_t x, int32_t y) const { return reinterpret_cast<const uint32_t*>(image.pixels)[y * image.width + x]; }

    CImage image;
    std::vector<gCRect> invalidated;
};

uint32_t ThumbPixel(CLayer& layer, int32_t x, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(layer.thumbnail.pixels)[y * layer.thumbnail.width + x];
}

// Uses EXPECT rather than ASSERT because a fatal assertion cannot return a value from a helper. A
// failed size call is recorded, but the layer is still returned.
std::unique_ptr<CLayer> MakeLayer(int32_t w, int32_t h, int32_t tw, int32_t th)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_EQ(layer->SetSize(w, h), kResultSuccess);
    EXPECT_EQ(layer->SetThumbnailSize(tw, th), kResultSuccess);
    return layer;
}

// Renders the whole thumbnail by passing the layer's full size, as floats, as the extent.
int32_t Refresh(CLayer& layer)
{
    const gCFPoint size = layer.SizeAsFloats();
    return layer.RefreshThumbnail(&size);
}

class LayerThumbnail : public ::testing::Test {
protected:
    void SetUp() override { gLayerAppearanceChanged = 0; }
    void TearDown() override { gLayerAppearanceChanged = 0; }
};

} // namespace

TEST_F(LayerThumbnail, CheckerboardWithoutPaperOrPaint)
{
    // 64 cells over 16 pixels is 4 cells per pixel. With no paper and no paint, only the
    // checkerboard remains to check.
    auto layer = MakeLayer(64, 64, 16, 16);
    layer->SetPaperInThumbnail(0);
    ASSERT_EQ(Refresh(*layer), kResultSuccess);
    // Phases start at (16 / 2 + 0) mod 8 = 0: squares of 4 pixels.
    EXPECT_EQ(ThumbPixel(*layer, 0, 0), 0xFFE0E0E0u);
    EXPECT_EQ(ThumbPixel(*layer, 3, 3), 0xFFE0E0E0u);
    EXPECT_EQ(ThumbPixel(*layer, 4, 0), 0xFFF0F0F0u);
    EXPECT_EQ(ThumbPixel(*layer, 0, 4), 0xFFF0F0F0u);
    EXPECT_EQ(ThumbPixel(*layer, 4, 4), 0xFFE0E0E0u);
    // Opaque paper covers it; half-opaque paper blends toward the paper colour.
    layer->SetPaperInThumbnail(1);
    // An opaque paper colour replaces both checker shades, so a light square reads as the paper
    // itself.
    layer->SetPaperColour(0xFF000080u);
    ASSERT_EQ(Refresh(*layer), kResultSuccess);
    EXPECT_EQ(ThumbPixel(*layer, 4, 0), 0xFF000080u);
}

TEST_F(LayerThumbnail, TooSmallLayerRendersNothing)
{
    // A layer one cell wide renders nothing. The pre-filled 0x11 bytes must survive and the call
    // still reports success, so this case is a successful no-op.
    auto layer = MakeLayer(1, 50, 8, 8);
    std::memset(layer->thumbnail.pixels, 0x11, 8 * 8 * 4);
    ASSERT_EQ(Refresh(*layer), kResultSuccess);
    EXPECT_EQ(ThumbPixel(*layer, 3, 3), 0x11111111u);
}

TEST_F(LayerThumbnail, BoxFilterAveragesColourOverPaintAndAlphaOverAll)
{
    // 200 cells on 100 pixels: two cells per pixel, box filter.
    auto layer = MakeLayer(200, 200, 100, 100);
    layer->SetPaperInThumbnail(0);
    // Only cell (0,0) of pixel 0's four cells is painted. Alpha is averaged over all four (255 / 4
    // = 63). Colour is averaged over the painted cell only, so it stays pure red.
    ASSERT_TRUE(PutCell(layer->cells, 0, 0, MakeCell(0xFFFF0000u)));
    ASSERT_EQ(Refresh(*layer), kResultSuccess);
    // C = red at alpha 255 / 4 = 63 over the dark square E0: per channel d + ((s - d + 1) x 63) / 256.
    EXPECT_EQ(ThumbPixel(*layer, 0, 0), 0xFFE7A9A9u);
}

TEST_F(LayerThumbnail, BilinearGolden)
{
    // 4 cells on 8 pixels: half-cell steps, bilinear.
    auto layer = MakeLayer(4, 4, 8, 8);
    // Paper is not switched off, so the unpainted right half of the row shows this paper colour.
    layer->SetPaperColour(0xFF000080u);
    for (int y = 0; y < 4; ++y) {
        ASSERT_TRUE(PutCell(layer->cells, 0, y, MakeCell(0xFF000000u)));
        ASSERT_TRUE(PutCell(layer->cells, 1, y, MakeCell(0xFFFFFFFFu)));
    }
    ASSERT_EQ(Refresh(*layer), kResultSuccess);
    // Pixel 3 blends white at alpha 127 over the paper. Red and green are 0 + (256 x 127 >> 8) =
    // 127 = 7F, and blue is 128 + (128 x 127 >> 8) = 191 = BF.
    const uint32_t expected[8] = {0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu,
                                  // white beside a transparent cell keeps its colour at alpha 127
                                  0xFF7F7FBFu, 0xFF000080u, 0xFF000080u, 0xFF000080u, 0xFF000080u};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ThumbPixel(*layer, x, 2), expected[x]) << x;
}

TEST_F(LayerThumbnail, ThresholdBetweenBilinearAndBox)
{
    // Pixel 3 of a 100-pixel thumbnail with one red cell at column 4. Exactly 1.25 cells per pixel is
    // bilinear (alpha 191 from tx = 192); 1.26 box-filters cells 3 and 4 (alpha 255 / 2).
    const struct {
        int32_t cells;
        uint32_t expected;
    } cases[] = {{125, 0xFFFB3D3Du}, {126, 0xFFF77979u}};
    for (const auto& c : cases) {
        auto layer = MakeLayer(c.cells, c.cells, 100, 100);
        layer->SetPaperInThumbnail(0);
        ASSERT_TRUE(PutCell(layer->cells, 4, 0, MakeCell(0xFFFF0000u)));
        ASSERT_EQ(Refresh(*layer), kResultSuccess);
        EXPECT_EQ(ThumbPixel(*layer, 3, 0), c.expected) << c.cells;
    }
}

TEST_F(LayerThumbnail, UpdateMapsTheDirtyRectAndCopies)
{
    auto layer = MakeLayer(100, 100, 50, 50);
    // The widget matches the thumbnail size, so rectangles and pixels can be compared one for one.
    FakeThumbnailWidget widget(50, 50);
    LayerThumbnailUpdate record;
    record.widget = &widget;
    const gCFPoint size = layer->SizeAsFloats();
    ASSERT_EQ(layer->UpdateThumbnail(&record, &size), kResultSuccess); // whole thumbnail after SetThumbnailSize
    ASSERT_EQ(widget.invalidated.size(), 1u);
    EXPECT_EQ(widget.invalidated[0], (gCRect{0, 0, 50, 50}));
    // A successful update leaves the layer with an empty dirty rectangle.
    EXPECT_EQ(layer->dirtyRect, (gCRect{}));

    ASSERT_TRUE(PutCell(layer->cells, 0, 0, MakeCell(0xFF0000FFu)));
    // A single dirty cell must reach the widget as the one thumbnail pixel covering it, and
    // nothing more.
    layer->AddDirtyRect({0, 0, 1, 1});
    ASSERT_EQ(layer->UpdateThumbnail(&record, &size), kResultSuccess);
    ASSERT_EQ(widget.invalidated.size(), 2u);
    EXPECT_EQ(widget.invalidated[1], (gCRect{0, 0, 1, 1})); // -1 clipped to 0 .. 1 x 50 / 100 + 1
    // The widget receives the freshly rendered pixel, not the stale one.
    EXPECT_EQ(widget.Pixel(0, 0), ThumbPixel(*layer, 0, 0));
}

TEST_F(LayerThumbnail, CopyOnlyCopiesWithoutRenderingUnlessAppearanceChanged)
{
    auto layer = MakeLayer(32, 32, 8, 8);
    FakeThumbnailWidget widget(8, 8);
    LayerThumbnailUpdate record;
    record.widget = &widget;
    // With copyOnly set, the update copies the current thumbnail to the widget and does not render
    // first.
    record.copyOnly = 1;
    const gCFPoint size = layer->SizeAsFloats();
    // Marks every thumbnail byte, so any rendering would be visible.
    std::memset(layer->thumbnail.pixels, 0x22, 8 * 8 * 4);
    ASSERT_EQ(layer->UpdateThumbnail(&record, &size), kResultSuccess);
    EXPECT_EQ(widget.Pixel(5, 5), 0x22222222u);
    // The dirty rectangle is still cleared, even though nothing was rendered.
    EXPECT_EQ(layer->dirtyRect, (gCRect{}));

    // The global flag overrides copyOnly and forces a render, so the marker is replaced by the
    // paper.
    gLayerAppearanceChanged = 1;
    ASSERT_EQ(layer->UpdateThumbnail(&record, &size), kResultSuccess);
    EXPECT_EQ(widget.Pixel(5, 5), 0xFFFFFFFAu); // rendered: the paper
}

TEST_F(LayerThumbnail, WorkingLayerShowsThroughTheMask)
{
    // A 16-cell layer on a 16-pixel thumbnail gives one cell per pixel.
    auto layer = MakeLayer(16, 16, 16, 16);
    layer->SetPaperInThumbnail(0);
    CLayer working;
    ASSERT_EQ(working.SetSize(16, 16), kResultSuccess);
    ASSERT_TRUE(PutCell(working.cells, 5, 5, MakeCell(0xFF00FF00u)));
    // A fully set mask lets the working layer show everywhere.
    CImage8 mask(16, 16);
    std::memset(mask.pixels, 255, 16 * 16);
    const gCFPoint size = layer->SizeAsFloats();
    gCRect all{0, 0, 16, 16};
    ASSERT_EQ(layer->RenderThumbnail(all, &size, &mask, &working), kResultSuccess);
    // Layer cell absent (alpha 0): the working colour at alpha 255 x 255 / 256 = 254 over the checker.
    const uint32_t merged = ThumbPixel(*layer, 5, 5);
    // Only alpha and green are checked. Green reaches 255 over either shade: 224 + (32 x 254 >> 8)
    // = 255 and 240 + (16 x 254 >> 8) = 255. Red and blue depend on which shade lies under pixel
    // (5,5).
    EXPECT_EQ(merged >> 24, 0xFFu);
    EXPECT_EQ((merged >> 8) & 0xFF, 0xFFu);

    // The mask is one column narrower than the layer. The working layer is then left out, and the
    // pixel falls back to the plain dark square.
    CImage8 wrongSize(15, 16);
    std::memset(wrongSize.pixels, 255, 15 * 16);
    ASSERT_EQ(layer->RenderThumbnail(all, &size, &wrongSize, &working), kResultSuccess);
    EXPECT_EQ(ThumbPixel(*layer, 5, 5), 0xFFE0E0E0u); // ignored

    // The box filter merges the working layer cell by cell: absent layer paint takes the working
    // colour at alpha 254, averaged over the four cells of pixel 0 as in the box test above.
    auto big = MakeLayer(200, 200, 100, 100);
    big->SetPaperInThumbnail(0);
    // Cell (50,50) shares a tile with pixel 0's cells, so the box filter reads an existing tile of
    // transparent cells rather than a missing one.
    ASSERT_TRUE(PutCell(big->cells, 50, 50, MakeCell(0, 1))); // the tile exists, its cells transparent
    CLayer bigWorking;
    ASSERT_EQ(bigWorking.SetSize(200, 200), kResultSuccess);
    ASSERT_TRUE(PutCell(bigWorking.cells, 0, 0, MakeCell(0xFFFF0000u)));
    CImage8 bigMask(200, 200);
    std::memset(bigMask.pixels, 255, 200 * 200);
    const gCFPoint bigSize = big->SizeAsFloats();
    ASSERT_EQ(big->RenderThumbnail({0, 0, 100, 100}, &bigSize, &bigMask, &bigWorking), kResultSuccess);
    // floor(254 / 4) = 63, the same as floor(255 / 4). The merged pixel therefore matches the box
    // test's E7A9A9 exactly.
    EXPECT_EQ(ThumbPixel(*big, 0, 0), 0xFFE7A9A9u);
}

namespace {

// The box filter walks tile-row spans footprint by footprint; cell by cell it must give the same
// sums. Opaque paint everywhere makes every thumbnail pixel the filtered colour itself, over
// footprints that straddle tile edges (odd sizes, several tiles).
TEST_F(LayerThumbnail, BoxFilterEqualsCellByCellAveraging)
{
    // Odd sizes give a little over 8 cells per pixel. Footprints of 8 or 9 cells then start at
    // uneven columns and rows and cross tile edges.
    constexpr int32_t kW = 301, kH = 263, kTw = 37, kTh = 29;
    auto layer = MakeLayer(kW, kH, kTw, kTh);
    layer->SetPaperInThumbnail(0);
    std::vector<uint32_t> colours(size_t(kW) * kH);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            // A fixed linear congruential sequence makes the colours the same on every run.
            seed = seed * 1664525u + 1013904223u;
            // Every cell is opaque, so no checker shows through and each pixel is the plain colour
            // average.
            const uint32_t c = 0xFF000000u | (seed >> 8);
            colours[size_t(y) * kW + size_t(x)] = c;
            ASSERT_TRUE(PutCell(layer->cells, x, y, MakeCell(c)));
        }
    }
    ASSERT_EQ(Refresh(*layer), kResultSuccess);
    const gCFPoint size = layer->SizeAsFloats();
    // Builds the expected footprints from a 16.16 fixed-point step of cells per pixel, rounded
    // with gLayerRound. Pixel i covers columns (step x i) >> 16 up to (step x (i + 1)) >> 16.
    const int64_t stepX = gLayerRound(65536.0f / (float(kTw) / size.x));
    const int64_t stepY = gLayerRound(65536.0f / (float(kTh) / size.y));
    for (int32_t j = 0; j < kTh; ++j) {
        // The last footprint is clamped to the layer edge.
        const int64_t y0 = (stepY * j) >> 16, y1 = std::min<int64_t>((stepY * (j + 1)) >> 16, kH);
        for (int32_t i = 0; i < kTw; ++i) {
            const int64_t x0 = (stepX * i) >> 16, x1 = std::min<int64_t>((stepX * (i + 1)) >> 16, kW);
            uint64_t n = 0, r = 0, g = 0, b = 0;
            for (int64_t y = y0; y < y1; ++y) {
                for (int64_t x = x0; x < x1; ++x) {
                    const uint32_t c = colours[size_t(y) * kW + size_t(x)];
                    ++n;
                    r += (c >> 16) & 0xFF;
                    g += (c >> 8) & 0xFF;
                    b += c & 0xFF;
                }
            }
            ASSERT_GT(n, 0u);
            // Each average is a truncating integer division, and the result is fully opaque.
            const uint32_t expected = 0xFF000000u | uint32_t((r / n) << 16) | uint32_t((g / n) << 8) | uint32_t(b / n);
            ASSERT_EQ(ThumbPixel(*layer, i, j), expected) << i << "," << j;
        }
    }
}

// The same with alpha: random alphas (0 and 255 among them) and unpainted cells, weighted by alpha
// cell by cell. The filtered colour shows over one of the two checker shades.
TEST_F(LayerThumbnail, AlphaWeightedBoxFilterEqualsCellByCellSums)
{
    constexpr int32_t kW = 389, kH = 271, kTw = 41, kTh = 23;
    auto layer = MakeLayer(kW, kH, kTw, kTh);
    layer->SetPaperInThumbnail(0);
    std::vector<uint32_t> colours(size_t(kW) * kH);
    uint32_t seed = 777;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top three bits decide the alpha. 0 gives alpha 0, 1 gives alpha 255, and any
            // other value takes alpha from the middle bits. Extreme alphas each come up about an
            // eighth of the time.
            const uint32_t pick = seed >> 29;
            const uint32_t alpha = pick == 0 ? 0u : pick == 1 ? 255u : (seed >> 3) & 0xFFu;
            uint32_t c = (alpha << 24) | ((seed * 2654435761u) >> 8);
            // Zeroed cells in columns 128 to 255 are never put, so some footprints read unpainted
            // cells or missing tiles.
            if (pick == 2 && x >= 128 && x < 256) c = 0; // unpainted, some whole tiles of it
            colours[size_t(y) * kW + size_t(x)] = c;
            if (c != 0) {
                ASSERT_TRUE(PutCell(layer->cells, x, y, MakeCell(c, 1)));
            }
        }
    }
    ASSERT_EQ(Refresh(*layer), kResultSuccess);
    const gCFPoint size = layer->SizeAsFloats();
    const int64_t stepX = gLayerRound(65536.0f / (float(kTw) / size.x));
    const int64_t stepY = gLayerRound(65536.0f / (float(kTh) / size.y));
    // A copy of the layer's blend. Alpha 255 replaces the destination and alpha 0 keeps it.
    // Otherwise each channel moves by ((s - d + 1) x a) >> 8, and the destination alpha is kept.
    const auto over = [](uint32_t d, uint32_t c) {
        const int32_t a = int32_t(c >> 24);
        if (a == 255) return c;
        if (a == 0) return d;
        uint32_t out = d & 0xFF000000u;
        for (int32_t shift = 0; shift < 24; shift += 8) {
            const int32_t cd = int32_t((d >> shift) & 0xFF), cs = int32_t((c >> shift) & 0xFF);
            out |= uint32_t((cd + (((cs - cd + 1) * a) >> 8)) & 0xFF) << shift;
        }
        return out;
    };
    for (int32_t j = 0; j < kTh; ++j) {
        const int64_t y0 = (stepY * j) >> 16, y1 = std::min<int64_t>((stepY * (j + 1)) >> 16, kH);
        for (int32_t i = 0; i < kTw; ++i) {
            const int64_t x0 = (stepX * i) >> 16, x1 = std::min<int64_t>((stepX * (i + 1)) >> 16, kW);
            uint64_t n = 0, a = 0, r = 0, g = 0, b = 0;
            for (int64_t y = y0; y < y1; ++y) {
                for (int64_t x = x0; x < x1; ++x) {
                    const uint32_t c = colours[size_t(y) * kW + size_t(x)];
                    const uint64_t ca = c >> 24;
                    ++n;
                    a += ca;
                    r += ((c >> 16) & 0xFF) * ca;
                    g += ((c >> 8) & 0xFF) * ca;
                    b += (c & 0xFF) * ca;
                }
            }
            ASSERT_GT(n, 0u);
            // Alpha is averaged over every cell of the footprint, zero-alpha and unpainted ones
            // included. Colour is weighted by alpha, so only paint counts. A footprint with no
            // alpha at all gives fully transparent, which leaves the bare checker.
            const uint32_t filtered =
                a == 0 ? 0u : uint32_t(((a / n) << 24) | ((r / a) << 16) | ((g / a) << 8) | (b / a));
            const uint32_t got = ThumbPixel(*layer, i, j);
            // Either shade is accepted, because the expected checker phase is not worked out per
            // pixel.
            ASSERT_TRUE(got == over(0xFFE0E0E0u, filtered) || got == over(0xFFF0F0F0u, filtered))
                << i << "," << j << std::hex << " " << got << " " << filtered;
        }
    }
}

} // namespace
