// Files of the older product line: the tool numbers, the tool and paper values, and the three picture
// planes that fill the cells of the current layer.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/document/gPaintingFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/ForeignPictures.h"
#include "tests/support/PaintCells.h"
#include "tests/support/ResourceBytes.h"

namespace {

using testsupport::FileBytes;
using testsupport::PaintingFileBytes;

constexpr int32_t kSide = 140; // two tiles across

class OldPaintingFile : public ::testing::Test {
protected:
    int32_t OpenBytes(const FileBytes& bytes)
    {
        testsupport::WriteFileBytes(path, bytes);
        CProjectInfo request;
        (void)request.file.SetPath(gCString::FromUtf8(path.string()));
        return OpenPaintingFile(&kit.backbone, &request);
    }
    static PaintingFileBytes Start(const char* product = "Tintora")
    {
        PaintingFileBytes file;
        file.Line(kPaintingMakerLine).Line(product).U32(1).Canvas(kSide, kSide);
        return file;
    }
    // A plane picture of the layer's size: every pixel value, and one different pixel at (x, y).
    static FileBytes Plane(uint32_t all, int32_t x = 0, int32_t y = 0, uint32_t one = 0, int32_t side = kSide)
    {
        CImage image(side, side);
        auto* p = reinterpret_cast<uint32_t*>(image.pixels);
        for (int32_t i = 0; i < side * side; ++i) p[i] = all;
        p[y * side + x] = one;
        return testsupport::PngOf(&image);
    }
    CLayer* Layer() { return CLayerManager::AsPaintLayer(kit.backbone.GetCanvas()->GetCurrentLayer()); }
    // Opens as the user does, the notices collected in kit.app: the command's answer.
    int32_t OpenCommand(const FileBytes& bytes)
    {
        testsupport::WriteFileBytes(path, bytes);
        CProjectInfo request;
        (void)request.file.SetPath(gCString::FromUtf8(path.string()));
        kit.app.texts.clear();
        kit.app.codes.clear();
        return kit.Command(kMsgOpenDocument, &request);
    }

    testsupport::PaintingCodecs codecs;
    testsupport::BackboneKit kit{true, 96, 64};
    tztest::TempDir dir{"oldpainting"};
    std::filesystem::path path = dir.Path() / "old.tzp";
};

TEST_F(OldPaintingFile, ToolNumbersMapToTools)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 4900}, {1, 4901}, {2, 4900}, {3, 4903}, {4, 4902}, {5, 4906},
                                                 {6, 4905}, {7, 4904}, {8, 4900}, {-1, 4900}};
    for (const auto& [number, toolId] : cases) {
        ASSERT_EQ(OpenBytes(Start("Easelkit").Int(kChunkCurrentTool, number).Int(kChunkOldToolSize, 150).bytes),
                  kResultSuccess)
            << number;
        ASSERT_NE(kit.backbone.GetCurrentTool(), nullptr);
        EXPECT_EQ(kit.backbone.GetCurrentTool()->GetToolId(), toolId) << number;
        EXPECT_FLOAT_EQ(kit.backbone.GetCurrentTool()->GetSize(), 1.5f) << number;
    }
}

TEST_F(OldPaintingFile, ColourAndPaperValues)
{
    struct Case {
        float in, out;
    };
    for (const Case& c : {Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{2.0f, 1.0f}}) {
        ASSERT_EQ(OpenBytes(Start()
                                .Int(kChunkColour, 0x00102030)
                                .Int(kChunkOldPaperColour, int32_t(0xFFEEDDCCu))
                                .Float(kChunkOldPaperValue1, c.in)
                                .Float(kChunkOldPaperValue2, c.in)
                                .Float(kChunkOldUnused, 9.0f)
                                .bytes),
                  kResultSuccess);
        uint32_t colour = 0;
        kit.backbone.GetColour(&colour);
        EXPECT_EQ(colour, 0xFF102030u);
        ASSERT_NE(Layer(), nullptr);
        EXPECT_EQ(Layer()->GetPaperColour(), 0xFFEEDDCCu);
        EXPECT_EQ(Layer()->GetPaperShine(), c.out);
        EXPECT_EQ(Layer()->GetGrainStrength(), c.out);
    }
}

TEST_F(OldPaintingFile, PlanesFillTheCurrentLayersCells)
{
    // Colour everywhere in the first tile column only shows up where the pixel is; thickness and
    // shine come from the other two planes.
    ASSERT_EQ(OpenBytes(Start()
                            .Chunk(kChunkOldColourPlane, Plane(0x00000000u, 3, 4, 0x80112233u))
                            .Chunk(kChunkOldThicknessPlane, Plane(0x00FF00FFu, 3, 4, 0x0000FFFFu))
                            .Chunk(kChunkOldWetnessPlane, Plane(0x7F000000u, 3, 4, 0x12000000u))
                            .bytes),
              kResultSuccess);
    CLayer* layer = Layer();
    ASSERT_NE(layer, nullptr);
    const CPaintCell painted = testsupport::CellAt(layer->cells, 3, 4);
    EXPECT_EQ(painted.colour, 0x80112233u);
    EXPECT_EQ(painted.thickness, 21845);
    EXPECT_EQ(painted.shine, 0x12);
    const CPaintCell other = testsupport::CellAt(layer->cells, kSide - 1, kSide - 1);
    EXPECT_EQ(other.colour, 0u);
    EXPECT_EQ(other.thickness, 85); // 0xFF / 3
    EXPECT_EQ(other.shine, 0x7F);
}

