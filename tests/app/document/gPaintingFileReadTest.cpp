// Opening painting files: a saved painting comes back with its layer stack, settings and tracing; a
// damaged or foreign file is refused without harm to the painting that is open.
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/document/gPaintingFile.h"
#include "app/canvas/CCanvas.h"
#include "app/paint/CLayer.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"
#include "framework/platform/MessageBoxes.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/ForeignPictures.h"
#include "tests/support/PaintCells.h"
#include "tests/support/PngHeader.h"
#include "tests/support/ResourceBytes.h"

namespace {

using testsupport::ChunksOf;
using testsupport::FileBytes;
using testsupport::PaintingFileBytes;
using testsupport::ReadFileBytes;

int32_t Open(CEKXBackbone& backbone, const std::filesystem::path& path)
{
    CProjectInfo request;
    request.name = u"Opened";
    (void)request.file.SetPath(gCString::FromUtf8(path.string()));
    return OpenPaintingFile(&backbone, &request);
}

int32_t Save(CEKXBackbone& backbone, const std::filesystem::path& path)
{
    CProjectInfo request;
    request.name = u"Saved";
    (void)request.file.SetPath(gCString::FromUtf8(path.string()));
    return SavePaintingFile(&backbone, &request);
}

// The bytes of the layer chunks of a saved file: from the first layer chunk to the current-layer chunk.
FileBytes LayerBytes(const FileBytes& file)
{
    const auto chunks = ChunksOf(file, 46);
    size_t from = 0, to = 0;
    for (const auto& c : chunks) {
        const bool layer = c.id == kChunkLayerPaintData || c.id == kChunkMarkerProperties;
        if (layer && from == 0) from = c.offset;
        if (c.id == kChunkCurrentLayer) to = c.offset;
    }
    return FileBytes(file.begin() + std::ptrdiff_t(from), file.begin() + std::ptrdiff_t(to));
}

// A grain image as a layer record stores it: an 8-bit PNG of side x side, every pixel value.
FileBytes GrainPng(int32_t side, uint8_t value)
{
    CImage8 grain(side, side);
    for (int32_t i = 0; i < side * side; ++i) grain.pixels[i] = value;
    gCMemFile out;
    EXPECT_EQ(gSaveImage(&out, &grain, gCString(u"PNG"), gDefaultImageSaveParams), kResultSuccess);
    return FileBytes(out.block->data, out.block->data + out.size);
}

// A paint layer's data chunk holding only grain chunks, one for each value (16 x 16 grains).
FileBytes LayerWithGrains(std::initializer_list<uint8_t> values)
{
    PaintingFileBytes inner;
    for (uint8_t v : values) inner.Chunk(kChunkLayerGrainPng, GrainPng(16, v));
    return PaintingFileBytes().Chunk(kChunkLayerPaintData, inner.bytes).bytes;
}

uint8_t GrainValue(CLayerBase* entry)
{
    CLayer* layer = CLayerManager::AsPaintLayer(entry);
    return layer && layer->GetPaperTexture() && layer->GetPaperTexture()->pixels ? layer->GetPaperTexture()->pixels[0]
                                                                                  : 0;
}

class PaintingFileRead : public ::testing::Test {
protected:
    CCanvas* Canvas() { return kit.backbone.GetCanvas(); }
    CLayerManager& Layers() { return Canvas()->GetLayers(); }
    int32_t OpenBytes(const FileBytes& bytes)
    {
        testsupport::WriteFileBytes(path, bytes);
        return Open(kit.backbone, path);
    }
    // Opens as the user does, the notices collected in kit.app: the command's answer.
    int32_t OpenCommand(const FileBytes& bytes)
    {
        testsupport::WriteFileBytes(path, bytes);
        return kit.OpenCommand(path);
    }

