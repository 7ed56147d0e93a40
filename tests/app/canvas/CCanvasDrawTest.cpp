// Drawing the canvas into the view: the zoom paths, the flips, the desk and shadow around the canvas,
// the rotated drawer's edges and the tracing overlay.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/canvas/CCanvas.h"
#include "app/canvas/gCanvasPixels.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

using PixelFn = std::function<uint32_t(int32_t x, int32_t y)>;

std::unique_ptr<CImage> MakeImage(int32_t w, int32_t h, const PixelFn& fn)
{
    auto image = std::make_unique<CImage>(w, h);
    CImNav nav(image.get(), nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = fn(x, y);
    return image;
}

uint32_t Pixel(CImage* image, int32_t x, int32_t y)
{
    CImNav nav(image, nullptr);
    return nav.Row(y)[x];
}

// Distinct opaque pixels, so that a wrong source texel shows.
uint32_t Ramp(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 37 + 11) << 16 | uint32_t(y * 53 + 7) << 8 | 0x5Au; }

constexpr uint32_t kDesk = 0xFF102030u;
constexpr uint32_t kUntouched = 0x12345678u;

// A canvas whose view is a backdrop (the desk's source) and whose fields are set directly. The images
// stay owned here: the canvas's pointers are cleared before it goes.
class DrawFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.backgroundColour = kDesk;
        canvas.view = &root;
        canvas.shadowColour = 0x60000000u;
    }
    void TearDown() override
    {
        canvas.image = nullptr;
        canvas.tracingImage = nullptr;
        canvas.view = nullptr;
        root.backgroundImage = nullptr;
    }
    void SetCanvas(int32_t w, int32_t h, const PixelFn& fn, gCRect rect, float zoom)
    {
        image = MakeImage(w, h, fn);
        canvas.image = image.get();
        canvas.width = w;
        canvas.height = h;
        canvas.zoom = zoom;
        canvas.canvasRect = rect;
    }
    void SetTracing(int32_t w, int32_t h, const PixelFn& fn, int32_t fit, float opacity)
    {
        tracing = MakeImage(w, h, fn);
        canvas.tracingImage = tracing.get();
        canvas.tracingShown = 1;
        canvas.tracingFit = fit;
        canvas.tracingOpacity = opacity;
    }
    // Flat profiles over shadowRect: every shadow pixel gets alpha (0x60 x 257 x 65536) >> 24 = 96.
    void SetFlatShadow(gCRect rect)
    {
        canvas.shadowRect = rect;
        ASSERT_TRUE(canvas.shadowColumns.SetSize(rect.right - rect.left, false));
        ASSERT_TRUE(canvas.shadowRows.SetSize(rect.bottom - rect.top, false));
        for (int32_t i = 0; i < canvas.shadowColumns.count; ++i) canvas.shadowColumns.data[i] = 65536;
        for (int32_t i = 0; i < canvas.shadowRows.count; ++i) canvas.shadowRows.data[i] = 0x60 * 257;
    }
    // Draws area into a fresh target of the view's size, prefilled so untouched pixels show.
    int32_t Draw(const gCRect& area, int32_t viewW = 40, int32_t viewH = 40)
    {
        target = MakeImage(viewW, viewH, [](int32_t, int32_t) { return kUntouched; });
        return canvas.rotation == 0.0f ? canvas.DrawUnrotated(area, target.get())
                                       : canvas.DrawRotated(area, target.get());
    }
    uint32_t At(int32_t x, int32_t y) { return Pixel(target.get(), x, y); }

    CBackdrop root;
    CCanvas canvas;
    std::unique_ptr<CImage> image, tracing, target, texture;
};

TEST_F(DrawFixture, ZoomOneCopiesTheCanvasMirroredByTheFlips)
{
    struct Case {
        int32_t flipX, flipY;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "flip " << c.flipX << c.flipY);
        SetCanvas(5, 3, Ramp, {10, 20, 15, 23}, 1.0f);
        canvas.flipX = c.flipX;
        canvas.flipY = c.flipY;
        // The area starts inside the canvas, so the mirrored walk must start from the right texel.
        ASSERT_EQ(Draw({12, 21, 16, 23}), 0);
        for (int32_t y = 21; y < 23; ++y)
            for (int32_t x = 12; x < 15; ++x) {
                const int32_t u = x - 10, v = y - 20;
                EXPECT_EQ(At(x, y), Ramp(c.flipX ? 4 - u : u, c.flipY ? 2 - v : v)) << x << "," << y;
            }
        EXPECT_EQ(At(15, 21), kDesk);
        EXPECT_EQ(At(11, 21), kUntouched);
    }
}

