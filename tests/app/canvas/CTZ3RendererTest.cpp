// The renderer: layers, groups, paper and grain, stencil mix, checkerboard, dirty rows, Sample.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/CTZ3RendererShade.h"
#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerBlend.h"
#include "tests/support/CanvasRender.h"

using testsupport::RenderCanvas;

namespace {

// Wider than one tile, so spans cross a tile edge.
constexpr int32_t kW = 160;
constexpr int32_t kH = 12;

uint32_t FlatShade(const CTZ3Renderer& renderer, uint32_t pixel, int32_t shine)
{
    const float flat[3] = {0.0f, 0.0f, -1.0f};
    return gApplyShadeSums(pixel, renderer.LightSums(flat, shine));
}

void FillGrain(CImage8* grain, bool inverted)
{
    CImNav8 nav(grain, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) {
            const uint8_t g = uint8_t((x * 37 + y * 91) & 0xFF);
            nav.Row(y)[x] = inverted ? uint8_t(255 - g) : g;
        }
}

} // namespace

TEST(CTZ3Renderer, FlatPaperKeepsFlatShading)
{
    RenderCanvas f(kW, kH);
    CLayer* layer = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    layer->SetPaperOpacity(1.0f);
    layer->SetGrainStrength(0.0f); // no grain height: every normal is (0, 0, -1)
    ASSERT_EQ(f.Render(), 0);
    const uint32_t paper = layer->PaperColourAsDrawn();
    // Bare paper moves the shine from 0 towards the paper's by (255 x 256) >> 8.
    const int32_t shine = (gLayerRound(layer->GetPaperShine() * 255.0f) * 255) >> 8;
    for (uint32_t p : f.Pixels()) ASSERT_EQ(p, FlatShade(f.renderer, paper, shine));
}

TEST(CTZ3Renderer, DirtyRenderEqualsFullRenderOverDirtyRows)
{
    RenderCanvas f(kW, kH);
    CLayer* bottom = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    bottom->SetPaperOpacity(1.0f);
    bottom->SetGrainScale(0.7f); // the grain interpolated between texels
    CLayer* top = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    top->SetReliefCombine(kChannelOpAdd);
    RenderCanvas::Fill(top, {100, 2, 150, 9}, 0xC0306090u, 3000, 200, 40);
    RenderCanvas::Fill(top, {120, 4, 135, 7}, 0xFF903010u, 9000, 10, 250);
    FillGrain(&f.canvas.blankGrain, false);
    ASSERT_EQ(f.Render(kRenderAllChecker), 0);
    const std::vector<uint32_t> full = f.Pixels();

    CImage partial(kW, kH);
    {
        CImNav nav(&partial, nullptr);
        nav.Fill(0x12345678u);
    }
    f.MarkDirty(118, 3, 140, 8);
    f.MarkDirty(125, 9, 131, 10);
    ASSERT_EQ(f.renderer.RenderCanvas(&partial, &f.canvas, 0, kRenderAllChecker, nullptr, 0), 0);
    const std::vector<uint32_t> got = f.Pixels(&partial);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const bool dirty = y >= 3 && y <= 10 && x >= f.canvas.rowMinX.data[y] && x <= f.canvas.rowMaxX.data[y];
            ASSERT_EQ(got[size_t(y * kW + x)], dirty ? full[size_t(y * kW + x)] : 0x12345678u) << x << "," << y;
        }
}

TEST(CTZ3Renderer, GroupAgainstPassThroughAtHalfOpacity)
{
    // The member multiplies onto the bottom layer. Through a pass-through group at 50 % it does so at
    // half opacity; in a normal group it multiplies onto nothing and the group row goes over the
    // bottom layer normally at half opacity.
    // grouping: -1 multiply at 50 %, -2 normal at 50 %, 0 in a pass-through group, 1 in a normal group.
    auto render = [](int32_t grouping) {
        RenderCanvas f(kW, kH);
        f.renderer.reliefOn = 0;
        RenderCanvas::Fill(static_cast<CLayer*>(f.Add(kLayerKindPaint)), {0, 0, kW, kH}, 0xFF80C040u);
        if (grouping >= 0) f.Add(kLayerKindGroupEnd);
        CLayerBase* member = f.Add(kLayerKindPaint);
        RenderCanvas::Fill(static_cast<CLayer*>(member), {10, 0, 150, kH}, 0xFF4080FFu);
        RenderCanvas::Fill(static_cast<CLayer*>(member), {40, 0, 60, kH}, 0x80FF0000u);
        member->SetBlendMode(grouping == -2 ? kLayerBlendNormal : kLayerBlendMultiply);
        if (grouping >= 0) {
            CLayerBase* header = f.Add(kLayerKindGroupOpen);
            header->SetBlendMode(grouping == 0 ? kLayerBlendPassThrough : kLayerBlendNormal);
            header->SetOpacity(0.5f);
        } else {
            member->SetOpacity(0.5f);
        }
        f.canvas.layers.UpdateGroupStates();
        EXPECT_EQ(f.Render(), 0);
        return f.Pixels();
    };
    const std::vector<uint32_t> multiplyAtHalf = render(-1);
    EXPECT_EQ(render(0), multiplyAtHalf);
    const std::vector<uint32_t> grouped = render(1);
    EXPECT_NE(grouped, multiplyAtHalf);
    // Multiply onto a transparent group row leaves the member as it is.
    EXPECT_EQ(grouped, render(-2));
}