TEST_F(OldPaintingFile, TransparentColourPlaneMakesNoTilesAndAWrongSizeIsRefused)
{
    ASSERT_EQ(OpenBytes(Start().Chunk(kChunkOldColourPlane, Plane(0x00FFFFFFu)).bytes), kResultSuccess);
    EXPECT_EQ(testsupport::PresentTiles(Layer()->cells), 0);

    EXPECT_EQ(OpenBytes(Start().Chunk(kChunkOldColourPlane, Plane(0xFF000000u, 0, 0, 0, kSide - 1)).bytes),
              kResultInvalidFile);
    EXPECT_EQ(testsupport::PresentTiles(Layer()->cells), 0);
}

TEST_F(OldPaintingFile, FramingIsCheckedAsForCurrentFiles)
{
    struct Case {
        const char* what;
        FileBytes bytes;
        int32_t result;
    };
    const Case cases[] = {
        {"no canvas header", PaintingFileBytes().Line(kPaintingMakerLine).Line("Tintora").U32(1).bytes,
         kResultInvalidFile},
        {"length past the end", Start().Head(kChunkColour, 9).U32(1).bytes, kResultInvalidFile},
        {"plane that is no picture", Start().Chunk(kChunkOldColourPlane, {1, 2, 3, 4}).bytes, kResultInvalidFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OpenBytes(c.bytes), c.result);
    }
}

// A painting has one picture of each plane: a later one of a kind already read is passed over
// undecoded, and the file is whole.
TEST_F(OldPaintingFile, OnePictureOfEachPlaneIsDecoded)
{
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> scope{counting};
    counting.decodes = 0;
    ASSERT_EQ(OpenBytes(Start()
                            .Chunk(kChunkOldColourPlane, Plane(0x00000000u, 3, 4, 0x80112233u))
                            .Chunk(kChunkOldColourPlane, Plane(0xFF445566u))
                            .Chunk(kChunkOldThicknessPlane, Plane(0x00000009u))
                            .Chunk(kChunkOldWetnessPlane, Plane(0x7F000000u))
                            .Chunk(kChunkOldWetnessPlane, Plane(0x01000000u))
                            .Chunk(kChunkOldThicknessPlane, Plane(0x00000030u))
                            .bytes),
              kResultSuccess);
    EXPECT_EQ(counting.decodes, 3);
    const CPaintCell cell = testsupport::CellAt(Layer()->cells, 3, 4);
    EXPECT_EQ(cell.colour, 0x80112233u);
    EXPECT_EQ(cell.thickness, 3);
    EXPECT_EQ(cell.shine, 0x7F);
    EXPECT_EQ(kit.backbone.GetDocument().file.FullPath().ToUtf8(), path.string());
}

// A tracing chunk before the canvas header would be decoded for the painting open before: it is
// damage, passed over undecoded, and the painting opens bound to no file with the one notice.
TEST_F(OldPaintingFile, ATracingImageBeforeTheCanvasHeaderIsDamage)
{
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> scope{counting};
    CImage picture(4, 3);
    PaintingFileBytes file;
    file.Line(kPaintingMakerLine).Line("Tintora").U32(1).Chunk(kChunkTracingImage, testsupport::PngOf(&picture));
    file.Canvas(kSide, kSide).Int(kChunkColour, 0x00102030);
    counting.decodes = 0;
    EXPECT_EQ(OpenCommand(file.bytes), kResultHandled);
    EXPECT_EQ(counting.decodes, 0);
    EXPECT_EQ(kit.backbone.GetCanvas()->tracingImage, nullptr);
    EXPECT_EQ(kit.backbone.GetDocument().width, kSide);
    EXPECT_FALSE(kit.backbone.GetDocument().file.IsSet());
    ASSERT_EQ(kit.app.texts.size(), 1u);
    EXPECT_EQ(kit.app.codes[0], kResultInvalidFile);
    EXPECT_NE(kit.app.texts[0].find(path.string()), std::string::npos) << kit.app.texts[0];
}

