// Export of the composited painting: which rendering is saved for which format, what the canvas
// image holds afterwards, and the layer settings put back.
#include <cmath>

#include <gtest/gtest.h>

#include "app/paint/CLayerBlend.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"
#include "tests/support/CanvasMessageKit.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PaintCells.h"
#include "tests/support/PendingPieces.h"

namespace {

using testsupport::CanvasMessageKit;

constexpr uint32_t kMarker = 0xFF0A0B0Cu;

class CanvasExport : public imagefiles::ImageFiles {
protected:
    CanvasExport()
    {
        layer = kit.PaintLayer();
        Fill(kit.canvas.image, kMarker);
    }
    static void Fill(CImage* image, uint32_t colour)
    {
        auto* p = reinterpret_cast<uint32_t*>(image->pixels);
        for (int32_t i = 0; i < image->width * image->height; ++i) p[i] = colour;
    }
    static int32_t TypeId(const char16_t* name)
    {
        gCFileType type;
        EXPECT_EQ(gFindFileTypeByName(gCString(name), &type), 0);
        return type.id;
    }
    // The exported file decoded.
    void Decode(CImage* out)
    {
        ASSERT_EQ(file.Seek(0), 0);
        ASSERT_EQ(gLoadImageFromStream(&file, out, nullptr), 0);
    }
    // The canvas image holds what the view shows.
    void ExpectViewRendering()
    {
        CImage view(kit.canvas.width, kit.canvas.height);
        ASSERT_EQ(kit.renderer.RenderCanvas(&view, &kit.canvas, 1, kRenderAllChecker, nullptr, 0), 0);
        const auto* a = reinterpret_cast<const uint32_t*>(view.pixels);
        const auto* b = reinterpret_cast<const uint32_t*>(kit.canvas.image->pixels);
        for (int32_t i = 0; i < view.width * view.height; ++i) ASSERT_EQ(a[i], b[i]) << i;
    }

    CanvasMessageKit kit{16, 12};
    CLayer* layer = nullptr;
    gCMemFile file;
};

TEST_F(CanvasExport, OpaquePaperSavesTheCanvasImageAsItIs)
{
    ASSERT_EQ(layer->GetPaperStrength(), 1.0f);
    for (int32_t id : {TypeId(u"PNG"), TypeId(u"BMP")}) {
        SCOPED_TRACE(id);
        file.Reset();
        EXPECT_EQ(kit.canvas.Export(&file, id), 0);
        CImage saved;
        Decode(&saved);
        EXPECT_EQ(reinterpret_cast<uint32_t*>(saved.pixels)[17], kMarker);
        EXPECT_EQ(reinterpret_cast<uint32_t*>(kit.canvas.image->pixels)[17], kMarker);
    }
}

TEST_F(CanvasExport, FormatsWithAlphaSaveWithoutTheCheckerboardThenShowTheViewAgain)
{
    // Clear paper: the painting is transparent, the view shows the checkerboard through it.
    layer->SetPaperOpacity(0.0f);
    for (int32_t id : {TypeId(u"PNG"), int32_t(8)}) {
        SCOPED_TRACE(id);
        file.Reset();
        EXPECT_EQ(kit.canvas.Export(&file, id), 0);
        CImage saved;
        Decode(&saved);
        EXPECT_EQ(saved.width, 16);
        EXPECT_EQ(reinterpret_cast<uint32_t*>(saved.pixels)[17] >> 24, 0u);
        ExpectViewRendering();
    }
}

TEST_F(CanvasExport, OtherFormatsShowTheLowestLayerAtFullStrength)
{
    layer->SetPaperOpacity(0.25f);
    layer->SetOpacity(0.5f);
    EXPECT_EQ(kit.canvas.Export(&file, TypeId(u"BMP")), 0);
    CImage saved;
    Decode(&saved);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(saved.pixels)[17] >> 24, 0xFFu);
    // Put back untouched, and the document is not marked modified.
    EXPECT_EQ(layer->GetPaperStrength(), 0.25f);
    EXPECT_EQ(layer->GetOpacity(), 0.5f);
    EXPECT_EQ(layer->IsVisible(), 1);
    EXPECT_EQ(kit.targets.backbone.Count(kMsgMarkModified), 0);
    ExpectViewRendering();
}

TEST_F(CanvasExport, RefusesWhatItCannotWrite)
{
    // Nothing shows: no file rather than a picture of the checkerboard.
    layer->SetPaperOpacity(0.5f);
    layer->SetVisible(0);
    EXPECT_EQ(kit.canvas.Export(&file, TypeId(u"BMP")), kResultBadParameter);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(layer->IsVisible(), 0);
    // A type id that names no type.
    layer->SetVisible(1);
    EXPECT_NE(kit.canvas.Export(&file, 21), 0);
    EXPECT_EQ(file.GetSize(), 0);
}