TEST(CTZ3Renderer, StencilMaskMixesWorkingCells)
{
    const uint32_t layerColour = 0xFF2060A0u;
    const uint32_t workColour = 0xFFA06020u;
    RenderCanvas f(kW, kH);
    f.renderer.reliefOn = 0;
    CLayer* layer = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    RenderCanvas::Fill(layer, {0, 0, kW, kH}, layerColour);
    RenderCanvas::Fill(f.canvas.layers.workingLayer, {0, 0, kW, kH}, workColour);
    f.UseMask();
    {
        CImNav8 mask(&f.mask, nullptr);
        for (int32_t y = 0; y < kH; ++y) {
            mask.Row(y)[0] = 0;
            mask.Row(y)[1] = 128;
            mask.Row(y)[2] = 255;
        }
    }
    ASSERT_EQ(f.Render(), 0);
    uint32_t half = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int32_t a = int32_t((layerColour >> shift) & 0xFF), b = int32_t((workColour >> shift) & 0xFF);
        half |= uint32_t(a + (((b - a) * 128) >> 8)) << shift;
    }
    EXPECT_EQ(f.Pixel(0, 5), layerColour);
    EXPECT_EQ(f.Pixel(1, 5), half);
    EXPECT_EQ(f.Pixel(2, 5), layerColour);
    // Not the current layer: no mix.
    RenderCanvas::Fill(static_cast<CLayer*>(f.Add(kLayerKindPaint)), {0, 0, 1, 1}, 0);
    f.canvas.layers.currentIndex = 1;
    ASSERT_EQ(f.Render(), 0);
    EXPECT_EQ(f.Pixel(1, 5), layerColour);
}

TEST(CTZ3Renderer, CheckerboardUnderTransparentAndHalfPixels)
{
    RenderCanvas f(kW, kH);
    f.renderer.reliefOn = 0;
    CLayer* layer = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    RenderCanvas::Fill(layer, {0, 0, 8, kH}, 0x80000000u);
    ASSERT_EQ(f.Render(kRenderAllChecker), 0);
    const auto square = [](int32_t x, int32_t y) {
        return (((kW / 2 + x) ^ (kH / 2 + y)) & 8) ? 0xFFF0F0F0u : 0xFFE0E0E0u;
    };
    for (int32_t x : {8, 9, 20, 100, 159}) EXPECT_EQ(f.Pixel(x, 3), square(x, 3)) << x;
    // Half-covered black: each channel of the square lerps up towards 0 by 128.
    const uint32_t c = square(2, 3) & 0xFF;
    const uint32_t mixed = c + (((1 - int32_t(c)) * 128) >> 8);
    EXPECT_EQ(f.Pixel(2, 3), 0xFF000000u | mixed * 0x010101u);

    // All layers invisible: the checkerboard alone, and transparent pixels without it.
    layer->SetVisible(0);
    f.canvas.layers.UpdateGroupStates();
    ASSERT_EQ(f.Render(kRenderAllChecker), 0);
    EXPECT_EQ(f.Pixel(2, 3), square(2, 3));
    ASSERT_EQ(f.Render(kRenderAllPlain), 0);
    for (uint32_t p : f.Pixels()) ASSERT_EQ(p, 0u);
}

TEST(CTZ3Renderer, PaperStrengthZeroAddsNoPaperButCellsRaiseRelief)
{
    RenderCanvas f(kW, kH);
    CLayer* bottom = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    bottom->SetPaperOpacity(1.0f);
    bottom->SetGrainStrength(0.0f);
    ASSERT_EQ(f.Render(), 0);
    const std::vector<uint32_t> alone = f.Pixels();

    // A strong grain on a layer without paper strength changes nothing.
    CLayer* top = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    CImage8* grain = new CImage8(16, 16);
    FillGrain(grain, false);
    top->SetPaperTexture(grain);
    top->SetGrainStrength(4.0f);
    ASSERT_EQ(f.Render(), 0);
    EXPECT_EQ(f.Pixels(), alone);

    // Its cells still raise the relief: flat on top of the block, lit at its edges.
    RenderCanvas::Fill(top, {50, 0, 70, kH}, 0xFF808080u, 20000);
    ASSERT_EQ(f.Render(), 0);
    const uint32_t flat = FlatShade(f.renderer, 0xFF808080u, 0);
    EXPECT_EQ(f.Pixel(60, 5), flat);
    EXPECT_NE(f.Pixel(50, 5), flat);
    EXPECT_NE(f.Pixel(69, 5), flat);
}

