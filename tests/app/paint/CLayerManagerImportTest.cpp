// Images into the current layer: import (replace) and the five placements of the tracing image.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerManager.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "tests/support/LayerStackDoubles.h"
#include "tests/support/PaintCells.h"

using testsupport::CellAt;
using testsupport::LayerStackRig;
using testsupport::MakeCell;
using testsupport::PresentTiles;
using testsupport::PutCell;

namespace {

void Fill(CImage& image, std::initializer_list<uint32_t> pixels)
{
    CImNav nav(&image, nullptr);
    auto it = pixels.begin();
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = it == pixels.end() ? 0u : *it++;
}

class ImageImportTest : public ::testing::Test {
protected:
    void SetUp() override { gInitGammaTable(); }
    // A stack of one paint layer of the given size, current.
    LayerStackRig* Rig(int32_t w, int32_t h)
    {
        rig = std::make_unique<LayerStackRig>(w, h);
        EXPECT_EQ(rig->stack.InsertLayer(0, kLayerKindPaint), 0);
        rig->stack.currentIndex = 0;
        rig->log.events.clear();
        return rig.get();
    }
    CLayer* Layer() { return CLayerManager::AsPaintLayer(rig->stack.GetLayer(0)); }
    std::unique_ptr<LayerStackRig> rig;
};

TEST_F(ImageImportTest, ImportOfTheLayerSizeCopiesColoursCellForCell)
{
    Rig(3, 2);
    ASSERT_TRUE(PutCell(Layer()->cells, 1, 1, MakeCell(0xFF000000u, 99, 5, 7, 7)));
    CImage image(3, 2);
    Fill(image, {0xFF102030u, 0x80405060u, 0u, 0xFFFFFFFFu, 0u, 0x01020304u});
    EXPECT_EQ(rig->stack.OnMessage(kMsgImportImageIntoLayer, nullptr, gMessageValue(&image), kMessageCommand), 0);
    EXPECT_EQ(rig->log.Joined(), "backbone:FF00000D backdrop:FF00108A");
    EXPECT_EQ(CellAt(Layer()->cells, 0, 0).colour, 0xFF102030u);
    EXPECT_EQ(CellAt(Layer()->cells, 1, 0).colour, 0x80405060u);
    EXPECT_EQ(CellAt(Layer()->cells, 2, 1).colour, 0x01020304u);
    const CPaintCell replaced = CellAt(Layer()->cells, 1, 1);
    EXPECT_EQ(replaced.colour, 0u); // not fully covered: no base relief, other fields zero
    EXPECT_EQ(replaced.thickness, 0);
    EXPECT_EQ(replaced.wetness, 0);
}

TEST_F(ImageImportTest, ImportOfAnotherSizeStretchesTheImage)
{
    Rig(8, 4);
    CImage image(2, 1);
    Fill(image, {0xFFFF0000u, 0xFF0000FFu});
    EXPECT_EQ(rig->stack.ImportImageIntoLayer(&image), 0);
    EXPECT_EQ(CellAt(Layer()->cells, 0, 0).colour & 0x00FF00FFu, 0x00FF0000u);
    EXPECT_EQ(CellAt(Layer()->cells, 7, 3).colour & 0x00FF00FFu, 0x000000FFu);
    // A fully covered layer takes the base relief.
    EXPECT_GE(CellAt(Layer()->cells, 3, 2).thickness, 60);
}

TEST_F(ImageImportTest, AGroupMarkerIsNoTarget)
{
    Rig(4, 4);
    ASSERT_EQ(rig->stack.InsertLayer(1, kLayerKindGroupOpen), 0);
    rig->stack.currentIndex = 1;
    CImage image(4, 4);
    const int32_t offset[2] = {0, 0};
    EXPECT_EQ(rig->stack.ImportImageIntoLayer(&image), 6);
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&image, 0, 0.5f, offset), 6);
    rig->stack.currentIndex = 7;
    EXPECT_EQ(rig->stack.ImportImageIntoLayer(&image), 0);
}

