// Writing the painting file: the header bytes, the chunks and their order, the preview's size, and
// what a failed or cancelled save leaves behind.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/document/gDocumentText.h"
#include "app/document/gPaintingFile.h"
#include "app/document/gSwatchFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/FileDialogs.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/PendingPieces.h"
#include "tests/support/ResourceBytes.h"

namespace {

using testsupport::ChunksOf;
using testsupport::FileBytes;
using testsupport::IdsOf;
using testsupport::ReadFileBytes;

// Each test gets a fresh backbone whose canvas is 120 by 90, plus a temporary folder and a target
// path inside it. Members are built in declaration order, so codecs exists before kit and outlives
// it.
class PaintingFileSave : public ::testing::Test {
protected:
    CCanvas* Canvas() { return kit.backbone.GetCanvas(); }
    // Saves the painting under the name into target.
    int32_t Save(const std::filesystem::path& target, const char16_t* name = u"Dune")
    {
        CProjectInfo request;
        request.name = name;
        (void)request.file.SetPath(gCString::FromUtf8(target.string()));
        return SavePaintingFile(&kit.backbone, &request);
    }
    // This uses EXPECT rather than ASSERT. A failed save still returns whatever bytes are at path,
    // and the caller's own checks then fail on them.
    FileBytes SaveAndRead(const char16_t* name = u"Dune")
    {
        EXPECT_EQ(Save(path, name), kResultSuccess);
        return ReadFileBytes(path);
    }
    // The first chunk begins after the fixed header: 29 bytes of maker text, 2 line-end bytes, the
    // product name's UTF-8 bytes, 2 more bytes and a 4-byte version. A nine-byte product name
    // gives 29 + 2 + 9 + 2 + 4 = 46.
    static size_t FirstChunk(const FileBytes& file)
    {
        const std::string product = gDocumentText(kTextProductName, kFallbackProductName).ToUtf8();
        return 29 + 2 + product.size() + 2 + 4;
    }
    std::vector<uint32_t> SavedIds() { return IdsOf(ChunksOf(SaveAndRead(), FirstChunk({}))); }