    testsupport::PaintingCodecs codecs;
    testsupport::BackboneKit kit{true, 96, 64};
    tztest::TempDir dir{"paintingread"};
    std::filesystem::path path = dir.Path() / "painting.tzp";
};

TEST_F(PaintingFileRead, LayerStackWithGroupsRoundTrips)
{
    // Bottom to top: a paint layer, a closed group holding one hidden paint layer, a paint layer.
    CLayerManager& layers = Layers();
    ASSERT_EQ(layers.InsertLayer(1, kLayerKindGroupEnd), kResultSuccess);
    ASSERT_EQ(layers.InsertLayer(2, kLayerKindPaint), kResultSuccess);
    ASSERT_EQ(layers.InsertLayer(3, kLayerKindGroupClosed), kResultSuccess);
    ASSERT_EQ(layers.InsertLayer(4, kLayerKindPaint), kResultSuccess);
    std::mt19937 rng(7);
    for (int32_t i : {0, 2, 4}) testsupport::PaintRandom(CLayerManager::AsPaintLayer(layers.GetLayer(i))->cells, rng, true);
    layers.GetLayer(0)->SetName(u"Ground");
    layers.GetLayer(2)->SetName(u"Inside");
    layers.GetLayer(2)->SetVisible(0);
    layers.GetLayer(2)->SetBlendMode(3);
    layers.GetLayer(3)->SetName(u"Group");
    layers.GetLayer(4)->SetOpacity(0.25f);
    layers.currentIndex = 2;
    layers.UpdateGroupStates();
    kit.backbone.colour = 0x00ABCDEFu;
    ASSERT_EQ(kit.Command(kMsgToolSelected, 4903), kResultSuccess);
    float dpi = 240.0f;
    ASSERT_EQ(kit.Command(kMsgResolution, &dpi), kResultSuccess);
    int32_t unit = kUnitMillimetres;
    ASSERT_EQ(kit.Command(kMsgUnit, &unit), kResultSuccess);
    Canvas()->tracingOpacity = 0.75f;
    Canvas()->tracingOffset[0] = -5;
    ASSERT_EQ(Save(kit.backbone, path), kResultSuccess);
    const FileBytes first = ReadFileBytes(path);

    testsupport::BackboneKit other{true, 300, 200};
    ASSERT_EQ(Open(other.backbone, path), kResultSuccess);
    CLayerManager& read = other.backbone.GetCanvas()->GetLayers();
    ASSERT_EQ(read.GetCount(), 5);
    const int32_t kinds[5] = {kLayerKindPaint, kLayerKindGroupEnd, kLayerKindPaint, kLayerKindGroupClosed,
                              kLayerKindPaint};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(read.GetLayer(i)->GetKind(), kinds[i]) << i;
        EXPECT_EQ(read.GetLayer(i)->GetName().View(), layers.GetLayer(i)->GetName().View()) << i;
        EXPECT_EQ(read.GetLayer(i)->IsVisible(), layers.GetLayer(i)->IsVisible()) << i;
        EXPECT_EQ(read.GetLayer(i)->GetOpacity(), layers.GetLayer(i)->GetOpacity()) << i;
        EXPECT_EQ(read.GetLayer(i)->GetBlendMode(), layers.GetLayer(i)->GetBlendMode()) << i;
    }
    EXPECT_EQ(read.GetLayer(2)->GetGroupStart(), 3);
    EXPECT_EQ(read.GetCurrentIndex(), 2);
    CProjectInfo& document = other.backbone.GetDocument();
    EXPECT_EQ(document.width, 96);
    EXPECT_EQ(document.height, 64);
    EXPECT_EQ(document.name.View(), u"Opened");
    EXPECT_EQ(document.resolution, 240.0f);
    EXPECT_EQ(document.unit, kUnitMillimetres);
    uint32_t colour = 0;
    other.backbone.GetColour(&colour);
    EXPECT_EQ(colour, 0xFFABCDEFu);
    ASSERT_NE(other.backbone.GetCurrentTool(), nullptr);
    EXPECT_EQ(other.backbone.GetCurrentTool()->GetToolId(), 4903);
    EXPECT_EQ(other.backbone.GetCanvas()->tracingOpacity, 0.75f);
    EXPECT_EQ(other.backbone.GetCanvas()->tracingOffset[0], -5);

    const std::filesystem::path again = dir.Path() / "again.tzp";
    ASSERT_EQ(Save(other.backbone, again), kResultSuccess);
    const FileBytes second = ReadFileBytes(again);
    EXPECT_FALSE(LayerBytes(first).empty());
    EXPECT_EQ(LayerBytes(second), LayerBytes(first));
}

TEST_F(PaintingFileRead, OrphanMarkersAreDroppedAndHideNothing)
{
    // A start marker at the bottom (nothing closes it) and an end marker above it (it closes nothing).
    CLayerBase end;
    end.SetKind(kLayerKindGroupEnd);
    gCMemFile endRecord;
    ASSERT_EQ(end.Write(&endRecord, 0, nullptr), kResultSuccess);
    CLayerBase start;
    start.SetKind(kLayerKindGroupOpen);
    gCMemFile startRecord;
    ASSERT_EQ(start.Write(&startRecord, 0, nullptr), kResultSuccess);
    PaintingFileBytes file;
    file.Header().Canvas(60, 60);
    file.Raw(FileBytes(startRecord.block->data, startRecord.block->data + startRecord.size));
    file.Raw(FileBytes(endRecord.block->data, endRecord.block->data + endRecord.size));
    ASSERT_EQ(OpenBytes(file.bytes), kResultSuccess);
    ASSERT_EQ(Layers().GetCount(), 1);
    EXPECT_EQ(Layers().GetLayer(0)->GetKind(), kLayerKindPaint);
    EXPECT_EQ(Layers().GetLayer(0)->GetEffectiveVisible(), 1);
}