// The planes and the tracing image of an older file are PNG: one in any other format is damage that
// no decoder sees, and the painting opens bound to no file with the one notice of a damaged file.
TEST_F(OldPaintingFile, PicturesOtherThanPngAreDamageThatNoDecoderSees)
{
    testsupport::PngOnlyWatch watch;
    platform::ScopedService<platform::ImageCodecs> scope{watch};
    const uint32_t colour = 0xFF405060u;
    std::vector<testsupport::EncodedPicture> pictures = testsupport::ForeignPictures(kSide, kSide, colour);
    pictures.push_back({"PNG", testsupport::PngPicture(kSide, kSide, colour)});
    for (const testsupport::EncodedPicture& picture : pictures) {
        SCOPED_TRACE(picture.format);
        ASSERT_FALSE(picture.bytes.empty());
        const bool png = picture.format == "PNG";
        for (const uint32_t id : {uint32_t(kChunkOldColourPlane), uint32_t(kChunkOldThicknessPlane),
                                  uint32_t(kChunkOldWetnessPlane), uint32_t(kChunkTracingImage)}) {
            SCOPED_TRACE(id);
            watch.foreign = 0;
            watch.decodes = 0;
            EXPECT_EQ(OpenCommand(Start().Chunk(id, picture.bytes).bytes),
                      png ? kResultSuccess : kResultHandled);
            EXPECT_EQ(kit.app.codes, png ? std::vector<int32_t>{} : std::vector<int32_t>{kResultInvalidFile});
            EXPECT_EQ(kit.backbone.GetDocument().file.IsSet(), png);
            EXPECT_EQ(watch.foreign, 0);
            EXPECT_EQ(watch.decodes, png ? 1 : 0);
            if (id == kChunkOldColourPlane) {
                EXPECT_EQ(testsupport::CellAt(Layer()->cells, 5, 5).colour, png ? colour : 0u);
            }
            if (id == kChunkTracingImage) {
                EXPECT_EQ(kit.backbone.GetCanvas()->tracingImage != nullptr, png);
            }
        }
    }
}

// The planes of an older file may cost what the canvas-sized pictures of a sound one need, beside
// its tracing image's share: one of each walked once opens whole, pictures that cost the whole
// budget and one walk more are damage. (The codecs charge each picture as if it walked its pixels
// that many times.)
TEST_F(OldPaintingFile, PlanesPastTheReadsBudgetAreDamage)
{
    const int64_t planeWalk = gTiledPixels(kSide, kSide);
    const int64_t spare = gPaintingReadWork(kSide, kSide, true) - 3 * planeWalk;
    const FileBytes file = Start()
                               .Chunk(kChunkOldColourPlane, Plane(0xFF000000u))
                               .Chunk(kChunkOldThicknessPlane, Plane(0x00000009u))
                               .Chunk(kChunkOldWetnessPlane, Plane(0x7F000000u))
                               .bytes;
    struct Case {
        int64_t walks;
        bool whole;
    };
    for (const Case& c : {Case{1, true}, Case{1 + spare / (3 * planeWalk) + 1, false}}) {
        SCOPED_TRACE(c.walks);
        testsupport::ChargingImageCodecs charging(c.walks);
        platform::ScopedService<platform::ImageCodecs> scope{charging};
        (void)OpenCommand(file);
        EXPECT_EQ(kit.backbone.GetDocument().file.IsSet(), c.whole);
        EXPECT_EQ(kit.app.texts.size(), c.whole ? 0u : 1u);
        EXPECT_EQ(kit.backbone.GetDocument().width, kSide);
    }
}

// A tracing image that cannot be decoded (cut short, or its signature followed by another format) is
// damage told once, as in the current format: the chunks after it are still read (the colour and
// the colour plane here), and the painting opens bound to no file.
TEST_F(OldPaintingFile, ChunksAfterADamagedTracingImageAreStillRead)
{
    const uint32_t painted = 0xFF405060u;
    for (const testsupport::EncodedPicture& damaged : testsupport::UndecodablePngs(16, 16, 0xFF808080u)) {
        SCOPED_TRACE(damaged.format);
        const FileBytes file = Start()
                                   .Chunk(kChunkTracingImage, damaged.bytes)
                                   .Int(kChunkColour, 0x123456)
                                   .Chunk(kChunkOldColourPlane, Plane(painted))
                                   .bytes;
        EXPECT_EQ(OpenCommand(file), kResultHandled);
        EXPECT_EQ(kit.backbone.GetCanvas()->tracingImage, nullptr);
        uint32_t colour = 0;
        kit.backbone.GetColour(&colour);
        EXPECT_EQ(colour, 0xFF123456u);
        EXPECT_EQ(testsupport::CellAt(Layer()->cells, 5, 5).colour, painted);
        EXPECT_EQ(kit.app.codes, std::vector<int32_t>{kResultInvalidFile});
        ASSERT_EQ(kit.app.texts.size(), 1u);
        EXPECT_NE(kit.app.texts[0].find(path.string()), std::string::npos) << kit.app.texts[0];
        EXPECT_FALSE(kit.backbone.GetDocument().file.IsSet());
    }
}

} // namespace