    testsupport::PaintingCodecs codecs;
    // The canvas is 120 wide and 90 high, the sizes the canvas-header and composite checks expect.
    testsupport::BackboneKit kit{true, 120, 90};
    tztest::TempDir dir{"paintingfile"};
    std::filesystem::path path = dir.Path() / "painting.tzp";
};

// The header is text lines followed by a 4-byte version. The first chunk is the canvas header,
// whose payload is the name as zero-terminated UTF-16LE, then width and height.
TEST_F(PaintingFileSave, HeaderLinesVersionAndCanvasHeader)
{
    struct Case {
        const char16_t* name;
        FileBytes namePayload;
    };
    // An empty name still stores its two-byte terminator, so the payload is never just the two
    // sizes.
    for (const Case& c : {Case{u"", {0, 0}}, Case{u"Dune", {'D', 0, 'u', 0, 'n', 0, 'e', 0, 0, 0}}}) {
        const FileBytes file = SaveAndRead(c.name);
        const std::string maker(file.begin(), file.begin() + 29);
        EXPECT_EQ(maker, "Quillmoor Labs Project file. ");
        EXPECT_EQ(file[29], 0x0D);
        EXPECT_EQ(file[30], 0x0A);
        const std::string product = gDocumentText(kTextProductName, kFallbackProductName).ToUtf8();
        EXPECT_EQ(std::string(file.begin() + 31, file.begin() + 31 + std::ptrdiff_t(product.size())), product);
        // The version sits two bytes past the product name and must read 00 05 02 00 byte for
        // byte.
        const size_t version = 31 + product.size() + 2;
        EXPECT_EQ(FileBytes(file.begin() + std::ptrdiff_t(version), file.begin() + std::ptrdiff_t(version + 4)),
                  (FileBytes{0x00, 0x05, 0x02, 0x00}));
        // The exact offset is pinned for one product text only; any other text is checked through
        // FirstChunk's formula alone.
        if (product == "Tintora 2") {
            EXPECT_EQ(FirstChunk(file), 46u);
        }
        const auto chunks = ChunksOf(file, FirstChunk(file));
        ASSERT_FALSE(chunks.empty());
        ASSERT_EQ(chunks[0].id, kChunkCanvasHeader);
        FileBytes expected = c.namePayload;
        for (uint8_t b : {120, 0, 0, 0, 90, 0, 0, 0}) expected.push_back(b);
        EXPECT_EQ(chunks[0].payload, expected);
    }
}

TEST_F(PaintingFileSave, ChunkOrderWithoutTracingImageOrSwatches)
{
    // The colour's top byte is zero, yet the chunk holds 56 34 12 FF: low byte first, with FF in
    // the last byte.
    kit.backbone.colour = 0x00123456u;
    ASSERT_EQ(kit.Command(kMsgToolSelected, 4901), kResultSuccess);
    const FileBytes file = SaveAndRead();
    const auto chunks = ChunksOf(file, FirstChunk(file));
    std::vector<uint32_t> expected = {kChunkCanvasHeader, kChunkPreview, kChunkFullComposite};
    // There is one tool-settings chunk per non-null entry in the tool list, so the expected order
    // follows the list rather than a fixed count.
    for (const auto& tool : kit.backbone.GetToolList().tools)
        if (tool) expected.push_back(kChunkToolSettings);
    // No tracing-image or swatch chunk appears in this run, since neither was set up.
    for (uint32_t id : std::initializer_list<uint32_t>{kChunkColour, kChunkColourValue, kChunkCurrentTool, kChunkZoom, kChunkRotation,
                        kChunkViewPosition, kChunkResolution, kChunkUnit, uint32_t(kChunkLayerPaintData),
                        uint32_t(kChunkLayerProperties), kChunkCurrentLayer, kChunkTracingShown, kChunkTracingWord,
                        kChunkTracingMode, kChunkTracingValue1, kChunkTracingValue2, kChunkTracingValue3,
                        kChunkTracingPair, kChunkRendererOption})
        expected.push_back(id);
    EXPECT_EQ(IdsOf(chunks), expected);
    // The chunks end exactly at the end of the file.
    EXPECT_EQ(chunks.back().offset + 12 + chunks.back().payload.size(), file.size());
    for (const auto& c : chunks) {
        if (c.id == kChunkColour) {
            EXPECT_EQ(c.payload, (FileBytes{0x56, 0x34, 0x12, 0xFF}));
        } else if (c.id == kChunkCurrentTool) {
            EXPECT_EQ(c.payload, testsupport::PaintingFileBytes::Value(4901));
        }
    }
}

TEST_F(PaintingFileSave, TracingImageAndSwatchesAddTheirChunks)
{
    // A 30 by 20 tracing image, so its decoded chunk cannot be mistaken for the 120 by 90 canvas.
    ASSERT_EQ(Canvas()->SetTracingImage(new CImage(30, 20)), kResultSuccess);
    CSwatchInfo swatch;
    swatch.index = -1;
    swatch.colour = 0xFF102030u;
    ASSERT_EQ(kit.Command(kMsgSwatch, &swatch), kResultSuccess);
    // The swatch list is probed on its own. The swatch chunk is only expected when writing the
    // current list succeeds and yields bytes, so the test does not depend on what the swatch
    // command did with index -1.
    gCMemFile probe;
    const bool swatchesWritten = WriteSwatches(kit.backbone.GetSwatches(), &probe) == 0 && probe.size > 0;

    const FileBytes file = SaveAndRead();
    const auto chunks = ChunksOf(file, FirstChunk(file));
    const auto ids = IdsOf(chunks);
    // The tracing image chunk follows the tracing-pair chunk directly, the swatch chunk comes
    // next, and the renderer option stays last.
    const auto pair = std::find(ids.begin(), ids.end(), kChunkTracingPair);
    ASSERT_NE(pair, ids.end());
    ASSERT_EQ(*(pair + 1), kChunkTracingImage);
    CImage tracing;
    int32_t dpi = 0;
    ASSERT_EQ(testsupport::DecodePng(chunks[size_t(pair + 1 - ids.begin())].payload, &tracing, &dpi), 0);
    EXPECT_EQ(tracing.width, 30);
    EXPECT_EQ(tracing.height, 20);
    EXPECT_EQ(dpi, 72);
    if (swatchesWritten) {
        EXPECT_EQ(*(pair + 2), kSwatchChunkId);
    }
    EXPECT_EQ(ids.back(), kChunkRendererOption);
}

// The longer side is scaled to 200 with the aspect kept, but smaller sides stay as they are.
// 1000x750 scales by 0.2 to 200x150, and 201x50 scales by 200/201 to 200x49.75, rounded to 50.
// 50x4000 scales by 0.05 to 2.5x200, and the 2.5 rounds to 2.
TEST(PaintingFilePreview, FitsTwoHundredNeverEnlarges)
{
    struct Case {
        int32_t w, h, pw, ph;
    };
    for (const Case& c : {Case{1000, 750, 200, 150}, Case{150, 100, 150, 100}, Case{201, 50, 200, 50},
                          Case{50, 4000, 2, 200} /* 2.5 rounds to even */, Case{200, 200, 200, 200}}) {
        int32_t pw = 0;
        int32_t ph = 0;
        gPreviewSize(c.w, c.h, &pw, &ph);
        EXPECT_EQ(pw, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(ph, c.ph) << c.w << "x" << c.h;
    }
}

TEST_F(PaintingFileSave, PreviewCarriesTheDocumentResolution)
{
    // A separate 201 by 50 kit is one column too wide, so the preview shrinks to 200 by 50 while
    // the full composite keeps 201. The save still goes to the fixture's path.
    testsupport::BackboneKit wide{true, 201, 50};
    // 150.4 dpi is stored in the preview as 150, while the full composite carries 72.
    float dpi = 150.4f;
    ASSERT_EQ(wide.Command(kMsgResolution, &dpi), kResultSuccess);
    CProjectInfo request;
    (void)request.file.SetPath(gCString::FromUtf8(path.string()));
    ASSERT_EQ(SavePaintingFile(&wide.backbone, &request), kResultSuccess);
    const FileBytes file = ReadFileBytes(path);
    const auto chunks = ChunksOf(file, FirstChunk(file));
    ASSERT_GE(chunks.size(), 3u);
    ASSERT_EQ(chunks[1].id, kChunkPreview);
    CImage preview;
    int32_t tag = 0;
    ASSERT_EQ(testsupport::DecodePng(chunks[1].payload, &preview, &tag), 0);
    EXPECT_EQ(preview.width, 200);
    EXPECT_EQ(preview.height, 50);
    EXPECT_EQ(tag, 150);
    CImage full;
    ASSERT_EQ(testsupport::DecodePng(chunks[2].payload, &full, &tag), 0);
    EXPECT_EQ(full.width, 201);
    EXPECT_EQ(tag, 72);
}

// The composite the file keeps is the finished canvas image, not the pieces a layer change left
// pending.
TEST_F(PaintingFileSave, TheCompositeIsTheFinishedImage)
{
    // Leaves layer pieces pending and returns the pixels the finished canvas should have.
    const std::vector<uint32_t> whole = testsupport::LeavePiecesPending(*Canvas(), *Canvas()->GetRenderer());
    const FileBytes file = SaveAndRead();
    // After the save no render is pending, and the stored composite must equal the finished
    // pixels.
    EXPECT_FALSE(Canvas()->HasPendingRender());
    const auto chunks = ChunksOf(file, FirstChunk(file));
    ASSERT_GE(chunks.size(), 3u);
    ASSERT_EQ(chunks[2].id, kChunkFullComposite);
    CImage composite;
    ASSERT_EQ(testsupport::DecodePng(chunks[2].payload, &composite), 0);
    ASSERT_EQ(composite.width, 120);
    EXPECT_EQ(testsupport::ImagePixels(composite), whole);
}

TEST_F(PaintingFileSave, FailedWriteKeepsThePreviousFileAndTheDocumentBinding)
{
    // The file already at path holds three bytes that must survive the failed save.
    const FileBytes previous = {'o', 'l', 'd'};
    testsupport::WriteFileBytes(path, previous);
    CProjectInfo& document = kit.backbone.GetDocument();
    const gCString nameBefore = document.name;
    const gCString fileBefore = document.file.FullPath();
    // A layer too small to be written fails the save half-way, after the header and other chunks.
    CLayerManager& layers = Canvas()->GetLayers();
    ASSERT_EQ(layers.InsertLayer(1, kLayerKindPaint), kResultSuccess);
    ASSERT_EQ(layers.GetLayer(1)->SetSize(4, 4), kResultSuccess);

    // The request names the document Other. Yet after the failure the old bytes, the single folder
    // entry and the document's name and path are all as before.
    EXPECT_EQ(Save(path, u"Other"), kResultBadParameter);
    EXPECT_EQ(ReadFileBytes(path), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // no temporary left
    EXPECT_EQ(document.name.View(), nameBefore.View());
    EXPECT_EQ(document.file.FullPath().View(), fileBefore.View());
}

TEST_F(PaintingFileSave, UnnamedFileAsksAndACancelLeavesTheDocumentAsItWas)
{
    // Scripted dialogs are installed for this scope. Each request is recorded and answered from
    // answers, in order.
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> scope(dialogs);
    CProjectInfo& document = kit.backbone.GetDocument();
    (void)document.file.SetPath(gCString::FromUtf8((dir.Path() / "bound.tzp").string()));
    document.name = u"Bound";

    CProjectInfo request; // no file: Save As
    request.name = u"Elsewhere";
    platform::FileDialogAnswer cancel;
    cancel.outcome = platform::FileDialogAnswer::kCancelled;
    dialogs.answers.push_back(cancel);
    // A cancelled dialog gives kResultHandled after one dialog request, and the document keeps its
    // bound name and file.
    EXPECT_EQ(SavePaintingFile(&kit.backbone, &request), kResultHandled);
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(document.name.View(), u"Bound");
    EXPECT_EQ(document.file.GetFileName().View(), u"bound.tzp");

    platform::FileDialogAnswer chosen;
    chosen.outcome = platform::FileDialogAnswer::kChosen;
    chosen.path = path.string();
    dialogs.answers.push_back(chosen);
    // The same request, answered with a path, saves there and rebinds the document to the
    // request's name and the chosen file.
    EXPECT_EQ(SavePaintingFile(&kit.backbone, &request), kResultSuccess);
    EXPECT_EQ(document.name.View(), u"Elsewhere");
    EXPECT_EQ(document.file.GetFileName().View(), u"painting.tzp");
    EXPECT_FALSE(ReadFileBytes(path).empty());
}

} // namespace