TEST_F(PaintingFileRead, DamagedAndForeignFilesAreRefused)
{
    const FileBytes layerWithRunawayChunk = [] {
        PaintingFileBytes inner;
        inner.Head(kChunkLayerPaper, 4000); // far beyond its container, within the file
        inner.Raw(FileBytes(8, 0));
        PaintingFileBytes outer;
        outer.Chunk(kChunkLayerPaintData, inner.bytes).Chunk(0xFF00ABCD, FileBytes(5000, 0));
        return outer.bytes;
    }();
    // A paint layer's record as the file holds it, and one that says it is a group's end marker.
    const FileBytes paintLayer = [] {
        CLayer layer;
        EXPECT_EQ(layer.SetSize(60, 60), kResultSuccess);
        gCMemFile record;
        EXPECT_EQ(layer.Write(&record, 0, nullptr), kResultSuccess);
        return FileBytes(record.block->data, record.block->data + record.size);
    }();
    const FileBytes markerKindLayer =
        PaintingFileBytes().Chunk(kChunkLayerPaintData, PaintingFileBytes().Int(kChunkLayerKind, 3).bytes).bytes;
    struct Case {
        const char* what;
        FileBytes bytes;
        int32_t result;
        bool documentStays; // the open painting is untouched
    };
    const Case cases[] = {
        {"empty file", {}, kResultGenericFailure, true},
        {"short maker line", PaintingFileBytes().Line("Quillmoor").bytes, kResultInvalidFile, true},
        {"other maker", PaintingFileBytes().Line("Quillmoor Labs Project file.!").Line("Tintora 2").bytes,
         kResultInvalidFile, true},
        {"other product", PaintingFileBytes().Header("Tintora 3").Canvas(60, 60).bytes, kResultInvalidFile, true},
        {"header lines only", PaintingFileBytes().Header().bytes, kResultInvalidFile, true},
        {"no canvas header", PaintingFileBytes().Header().Int(kChunkUnit, 1).bytes, kResultInvalidFile, true},
        {"length 0", PaintingFileBytes().Header().Head(kChunkUnit, 0).Canvas(60, 60).bytes, kResultInvalidFile, true},
        {"length past the end", PaintingFileBytes().Header().Canvas(60, 60).Head(kChunkUnit, 5).U32(1).bytes,
         kResultInvalidFile, false},
        {"truncated head", PaintingFileBytes().Header().Canvas(60, 60).U32(kChunkUnit).bytes, kResultReadWriteFailed,
         false},
        {"second header", PaintingFileBytes().Header().Canvas(60, 60).Canvas(70, 70).bytes, kResultInvalidFile, false},
        {"side 49", PaintingFileBytes().Header().Canvas(49, 60).bytes, kResultInvalidFile, true},
        {"side 32001", PaintingFileBytes().Header().Canvas(60, 32001).bytes, kResultInvalidFile, true},
        {"runaway layer chunk", PaintingFileBytes().Header().Canvas(60, 60).Raw(layerWithRunawayChunk).bytes,
         kResultInvalidFile, false},
        {"a layer before the header", PaintingFileBytes().Header().Raw(paintLayer).Canvas(60, 60).bytes,
         kResultInvalidFile, true},
        {"a paint layer record of a marker's kind", PaintingFileBytes().Header().Canvas(60, 60).Raw(markerKindLayer).bytes,
         kResultInvalidFile, false},
        {"unknown chunks skipped", PaintingFileBytes().Header().Int(0xFF00ABCD, 9).Canvas(60, 60).Int(0x12345678, 1).bytes,
         kResultSuccess, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::BackboneKit fresh{true, 96, 64};
        CProjectInfo& document = fresh.backbone.GetDocument();
        (void)document.file.SetPath(u"/nowhere/open.tzp");
        ASSERT_EQ(fresh.backbone.GetCanvas()->GetLayers().InsertLayer(1, kLayerKindPaint), kResultSuccess);
        testsupport::WriteFileBytes(path, c.bytes);
        EXPECT_EQ(Open(fresh.backbone, path), c.result);
        if (c.documentStays) {
            EXPECT_EQ(document.width, 96);
            EXPECT_EQ(document.height, 64);
            EXPECT_EQ(document.file.GetFileName().View(), u"open.tzp");
            EXPECT_EQ(fresh.backbone.GetCanvas()->GetLayers().GetCount(), 2);
        } else {
            EXPECT_EQ(document.width, 60);
            EXPECT_EQ(fresh.backbone.GetCanvas()->width, 60);
            // Bound to the file only when it was read whole.
            EXPECT_EQ(document.file.IsSet(), c.result == kResultSuccess);
        }
    }
}

// A painting has one tracing image: a later tracing chunk is passed over undecoded. One larger than
// a tracing image may be is left out from its header alone, told once, and the rest of the painting
// opens.
TEST_F(PaintingFileRead, OneTracingImageWithinTheLimitIsReadPerFile)
{
    CImage first(4, 3), second(5, 2);
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> scope{counting};
    const FileBytes twoImages = PaintingFileBytes()
                                    .Header()
                                    .Canvas(60, 60)
                                    .Chunk(kChunkTracingImage, testsupport::PngOf(&first))
                                    .Chunk(kChunkTracingImage, testsupport::PngOf(&second))
                                    .bytes;
    counting.decodes = 0;
    ASSERT_EQ(OpenBytes(twoImages), kResultSuccess);
    ASSERT_NE(Canvas()->tracingImage, nullptr);
    EXPECT_EQ(Canvas()->tracingImage->width, 4);
    EXPECT_EQ(counting.decodes, 1);
    EXPECT_TRUE(kit.app.codes.empty());

    // Over the limit by one pixel row, then a sound image that is no longer the file's first.
    const FileBytes tooLarge = PaintingFileBytes()
                                   .Header()
                                   .Canvas(70, 60)
                                   .Chunk(kChunkTracingImage, testsupport::PngHeaderOnly(8192, 8193))
                                   .Chunk(kChunkTracingImage, testsupport::PngOf(&second))
                                   .bytes;
    counting.decodes = 0;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    ASSERT_EQ(OpenBytes(tooLarge), kResultSuccess);
    EXPECT_EQ(Canvas()->tracingImage, nullptr);
    EXPECT_EQ(counting.decodes, 0);
    EXPECT_EQ(Canvas()->width, 70);
    EXPECT_EQ(kit.backbone.GetDocument().file.FullPath().ToUtf8(), path.string());
    // A refusal, as a picked picture's is: the report's box and caption, the picture's own sides.
    EXPECT_TRUE(kit.app.codes.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("it is 8192 x 8193 pixels"), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("64 megapixels"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].caption, "Error.");
}

// Stencil blocks and a tracing image before the canvas header would be decoded for the painting open
// before and charged to what the header then gave anew: they are damage, passed over undecoded, and
// the painting opens bound to no file with the one notice of a damaged file. The tracing image after
// the header is the painting's, and the only decode.
TEST_F(PaintingFileRead, StencilsAndTracingBeforeTheCanvasHeaderAreDamageAndNotDecoded)
{
    CImage early(4, 3), late(5, 2);
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> scope{counting};
    const FileBytes png = testsupport::PngOf(&early);
    testsupport::WriteFileBytes(path, PaintingFileBytes()
                                          .Header()
                                          .Chunk(kChunkStencilBlock, png)
                                          .Chunk(kChunkTracingImage, png)
                                          .Canvas(60, 60)
                                          .Chunk(kChunkTracingImage, testsupport::PngOf(&late))
                                          .bytes);
    CProjectInfo request;
    request.name = u"early";
    (void)request.file.SetPath(gCString::FromUtf8(path.string()));
    counting.decodes = 0;
    counting.work = 0;
    kit.ui.sent.clear();
    EXPECT_EQ(kit.Command(kMsgOpenDocument, &request), kResultHandled);
    EXPECT_EQ(kit.ui.Count(kMsgStencilBlock), 0);
    EXPECT_EQ(counting.decodes, 1);
    EXPECT_EQ(counting.work, 5 * 2);
    ASSERT_NE(Canvas()->tracingImage, nullptr);
    EXPECT_EQ(Canvas()->tracingImage->width, 5);
    EXPECT_EQ(Canvas()->width, 60);
    EXPECT_FALSE(kit.backbone.GetDocument().file.IsSet());
    ASSERT_EQ(kit.app.texts.size(), 1u);
    EXPECT_NE(kit.app.texts[0].find(path.string()), std::string::npos) << kit.app.texts[0];
    EXPECT_EQ(kit.app.codes[0], kResultInvalidFile);
}

TEST_F(PaintingFileRead, AFileCutShortStaysOnScreenBoundToNoFile)
{
    // Two painted layers, saved and cut to three quarters: the second layer's chunk is lost.
    CLayerManager& layers = Layers();
    ASSERT_EQ(layers.InsertLayer(1, kLayerKindPaint), kResultSuccess);
    std::mt19937 rng(3);
    for (int32_t i : {0, 1}) testsupport::PaintRandom(CLayerManager::AsPaintLayer(layers.GetLayer(i))->cells, rng, true);
    ASSERT_EQ(Save(kit.backbone, path), kResultSuccess);
    FileBytes bytes = ReadFileBytes(path);
    bytes.resize(bytes.size() * 3 / 4);
    const std::filesystem::path cut = dir.Path() / "cut.tzp";
    testsupport::WriteFileBytes(cut, bytes);

    testsupport::BackboneKit other{true, 300, 200};
    CProjectInfo& document = other.backbone.GetDocument();
    (void)document.file.SetPath(u"/nowhere/before.tzp");
    CProjectInfo request;
    request.name = u"cut";
    (void)request.file.SetPath(gCString::FromUtf8(cut.string()));
    // The names the title is built from whenever the window is asked to refresh it.
    struct TitleProbe : gCCmdTarget {
        const CProjectInfo* document = nullptr;
        std::vector<std::u16string> names;
        int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t) override
        {
            if (message == kMsgRefreshTitle) names.emplace_back(document->name.View());
            return 0;
        }
    } title;
    title.document = &document;
    other.ui.forwardTo = &title;
    EXPECT_EQ(other.Command(kMsgOpenDocument, &request), kResultHandled);
    other.ui.forwardTo = nullptr;

    // What was read is shown: the saved size, the first layer.
    EXPECT_EQ(document.width, 96);
    EXPECT_EQ(other.backbone.GetCanvas()->width, 96);
    EXPECT_GE(other.backbone.GetCanvas()->GetLayers().GetCount(), 1);
    // Bound to no file (a save asks for a name) and not modified (quitting asks nothing).
    EXPECT_FALSE(document.file.IsSet());
    EXPECT_EQ(document.modified, 0);
    // Nor does the title name the file it is no longer tied to: the painting is named as a new one.
    EXPECT_EQ(document.name.View(), u"Untitled");
    ASSERT_FALSE(title.names.empty());
    EXPECT_EQ(title.names.back(), u"Untitled");
    // The user is told once, with the file that could not be read whole.
    ASSERT_EQ(other.app.texts.size(), 1u);
    EXPECT_NE(other.app.texts[0].find(cut.string()), std::string::npos) << other.app.texts[0];
    EXPECT_NE(other.app.codes[0], kResultSuccess);
    EXPECT_EQ(ReadFileBytes(cut), bytes);

    // A file refused before anything was read leaves the painting as it was, bound to its file.
    testsupport::BackboneKit third{true, 300, 200};
    (void)third.backbone.GetDocument().file.SetPath(u"/nowhere/before.tzp");
    testsupport::WriteFileBytes(cut, PaintingFileBytes().Header("Tintora 3").Canvas(60, 60).bytes);
    EXPECT_EQ(third.Command(kMsgOpenDocument, &request), kResultInvalidFile);
    EXPECT_EQ(third.backbone.GetDocument().file.GetFileName().View(), u"before.tzp");
    EXPECT_TRUE(third.app.texts.empty());
}