TEST(CTZ3Renderer, NegativeGrainDepthInvertsTexture)
{
    auto render = [](float depth, bool inverted) {
        RenderCanvas f(kW, kH);
        CLayer* layer = static_cast<CLayer*>(f.Add(kLayerKindPaint));
        layer->SetPaperOpacity(1.0f);
        CImage8* grain = new CImage8(13, 7);
        FillGrain(grain, inverted);
        layer->SetPaperTexture(grain);
        layer->SetGrainStrength(depth); // the default grain scale steps one texel per pixel
        EXPECT_EQ(f.Render(), 0);
        return f.Pixels();
    };
    const std::vector<uint32_t> negative = render(-0.5f, false);
    EXPECT_EQ(negative, render(0.5f, true));
    EXPECT_NE(negative, render(0.5f, false));
}

TEST(CTZ3Renderer, UpToRendersOneColourOverTheReliefBelow)
{
    auto render = [](int32_t upTo) {
        RenderCanvas f(kW, kH);
        CLayer* below = static_cast<CLayer*>(f.Add(kLayerKindPaint));
        RenderCanvas::Fill(below, {30, 0, 60, kH}, 0xFF0000FFu, 30000);
        CLayer* layer = static_cast<CLayer*>(f.Add(kLayerKindPaint));
        RenderCanvas::Fill(layer, {0, 0, kW, kH}, 0xFF808080u);
        EXPECT_EQ(f.Render(1, upTo), 0);
        std::vector<uint32_t> lit = f.Pixels();
        f.renderer.reliefOn = 0;
        EXPECT_EQ(f.Render(1, upTo), 0);
        for (uint32_t p : f.Pixels()) EXPECT_EQ(p, 0xFF808080u); // the colour is the layer's alone
        return lit;
    };
    const std::vector<uint32_t> alone = render(0);
    const std::vector<uint32_t> upTo = render(1);
    EXPECT_EQ(upTo[5 * kW + 45], alone[5 * kW + 45]); // flat on top of the block
    EXPECT_NE(upTo[5 * kW + 30], alone[5 * kW + 30]); // the block's edges show through
    EXPECT_NE(upTo[5 * kW + 59], alone[5 * kW + 59]);
}

TEST(CTZ3Renderer, SingleLayerInGroupIgnoresRowsOfEarlierRenders)
{
    RenderCanvas f(kW, kH);
    f.renderer.reliefOn = 0;
    f.Add(kLayerKindPaint);
    f.Add(kLayerKindGroupEnd);
    CLayer* member = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    RenderCanvas::Fill(member, {0, 0, kW, kH}, 0xFF336699u);
    CLayerBase* header = f.Add(kLayerKindGroupOpen);
    header->SetBlendMode(kLayerBlendNormal);
    header->SetOpacity(0.5f);
    f.canvas.layers.UpdateGroupStates();

    CImage* earlier = new CImage(kW, kH);
    ASSERT_EQ(f.Render(kRenderAllPlain, 0, earlier), 0);
    const std::vector<uint32_t> before = f.Pixels(earlier);
    ASSERT_EQ(f.Render(2), 0);
    EXPECT_EQ(f.Pixels(earlier), before); // nothing written through the old rows
    for (uint32_t p : f.Pixels()) ASSERT_EQ(p, 0xFF336699u); // the member's own pixels
    // The header alone has no members in this walk: nothing of the group shows.
    ASSERT_EQ(f.Render(3), 0);
    EXPECT_EQ(f.Pixels(earlier), before);
    for (uint32_t p : f.Pixels()) ASSERT_EQ(p, 0u);
    delete earlier;
    // With the old rows gone, a single render must still not touch them.
    ASSERT_EQ(f.Render(2), 0);
    // From the bottom up the group closes as usual: the member at the group's 50 %.
    ASSERT_EQ(f.Render(2, 1), 0);
    EXPECT_EQ(f.Pixel(7, 7), gScaleAlphaBy(0xFF336699u, 128));
}