TEST_F(ImageImportTest, CentredAtScaleOneLaysEveryPixelOnItsCell)
{
    Rig(3, 2);
    ASSERT_TRUE(PutCell(Layer()->cells, 2, 1, MakeCell(0xFF000000u, 100, 0, 80, 40)));
    CImage image(3, 2);
    Fill(image, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0x00000000u, 0x80FFFFFFu});
    const int32_t offset[2] = {0, 0};
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&image, 3, 0.5f, offset), 0);
    EXPECT_EQ(rig->log.Joined(), "paintundo:begin:0 paintundo:save:3x2 paintundo:commit");
    EXPECT_EQ(CellAt(Layer()->cells, 0, 0).colour, 0xFF102030u);
    EXPECT_EQ(CellAt(Layer()->cells, 2, 0).colour, 0xFF708090u);
    EXPECT_EQ(CellAt(Layer()->cells, 0, 1).colour, 0xFFA0B0C0u);
    EXPECT_EQ(CellAt(Layer()->cells, 1, 1).colour, 0u); // transparent pixel, no paint before
    EXPECT_EQ(CellAt(Layer()->cells, 1, 1).wetness, 65535);
    const CPaintCell under = CellAt(Layer()->cells, 2, 1); // half-covered paint keeps half its relief
    EXPECT_EQ(under.thickness, ((256 - 128) * 100) >> 8);
    EXPECT_EQ(under.shine, ((256 - 128) * 80) >> 8);
    EXPECT_EQ(under.wetness, 65535);
}

TEST_F(ImageImportTest, ScaleSettingZeroHalvesTheImage)
{
    Rig(16, 16);
    CImage image(4, 4);
    Fill(image, std::initializer_list<uint32_t>{});
    {
        CImNav nav(&image, nullptr);
        nav.Fill(0xFF00FF00u);
    }
    const int32_t offset[2] = {0, 0};
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&image, 3, 0.0f, offset), 0);
    EXPECT_EQ(CellAt(Layer()->cells, 7, 7).colour, 0xFF00FF00u);
    EXPECT_EQ(CellAt(Layer()->cells, 8, 8).colour, 0xFF00FF00u);
    EXPECT_EQ(CellAt(Layer()->cells, 6, 7).colour, 0u);
    EXPECT_EQ(CellAt(Layer()->cells, 9, 8).colour, 0u);

    Rig(16, 16);
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&image, 3, 1.0f, offset), 0); // k = 4: 4 x 4 pixels cover 16 x 16
    EXPECT_EQ(CellAt(Layer()->cells, 0, 0).colour >> 24, 0xFFu);
    EXPECT_EQ(CellAt(Layer()->cells, 11, 11).colour >> 24, 0xFFu);
    EXPECT_EQ(CellAt(Layer()->cells, 15, 15).colour >> 24, 0x0Fu); // the image border fades out
}

TEST_F(ImageImportTest, FitLeavesTheRowsAboveAndBelowWithoutTiles)
{
    Rig(128, 512);
    CImage wide(8, 2);
    {
        CImNav nav(&wide, nullptr);
        nav.Fill(0xFF336699u);
    }
    const int32_t offset[2] = {0, 0};
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&wide, 1, 0.5f, offset), 0);
    EXPECT_EQ(PresentTiles(Layer()->cells), 2);
    EXPECT_EQ(CellAt(Layer()->cells, 64, 256).colour, 0xFF336699u);
    EXPECT_EQ(CellAt(Layer()->cells, 64, 100).wetness, 0);

    Rig(16, 16);
    CImage tall(2, 8);
    {
        CImNav nav(&tall, nullptr);
        nav.Fill(0xFF336699u);
    }
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&tall, 2, 0.5f, offset), 0); // fill: crops, covers all
    EXPECT_EQ(CellAt(Layer()->cells, 0, 0).colour, 0xFF336699u);
    EXPECT_EQ(CellAt(Layer()->cells, 7, 15).colour, 0xFF336699u);
    EXPECT_LT(CellAt(Layer()->cells, 15, 15).colour >> 24, 0xFFu); // the image border fades out
}

TEST_F(ImageImportTest, TiledRepeatsWithoutSeam)
{
    Rig(8, 3);
    CImage image(2, 1);
    Fill(image, {0xFFFF0000u, 0xFF0000FFu});
    const int32_t offset[2] = {0, 0};
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&image, 4, 0.5f, offset), 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t c = CellAt(Layer()->cells, x, y).colour;
            EXPECT_EQ(c >> 24, 0xFFu) << x << "," << y;
            EXPECT_TRUE(c == 0xFFFF0000u || c == 0xFF0000FFu) << std::hex << c;
            if (x > 0) {
                EXPECT_NE(c, CellAt(Layer()->cells, x - 1, y).colour);
            }
        }
}