// Cells as the plane format keeps them: every transparent colour is the same.
bool SameStoredCell(CPaintCell a, CPaintCell b)
{
    if (a.Alpha() == 0) a.colour = 0;
    if (b.Alpha() == 0) b.colour = 0;
    return testsupport::SameCell(a, b);
}

// An opened painting is rendered once, when its layers are in: the canvas shows what a whole render
// of the read layers gives, nothing of the painting that was open before, and every cell comes back
// as saved, across tile edges and on sides that are no multiple of a tile.
TEST(PaintingFileOpen, CellsAndCanvasImageComeBackAsSaved)
{
    testsupport::PaintingCodecs codecs;
    tztest::TempDir dir{"paintingopen"};
    const std::filesystem::path path = dir.Path() / "painting.tzp";
    for (const auto& [w, h] : {std::pair{131, 259}, std::pair{256, 129}, std::pair{50, 50}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        testsupport::BackboneKit kit{true, w, h};
        CCanvas* canvas = kit.backbone.GetCanvas();
        CLayerManager& layers = canvas->GetLayers();
        ASSERT_EQ(layers.InsertLayer(1, kLayerKindPaint), kResultSuccess);
        std::mt19937 rng(uint32_t(w * h));
        testsupport::PaintRandom(CLayerManager::AsPaintLayer(layers.GetLayer(0))->cells, rng, true);
        testsupport::PaintRandom(CLayerManager::AsPaintLayer(layers.GetLayer(1))->cells, rng, false);
        ASSERT_EQ(kit.Command(kMsgRedrawAll, 1), kResultSuccess);
        ASSERT_TRUE(canvas->image && canvas->image->pixels);
        const size_t imageBytes = size_t(canvas->image->width) * size_t(canvas->image->height) * 4;
        const std::vector<uint8_t> shown(canvas->image->pixels, canvas->image->pixels + imageBytes);
        std::vector<CPaintCell> saved;
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    saved.push_back(testsupport::CellAt(CLayerManager::AsPaintLayer(layers.GetLayer(i))->cells, x, y));
        ASSERT_EQ(Save(kit.backbone, path), kResultSuccess);

        // Other paint on the canvas before the open.
        testsupport::PaintRandom(CLayerManager::AsPaintLayer(layers.GetLayer(0))->cells, rng, true);
        ASSERT_EQ(kit.Command(kMsgRedrawAll, 1), kResultSuccess);
        ASSERT_EQ(Open(kit.backbone, path), kResultSuccess);

        CLayerManager& opened = kit.backbone.GetCanvas()->GetLayers();
        ASSERT_EQ(opened.GetCount(), 2);
        size_t k = 0, differing = 0;
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x, ++k)
                    differing += !SameStoredCell(
                        testsupport::CellAt(CLayerManager::AsPaintLayer(opened.GetLayer(i))->cells, x, y), saved[k]);
        EXPECT_EQ(differing, 0u);
        const CImage* image = kit.backbone.GetCanvas()->image;
        ASSERT_TRUE(image && image->pixels);
        ASSERT_EQ(size_t(image->width) * size_t(image->height) * 4, imageBytes);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), image->pixels));
    }
}