TEST(CTZ3Renderer, SampleCases)
{
    RenderCanvas f(kW, kH);
    CLayer* layer = static_cast<CLayer*>(f.Add(kLayerKindPaint));
    layer->SetPaperOpacity(1.0f);
    RenderCanvas::Fill(layer, {0, 0, 20, kH}, 0xFF204080u, 100, 30, 77);
    f.Add(kLayerKindGroupEnd);
    f.Add(kLayerKindGroupOpen);
    f.canvas.layers.UpdateGroupStates();
    {
        CImNav nav(&f.output, nullptr);
        nav.Fill(0xFF010203u);
    }

    // Without relief on a header: the empty cell.
    f.canvas.layers.currentIndex = 2;
    CPaintCell cell = f.renderer.Sample(&f.output, &f.canvas, 5.4f, 5.6f, 1, 0);
    EXPECT_TRUE(cell.IsBlank());
    // Without relief on the paint layer: its cell.
    f.canvas.layers.currentIndex = 0;
    cell = f.renderer.Sample(&f.output, &f.canvas, 5.4f, 5.6f, 1, 0);
    EXPECT_EQ(cell.colour, 0xFF204080u);
    EXPECT_EQ(cell.thickness, 100);
    EXPECT_EQ(cell.colourValue, 77);
    // All layers without relief: the rendered colour and material value.
    cell = f.renderer.Sample(&f.output, &f.canvas, 5.0f, 5.0f, 0, 0);
    EXPECT_EQ(cell.colour, 0xFF204080u);
    EXPECT_EQ(cell.colourValue, 77);
    EXPECT_EQ(cell.thickness, 0);
    // With relief: the lit colour; the image and the relief setting come back as they were.
    cell = f.renderer.Sample(&f.output, &f.canvas, 9.0f, 5.0f, 0, 1);
    EXPECT_EQ(cell.colour, FlatShade(f.renderer, 0xFF204080u, 30));
    EXPECT_EQ(f.renderer.reliefOn, 1);
    for (uint32_t p : f.Pixels()) ASSERT_EQ(p, 0xFF010203u);
    // An image that cannot be navigated: the empty cell.
    CImage none;
    EXPECT_TRUE(f.renderer.Sample(&none, &f.canvas, 1.0f, 1.0f, 0, 0).IsBlank());
}

TEST(CTZ3Renderer, MissingScratchOrWorkingLayerIsAnError)
{
    RenderCanvas f(kW, kH);
    f.Add(kLayerKindPaint);
    f.canvas.halfImage = nullptr;
    EXPECT_EQ(f.Render(), 5);
    f.canvas.halfImage = &f.half;
    delete f.canvas.layers.workingLayer;
    f.canvas.layers.workingLayer = nullptr;
    EXPECT_EQ(f.Render(), 5);
}

TEST(CTZ3Renderer, GrainStepWiderThanTextureStaysInside)
{
    // Grain scale 0 steps two texels per pixel; a texture one texel wide must wrap every time.
    for (int32_t texels : {1, 3}) {
        RenderCanvas f(kW, kH);
        CLayer* layer = static_cast<CLayer*>(f.Add(kLayerKindPaint));
        layer->SetPaperOpacity(1.0f);
        CImage8* grain = new CImage8(texels, 1);
        FillGrain(grain, false);
        layer->SetPaperTexture(grain);
        layer->SetGrainScale(0.0f);
        ASSERT_EQ(f.Render(), 0);
        // One texel repeated everywhere: a flat relief.
        if (texels == 1) {
            for (uint32_t p : f.Pixels()) ASSERT_EQ(p, f.Pixel(0, 0));
        }
    }
}

TEST(CTZ3Renderer, TileOfBlankCellsShowsThePaperAsAMissingTile)
{
    // A stroke makes whole tiles and a read file brings them back: the blank cells around the paint
    // must look like the paper where no tile is, or a reopened painting differs from the saved one.
    for (float paperOpacity : {1.0f, 0.5f})
        for (float layerOpacity : {1.0f, 0.6f}) {
            auto render = [&](bool tile) {
                RenderCanvas f(kW, kH);
                CLayer* layer = static_cast<CLayer*>(f.Add(kLayerKindPaint));
                layer->SetPaperOpacity(paperOpacity);
                layer->SetOpacity(layerOpacity);
                layer->SetPaperShine(0.3f);
                // A rough grain: neighbours far apart, as a real paper's are.
                CImage8* grain = new CImage8(64, 64);
                CImNav8 nav(grain, nullptr);
                uint32_t seed = 12345;
                for (int32_t y = 0; y < nav.height; ++y)
                    for (int32_t x = 0; x < nav.width; ++x) {
                        seed = seed * 1103515245u + 12345u;
                        nav.Row(y)[x] = uint8_t(seed >> 24);
                    }
                layer->SetPaperTexture(grain);
                if (tile) EXPECT_NE(layer->GetCells()->GetTile(0, false), nullptr);
                EXPECT_EQ(f.Render(), 0);
                return f.Pixels();
            };
            EXPECT_EQ(render(true), render(false)) << paperOpacity << " " << layerOpacity;
        }
}