TEST_F(DrawFixture, DoubleZoomLandsEveryOtherPixelOnATexel)
{
    for (const int32_t flip : {0, 1}) {
        SCOPED_TRACE(flip);
        SetCanvas(5, 4, Ramp, {0, 0, 10, 8}, 2.0f);
        canvas.flipX = canvas.flipY = flip;
        ASSERT_EQ(Draw({0, 0, 10, 8}), 0);
        // The last texel of each axis is reached only at weight 255 (the clamp), so it is left out.
        for (int32_t v = 0; v < 4; ++v)
            for (int32_t u = 0; u < 5; ++u) {
                const int32_t tu = flip ? 4 - u : u, tv = flip ? 3 - v : v;
                if (tu == 4 || tv == 3) continue;
                EXPECT_EQ(At(2 * u, 2 * v), Ramp(tu, tv)) << u << "," << v;
            }
    }
}

TEST_F(DrawFixture, HalfZoomAveragesTwoByTwoBlocksIntoOpaquePixels)
{
    // Translucent texels: the average ignores alpha and the result is opaque.
    const PixelFn texel = [](int32_t x, int32_t y) { return uint32_t(0x10 + x) << 24 | uint32_t(x * 40) << 16 | uint32_t(y * 20) << 8 | uint32_t(x + y); };
    for (const int32_t flipX : {0, 1}) {
        SCOPED_TRACE(flipX);
        SetCanvas(4, 4, texel, {0, 0, 2, 2}, 0.5f);
        canvas.flipX = flipX;
        ASSERT_EQ(Draw({0, 0, 2, 2}), 0);
        for (int32_t v = 0; v < 2; ++v)
            for (int32_t u = 0; u < 2; ++u) {
                const int32_t sx = flipX ? 2 - 2 * u : 2 * u;
                uint32_t r = 0, g = 0, b = 0;
                for (int32_t y = 2 * v; y < 2 * v + 2; ++y)
                    for (int32_t x = sx; x < sx + 2; ++x) {
                        const uint32_t p = texel(x, y);
                        r += (p >> 16) & 0xFF;
                        g += (p >> 8) & 0xFF;
                        b += p & 0xFF;
                    }
                EXPECT_EQ(At(u, v), 0xFF000000u | (r / 4) << 16 | (g / 4) << 8 | (b / 4)) << u << "," << v;
            }
    }
}

TEST_F(DrawFixture, AreaOutsideTheCanvasShowsOnlyDeskAndShadow)
{
    SetCanvas(10, 10, Ramp, {10, 10, 20, 20}, 1.0f);
    SetFlatShadow({8, 8, 24, 24});
    const uint32_t shaded = gCanvasMixTowards(kDesk, 0x60000000u, 96);
    ASSERT_EQ(Draw({0, 0, 30, 9}), 0); // wholly above the canvas
    for (int32_t x = 0; x < 30; ++x) {
        EXPECT_EQ(At(x, 0), kDesk);
        EXPECT_EQ(At(x, 8), x >= 8 && x < 24 ? shaded : kDesk) << x;
    }
    // Around the canvas the shadow shows only outside canvasRect.
    ASSERT_EQ(Draw({0, 0, 30, 30}), 0);
    EXPECT_EQ(At(22, 15), shaded);
    EXPECT_EQ(At(15, 15), Ramp(5, 5));
    EXPECT_EQ(At(25, 15), kDesk);

    // Profiles shorter than shadowRect (not rebuilt yet) shade only what they cover.
    ASSERT_TRUE(canvas.shadowColumns.SetSize(3, false));
    ASSERT_EQ(Draw({0, 0, 30, 30}), 0);
    EXPECT_EQ(At(9, 22), shaded);
    EXPECT_EQ(At(12, 22), kDesk);
}

TEST_F(DrawFixture, DeskIsTheBackgroundColourMultipliedByItsTexture)
{
    root.backgroundColour = 0xFFC06020u;
    // Transparent, opaque and half-transparent texels, tiled from the view origin.
    texture = MakeImage(3, 1, [](int32_t x, int32_t) {
        const uint32_t texels[3] = {0x00FFFFFFu, 0xFF808080u, 0x80404040u};
        return texels[x];
    });
    root.backgroundImage = texture.get();
    SetCanvas(2, 2, Ramp, {30, 30, 32, 32}, 1.0f);
    const uint32_t expected[3] = {0xFFC06020u, 0xFF603010u, 0xFF783C14u};
    for (const float rotation : {0.0f, 0.5f}) {
        canvas.rotation = rotation;
        ASSERT_EQ(Draw({4, 2, 10, 3}), 0);
        for (int32_t x = 4; x < 10; ++x) EXPECT_EQ(At(x, 2), expected[x % 3]) << x << " rotation " << rotation;
    }
}