// Exact samples of the placements at the image border, with fractions and offsets: each expected
// colour is worked out by hand from the sampling table (alpha weights and two-lane mixes).
TEST_F(ImageImportTest, PlacementSamplesAtTheBorders)
{
    const int32_t none[2] = {0, 0};
    struct Expect {
        int32_t x, y;
        uint32_t colour;
    };

    // Stretch 2 x 1 over 3 x 2: steps 43690 and 32768, both rows below the image's last row.
    Rig(3, 2);
    CImage pair(2, 1);
    Fill(pair, {0xFFFF0000u, 0xFF0000FFu});
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&pair, 0, 0.5f, none), 0);
    for (const Expect& e : {Expect{0, 0, 0xFFFF0000u}, Expect{1, 0, 0xFF5500A9u}, Expect{2, 0, 0xAA0000FFu},
                            Expect{0, 1, 0x7FFF0000u}, Expect{1, 1, 0x7F5500A9u}, Expect{2, 1, 0x540000FFu}})
        EXPECT_EQ(CellAt(Layer()->cells, e.x, e.y).colour, e.colour) << e.x << "," << e.y;

    // Centred 2 x 2 on 4 x 4 at one pixel a cell, offset (1, -1): the image moves one cell right and
    // one up; the faded border samples have alpha 0 and create nothing.
    Rig(4, 4);
    CImage quad(2, 2);
    Fill(quad, {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu});
    const int32_t shifted[2] = {1, -1};
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&quad, 3, 0.5f, shifted), 0);
    for (const Expect& e : {Expect{2, 0, 0xFF112233u}, Expect{3, 0, 0xFF445566u}, Expect{2, 1, 0xFF778899u},
                            Expect{3, 1, 0xFFAABBCCu}, Expect{1, 0, 0u}, Expect{1, 1, 0u}, Expect{2, 2, 0u}})
        EXPECT_EQ(CellAt(Layer()->cells, e.x, e.y).colour, e.colour) << e.x << "," << e.y;
    EXPECT_EQ(CellAt(Layer()->cells, 1, 0).wetness, 0); // a zero-alpha sample makes no tile

    // Tiled 3 x 1 on 4 x 1, offset (1, 0): the start wraps to 1.5 pixels, every cell mixes two
    // neighbours half and half, the last pixel with the first.
    Rig(4, 1);
    CImage three(3, 1);
    Fill(three, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    const int32_t right[2] = {1, 0};
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&three, 4, 0.5f, right), 0);
    for (const Expect& e : {Expect{0, 0, 0xFF007F7Fu}, Expect{1, 0, 0xFF7F007Fu}, Expect{2, 0, 0xFF7F7F00u},
                            Expect{3, 0, 0xFF007F7Fu}})
        EXPECT_EQ(CellAt(Layer()->cells, e.x, e.y).colour, e.colour) << e.x;
}

TEST_F(ImageImportTest, WideLayersDoNotOverflowThePlacement)
{
    // Half size (two image pixels a cell) on a layer 20000 cells wide: Wl x step exceeds 32 bits.
    // The image's last column lands on cell 10000, in the faded top row of its half-pixel start.
    Rig(20000, 1);
    CImage pair(2, 1);
    Fill(pair, {0xFFFF0000u, 0xFF0000FFu});
    const int32_t none[2] = {0, 0};
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&pair, 3, 0.0f, none), 0);
    EXPECT_EQ(CellAt(Layer()->cells, 10000, 0).colour, 0x800000FFu); // alpha: top byte of 0xFF0000 x 129
    EXPECT_EQ(CellAt(Layer()->cells, 9999, 0).colour, 0u);
    EXPECT_EQ(CellAt(Layer()->cells, 10001, 0).colour, 0u);
    EXPECT_EQ(PresentTiles(Layer()->cells), 1);
}

TEST_F(ImageImportTest, AFullyTransparentImageOnlyWetsExistingPaint)
{
    Rig(200, 4);
    ASSERT_TRUE(PutCell(Layer()->cells, 1, 1, MakeCell(0xFF123456u, 30, 0, 9, 8)));
    CImage image(200, 4);
    const int32_t offset[2] = {0, 0};
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&image, 0, 0.5f, offset), 0);
    const CPaintCell cell = CellAt(Layer()->cells, 1, 1);
    EXPECT_EQ(cell.colour, 0xFF123456u);
    EXPECT_EQ(cell.thickness, 30);
    EXPECT_EQ(cell.shine, 9);
    EXPECT_EQ(cell.wetness, 65535);
    EXPECT_EQ(PresentTiles(Layer()->cells), 1); // no tile made for the transparent part
    EXPECT_EQ(rig->stack.ApplyImageToLayer(&image, 5, 0.5f, offset), 6);
}

} // namespace