// A layer record brings one grain: a second grain chunk in it is passed over undecoded. A grain that
// replaces the one the layer had is freed once no layer uses it.
TEST_F(PaintingFileRead, OneGrainPerLayerRecordAndAReplacedGrainIsFreed)
{
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> scope{counting};
    const FileBytes properties = PaintingFileBytes().Chunk(kChunkLayerGrainPng, GrainPng(16, 30)).bytes;
    counting.decodes = 0;
    ASSERT_EQ(OpenBytes(PaintingFileBytes()
                            .Header()
                            .Canvas(60, 60)
                            .Raw(LayerWithGrains({10, 20}))
                            .Chunk(kChunkLayerProperties, properties)
                            .Raw(LayerWithGrains({40}))
                            .bytes),
              kResultSuccess);
    EXPECT_EQ(counting.decodes, 3);
    ASSERT_EQ(Layers().GetCount(), 2);
    EXPECT_EQ(GrainValue(Layers().GetLayer(0)), 30);
    EXPECT_EQ(GrainValue(Layers().GetLayer(1)), 40);
    // Grain 10, replaced by 30, is gone: the pool keeps the two grains in use.
    EXPECT_EQ(Layers().texturePool.Count(), 2);
    EXPECT_EQ(kit.backbone.GetDocument().file.FullPath().ToUtf8(), path.string());
}