TEST_F(DrawFixture, QuarterTurnHasAOnePixelSoftEdgeAndDeskInTheCorners)
{
    root.backgroundColour = 0xFF000000u;
    SetCanvas(8, 8, [](int32_t, int32_t) { return 0xFFFFFFFFu; }, {10, 10, 18, 18}, 1.0f);
    canvas.rotation = 0.25f;
    ASSERT_EQ(Draw({4, 4, 24, 24}), 0);
    EXPECT_EQ(At(4, 4), 0xFF000000u);
    EXPECT_EQ(At(23, 23), 0xFF000000u);
    EXPECT_EQ(At(14, 14), 0xFFFFFFFFu);
    // Every row and column through the canvas crosses each edge with at most one mixed pixel.
    for (int32_t i = 11; i < 17; ++i) {
        int32_t rowMixed = 0, columnMixed = 0, rowWhite = 0;
        for (int32_t j = 4; j < 24; ++j) {
            rowMixed += At(j, i) != 0xFF000000u && At(j, i) != 0xFFFFFFFFu;
            columnMixed += At(i, j) != 0xFF000000u && At(i, j) != 0xFFFFFFFFu;
            rowWhite += At(j, i) == 0xFFFFFFFFu;
        }
        EXPECT_LE(rowMixed, 2) << i;
        EXPECT_GE(rowMixed, 1) << i;
        EXPECT_LE(columnMixed, 2) << i;
        EXPECT_GE(rowWhite, 6) << i;
    }
}

TEST_F(DrawFixture, OneTexelCanvasMagnifiesWithoutReadingOutside)
{
    for (const int32_t flipX : {0, 1}) {
        SetCanvas(1, 1, Ramp, {0, 0, 3, 3}, 3.0f);
        canvas.flipX = flipX;
        ASSERT_EQ(Draw({0, 0, 3, 3}), 0);
        for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(At(i % 3, i / 3), Ramp(0, 0)) << i << " flip " << flipX;
    }
}

TEST_F(DrawFixture, TracingPaperOverTheCanvas)
{
    const PixelFn black = [](int32_t, int32_t) { return 0xFF000000u; };
    const PixelFn clear = [](int32_t, int32_t) { return 0u; };
    const PixelFn red = [](int32_t, int32_t) { return 0xFFFF0000u; };
    // Opacity 0.4 gives a = 88: empty tracing is white paper, and black canvas moves to 88 by 88/256.
    for (const float rotation : {0.0f, 0.5f}) {
        SCOPED_TRACE(rotation);
        SetCanvas(8, 8, black, {0, 0, 8, 8}, 1.0f);
        canvas.rotation = rotation;
        SetTracing(4, 4, clear, 0, 0.4f);
        ASSERT_EQ(Draw({0, 0, 8, 8}), 0);
        EXPECT_EQ(At(3, 3), 0xFF585858u);
        // An opaque texel reaches the paper with alpha 120: red 255, green 255 + ((-254 x 120) >> 8)
        // = 135; at a = 220 black moves to (220, 116, 116).
        SetTracing(4, 4, red, 0, 1.0f);
        ASSERT_EQ(Draw({0, 0, 8, 8}), 0);
        EXPECT_EQ(At(3, 3), 0xFFDC7474u);
    }
    // The unrotated drawer fades the last half texel across the margin: paper there is lighter.
    canvas.rotation = 0.0f;
    ASSERT_EQ(Draw({0, 0, 8, 8}), 0);
    EXPECT_EQ(At(6, 3), 0xFFDC7474u);
    EXPECT_GT(At(7, 3) & 0xFF, 0x74u);
    EXPECT_LT(At(7, 3) & 0xFF, 0xDCu);

    // Fit inside: a narrow tracing image leaves white paper at both sides.
    SetTracing(2, 8, black, 1, 1.0f);
    ASSERT_EQ(Draw({0, 0, 8, 8}), 0);
    for (int32_t x : {0, 1, 2, 5, 6, 7}) EXPECT_EQ(At(x, 4), 0xFFDCDCDCu) << x;
    for (int32_t x : {3, 4}) EXPECT_LT(At(x, 4) & 0xFF, 0xDCu) << x;
}

TEST_F(DrawFixture, ImageThatCannotBeNavigatedEndsWithFive)
{
    SetCanvas(4, 4, Ramp, {0, 0, 4, 4}, 1.0f);
    CImage empty;
    for (const float rotation : {0.0f, 0.25f}) {
        canvas.rotation = rotation;
        EXPECT_EQ(canvas.DrawUnrotated({0, 0, 4, 4}, &empty), 5);
        canvas.tracingImage = &empty;
        canvas.tracingShown = 1;
        EXPECT_EQ(Draw({0, 0, 4, 4}), 5);
        canvas.tracingImage = nullptr;
        root.backgroundImage = &empty;
        EXPECT_EQ(Draw({0, 0, 4, 4}), 5);
        root.backgroundImage = nullptr;
    }
}

} // namespace