// An export with opaque paper writes the canvas image as it is: the pieces a layer change left
// pending are rendered first, or the file would hold their junk.
TEST_F(CanvasExport, FinishesThePendingPiecesFirst)
{
    CanvasMessageKit large{64, 48};
    const std::vector<uint32_t> whole = testsupport::LeavePiecesPending(large.canvas, large.renderer);
    ASSERT_EQ(large.PaintLayer()->GetPaperStrength(), 1.0f);
    EXPECT_EQ(large.canvas.Export(&file, TypeId(u"PNG")), 0);
    EXPECT_FALSE(large.canvas.HasPendingRender());
    CImage saved;
    Decode(&saved);
    ASSERT_EQ(saved.width, 64);
    EXPECT_EQ(testsupport::ImagePixels(saved), whole);
}

// After a blended layer is merged down, its paper lies in the merged colours and the painting covers
// the canvas: every format holds what the view shows, the paper's grain laid once. The lossless
// formats hold the view's pixels; JPEG comes within a level on average; GIF holds the view put through
// its palette.
TEST_F(CanvasExport, EveryFormatShowsTheViewAfterABlendedMergeDown)
{
    CanvasMessageKit merged{40, 30};
    ASSERT_EQ(merged.renderer.SetupLights(), 0); // the relief lit, as the program shows it
    CLayer* bottom = merged.PaintLayer();
    auto* grain = new CImage8(16, 16);
    CImNav8 grainNav(grain, nullptr);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) grainNav.Row(y)[x] = uint8_t((x * 53 + y * 97) % 256);
    bottom->SetPaperTexture(grain);
    bottom->SetGrainStrength(1.0f);
    for (int32_t x = 4; x < 30; ++x) ASSERT_TRUE(testsupport::PutCell(bottom->cells, x, 8, testsupport::MakeCell(0xFF3060A0u, 400)));
    ASSERT_EQ(merged.canvas.layers.AddLayer(1, 0, kLayerKindPaint, 1), 0);
    CLayer* top = merged.PaintLayer(1);
    ASSERT_NE(top, nullptr);
    for (int32_t y = 5; y < 20; ++y) ASSERT_TRUE(testsupport::PutCell(top->cells, 12, y, testsupport::MakeCell(0xFFC08020u, 300)));
    top->SetBlendMode(kLayerBlendMultiply);
    int32_t pair[2] = {1, 0};
    ASSERT_EQ(merged.Send(kMsgMergeLayerDown, pair, kMessageCommand), 0);
    ASSERT_EQ(merged.canvas.layers.GetCount(), 1);
    ASSERT_EQ(merged.PaintLayer()->GetPaperStrength(), 0.0f); // the paper is in the colours

    CImage view(40, 30);
    ASSERT_EQ(merged.renderer.RenderCanvas(&view, &merged.canvas, 1, kRenderAllChecker, nullptr, 0), 0);
    const std::vector<uint32_t> shown = testsupport::ImagePixels(view);
    // The view through a lossy format's own encoder: what its export must hold.
    const auto through = [&](int32_t id) {
        gCMemFile encoded;
        EXPECT_EQ(gSaveImageById(&encoded, &view, id, gDefaultImageSaveParams), 0);
        EXPECT_EQ(encoded.Seek(0), 0);
        CImage decoded;
        EXPECT_EQ(gLoadImageFromStream(&encoded, &decoded, nullptr), 0);
        return testsupport::ImagePixels(decoded);
    };
    for (const char16_t* name : {u"PNG", u"BMP", u"TIFF", u"PSD", u"GIF", u"JPEG"}) {
        SCOPED_TRACE(gCString(name).ToUtf8());
        const int32_t id = TypeId(name);
        file.Reset();
        ASSERT_EQ(merged.canvas.Export(&file, id), 0);
        CImage saved;
        Decode(&saved);
        ASSERT_EQ(saved.width, 40);
        ASSERT_EQ(saved.height, 30);
        const std::vector<uint32_t> got = testsupport::ImagePixels(saved);
        if (gCString(name).View() == u"GIF") {
            EXPECT_EQ(got, through(id));
        } else if (gCString(name).View() == u"JPEG") {
            // Averaged over the picture, each channel within a level of the view's.
            for (int32_t shift : {0, 8, 16}) {
                int64_t difference = 0;
                for (size_t i = 0; i < got.size(); ++i)
                    difference += int64_t((got[i] >> shift) & 0xFF) - int64_t((shown[i] >> shift) & 0xFF);
                EXPECT_LE(std::abs(double(difference) / double(got.size())), 1.0) << shift;
            }
        } else {
            EXPECT_EQ(got, shown);
        }
    }
    // The view is shown again afterwards.
    EXPECT_EQ(testsupport::ImagePixels(*merged.canvas.image), shown);
}

} // namespace