// The largest sound painting of its kind opens whole: several layers, each with its own grain,
// saved by the program.
TEST_F(PaintingFileRead, SeveralLayersEachWithItsGrainOpenWhole)
{
    CLayerManager& layers = Layers();
    for (int32_t i = 1; i < 4; ++i) ASSERT_EQ(layers.InsertLayer(i, kLayerKindPaint), kResultSuccess);
    for (int32_t i = 0; i < 4; ++i) {
        auto* grain = new CImage8(64, 32);
        std::fill_n(grain->pixels, 64 * 32, uint8_t(50 + i));
        CLayerManager::AsPaintLayer(layers.GetLayer(i))->SetPaperTexture(grain);
    }
    ASSERT_EQ(Save(kit.backbone, path), kResultSuccess);
    testsupport::BackboneKit other{true, 300, 200};
    ASSERT_EQ(Open(other.backbone, path), kResultSuccess);
    CLayerManager& read = other.backbone.GetCanvas()->GetLayers();
    ASSERT_EQ(read.GetCount(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(GrainValue(read.GetLayer(i)), 50 + i) << i;
    EXPECT_EQ(read.texturePool.Count(), 4);
    EXPECT_TRUE(other.backbone.GetDocument().file.IsSet());
}

// The grains of a read share what the largest sound painting's grains need: here every grain costs
// half of it. Two fit exactly and the painting opens whole; a third spends the share, so the
// painting opens bound to no file with the one notice of a damaged file, and the grains after it
// are passed over undecoded.
TEST_F(PaintingFileRead, GrainsSpendingTheirShareAreDamage)
{
    testsupport::ChargingImageCodecs charging(kPaintingGrainWork / 2 / gTiledPixels(16, 16));
    platform::ScopedService<platform::ImageCodecs> scope{charging};
    const auto file = [](int32_t layers) {
        PaintingFileBytes bytes;
        bytes.Header().Canvas(60, 60);
        for (int32_t i = 0; i < layers; ++i) bytes.Raw(LayerWithGrains({uint8_t(10 + i)}));
        return bytes.bytes;
    };
    charging.decodes = 0;
    ASSERT_EQ(OpenCommand(file(2)), kResultSuccess);
    EXPECT_EQ(charging.decodes, 2);
    EXPECT_EQ(GrainValue(Layers().GetLayer(1)), 11);
    EXPECT_TRUE(kit.backbone.GetDocument().file.IsSet());
    EXPECT_TRUE(kit.app.texts.empty());

    charging.decodes = 0;
    ASSERT_EQ(OpenCommand(file(5)), kResultHandled);
    EXPECT_EQ(charging.decodes, 3);
    ASSERT_EQ(Layers().GetCount(), 5);
    EXPECT_EQ(GrainValue(Layers().GetLayer(1)), 11);
    EXPECT_NE(GrainValue(Layers().GetLayer(2)), 12);
    EXPECT_FALSE(kit.backbone.GetDocument().file.IsSet());
    ASSERT_EQ(kit.app.texts.size(), 1u);
    EXPECT_EQ(kit.app.codes[0], kResultInvalidFile);
    EXPECT_NE(kit.app.texts[0].find(path.string()), std::string::npos) << kit.app.texts[0];
}

// The program stores every picture of a painting as PNG. A tracing image or a layer's grain in any
// other format is damage that no decoder sees: the painting opens bound to no file with the one notice
// of a damaged file (the rest after a tracing chunk still read). The same chunks holding a PNG open
// whole.
TEST_F(PaintingFileRead, PicturesOtherThanPngAreDamageThatNoDecoderSees)
{
    testsupport::PngOnlyWatch watch;
    platform::ScopedService<platform::ImageCodecs> scope{watch};
    const uint32_t grey = 0xFF808080u;
    const auto tracing = [](const FileBytes& picture) {
        return PaintingFileBytes().Header().Canvas(60, 60).Chunk(kChunkTracingImage, picture).Int(kChunkColour, 0x123456).bytes;
    };
    const auto grain = [](const FileBytes& picture) {
        const FileBytes data = PaintingFileBytes().Chunk(kChunkLayerGrainPng, picture).bytes;
        return PaintingFileBytes().Header().Canvas(60, 60).Chunk(kChunkLayerPaintData, data).bytes;
    };
    std::vector<testsupport::EncodedPicture> pictures = testsupport::ForeignPictures(16, 16, grey);
    pictures.push_back({"PNG", testsupport::PngPicture(16, 16, grey)});
    for (const testsupport::EncodedPicture& picture : pictures) {
        SCOPED_TRACE(picture.format);
        ASSERT_FALSE(picture.bytes.empty());
        const bool png = picture.format == "PNG";
        watch.foreign = 0;
        watch.decodes = 0;
        EXPECT_EQ(OpenCommand(tracing(picture.bytes)), png ? kResultSuccess : kResultHandled);
        EXPECT_EQ(Canvas()->tracingImage != nullptr, png);
        uint32_t colour = 0;
        kit.backbone.GetColour(&colour);
        EXPECT_EQ(colour, 0xFF123456u);
        EXPECT_EQ(kit.app.codes, png ? std::vector<int32_t>{} : std::vector<int32_t>{kResultInvalidFile});
        EXPECT_EQ(kit.backbone.GetDocument().file.IsSet(), png);

        EXPECT_EQ(OpenCommand(grain(picture.bytes)), png ? kResultSuccess : kResultHandled);
        EXPECT_EQ(GrainValue(Layers().GetLayer(0)) == 0x80, png);
        EXPECT_EQ(kit.app.codes, png ? std::vector<int32_t>{} : std::vector<int32_t>{kResultInvalidFile});
        EXPECT_EQ(kit.backbone.GetDocument().file.IsSet(), png);
        EXPECT_EQ(watch.foreign, 0);
        EXPECT_EQ(watch.decodes, png ? 2 : 0);
    }
}

// A PNG that cannot be decoded (cut short, or its signature followed by another format) is damage as
// well, the picture lost: the painting opens bound to no file with the one notice of a damaged file,
// for the tracing image (the rest after its chunk still read) and for a layer's grain alike.
TEST_F(PaintingFileRead, APngThatCannotBeDecodedIsDamage)
{
    for (const testsupport::EncodedPicture& damaged : testsupport::UndecodablePngs(16, 16, 0xFF808080u)) {
        SCOPED_TRACE(damaged.format);
        const FileBytes tracing = PaintingFileBytes()
                                      .Header()
                                      .Canvas(60, 60)
                                      .Chunk(kChunkTracingImage, damaged.bytes)
                                      .Int(kChunkColour, 0x123456)
                                      .bytes;
        EXPECT_EQ(OpenCommand(tracing), kResultHandled);
        EXPECT_EQ(Canvas()->tracingImage, nullptr);
        uint32_t colour = 0;
        kit.backbone.GetColour(&colour);
        EXPECT_EQ(colour, 0xFF123456u);
        EXPECT_EQ(kit.app.codes, std::vector<int32_t>{kResultInvalidFile});
        ASSERT_EQ(kit.app.texts.size(), 1u);
        EXPECT_NE(kit.app.texts[0].find(path.string()), std::string::npos) << kit.app.texts[0];
        EXPECT_FALSE(kit.backbone.GetDocument().file.IsSet());

        const FileBytes data = PaintingFileBytes().Chunk(kChunkLayerGrainPng, damaged.bytes).bytes;
        const FileBytes grain = PaintingFileBytes().Header().Canvas(60, 60).Chunk(kChunkLayerPaintData, data).bytes;
        EXPECT_EQ(OpenCommand(grain), kResultHandled);
        EXPECT_NE(GrainValue(Layers().GetLayer(0)), 0x80);
        EXPECT_EQ(kit.app.codes, std::vector<int32_t>{kResultInvalidFile});
        EXPECT_FALSE(kit.backbone.GetDocument().file.IsSet());
    }
}

// The read's whole budget ends every decode after one charge that passes it, whatever share the
// charge was made in: the grain after a tracing image charged past the whole read is not decoded,
// though the grains' own share is untouched.
TEST_F(PaintingFileRead, AChargePastTheWholeReadLeavesLaterPicturesUndecoded)
{
    testsupport::ChargingImageCodecs charging(gPaintingReadWork(60, 60, false) / gTiledPixels(16, 16) + 1);
    platform::ScopedService<platform::ImageCodecs> scope{charging};
    const FileBytes file = PaintingFileBytes()
                               .Header()
                               .Canvas(60, 60)
                               .Chunk(kChunkTracingImage, testsupport::PngPicture(16, 16, 0xFF808080u))
                               .Raw(LayerWithGrains({40}))
                               .bytes;
    charging.decodes = 0;
    EXPECT_EQ(OpenCommand(file), kResultHandled);
    EXPECT_EQ(charging.decodes, 1);
    EXPECT_EQ(Canvas()->tracingImage, nullptr);
    EXPECT_NE(GrainValue(Layers().GetLayer(0)), 40);
    EXPECT_EQ(kit.app.codes, std::vector<int32_t>{kResultInvalidFile});
}

// The tracing image of a painting may cost what the largest sound one needs; one that costs more is
// damage. (The image is small; the codecs charge it as if it walked its pixels that many times.)
TEST_F(PaintingFileRead, ATracingImagePastItsShareIsDamage)
{
    CImage picture(5, 2);
    const FileBytes file = PaintingFileBytes().Header().Canvas(60, 60).Chunk(kChunkTracingImage, testsupport::PngOf(&picture)).bytes;
    for (const int64_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        testsupport::ChargingImageCodecs charging(kPaintingTracingWork / gTiledPixels(5, 2) + extra);
        platform::ScopedService<platform::ImageCodecs> scope{charging};
        // A damaged file is told, and the command handled.
        ASSERT_EQ(OpenCommand(file), extra == 0 ? kResultSuccess : kResultHandled);
        EXPECT_EQ(Canvas()->tracingImage != nullptr, extra == 0);
        EXPECT_EQ(kit.backbone.GetDocument().file.IsSet(), extra == 0);
        EXPECT_EQ(kit.app.texts.size(), size_t(extra));
    }
}

// The shares hold the largest sound pictures of each kind, whatever their shape, and no more than a
// few of the largest grains.
TEST(PaintingReadWork, SharesHoldTheLargestSoundPictures)
{
    // Tracing images at their limits: the square one, and the longest side.
    EXPECT_GE(kPaintingTracingWork, gSoundDecodeWork(8192, 8192));
    EXPECT_GE(kPaintingTracingWork, gSoundDecodeWork(30000, 2236));
    EXPECT_LT(kPaintingTracingWork, gSoundDecodeWork(8192, 8192) * 102 / 100);
    // Masks worth the mask budget together: two of the largest, or 32 thin ones of 8191 x 511.
    EXPECT_GE(kPaintingMaskWork, 2 * gSoundDecodeWork(8192, 8192));
    EXPECT_GE(kPaintingMaskWork, 32 * gSoundDecodeWork(8191, 511));
    // Grains: the usual 256 x 256 paper on thousands of layers; eight of the largest, not nine.
    EXPECT_GE(kPaintingGrainWork, 8000 * gTiledPixels(256, 256));
    EXPECT_GE(kPaintingGrainWork, 8 * gTiledPixels(8192, 8192));
    EXPECT_LT(kPaintingGrainWork, 9 * gTiledPixels(8192, 8192));
    EXPECT_EQ(gPaintingReadWork(60, 60, false), kPaintingTracingWork + kPaintingMaskWork + kPaintingGrainWork);
    // An older file: its tracing image and three canvas-sized planes.
    EXPECT_EQ(gPaintingReadWork(8000, 50, true), kPaintingTracingWork + 3 * 8000 * 64);
}

// A header's sides may reach 2^31 - 1 (a fuzzer's find): the budget of such an image is that of the
// largest sides a decoder takes, and the arithmetic stays in range (an overflow here does not compile).
TEST(PaintingReadWork, BudgetsOfHeadersPastAnyDecoderStayInRange)
{
    constexpr int64_t most = (platform::kCodecMaxPixels + 15) / 16 * 16;
    static_assert(gSoundDecodeWork(INT32_MAX, INT32_MAX) == kSoundImageScans * most * most);
    static_assert(gTiledPixels(INT32_MAX, 1) == most * 16);
    EXPECT_EQ(gSoundDecodeWork(INT32_MAX, 2), kSoundImageScans * most * 16);
}

} // namespace
