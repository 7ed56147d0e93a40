// Export of the composited painting: which rendering is saved for which format, what the canvas
// image holds afterwards, and the layer settings put back.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CLayerBlend.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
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
    // The painting of a kit exported in a format and decoded, its pixels (none when it does not come
    // back at the canvas's size).
    std::vector<uint32_t> Exported(CanvasMessageKit& painting, int32_t id)
    {
        file.Reset();
        EXPECT_EQ(painting.canvas.Export(&file, id), 0);
        CImage saved;
        Decode(&saved);
        if (saved.width != painting.canvas.width || saved.height != painting.canvas.height) return {};
        return testsupport::ImagePixels(saved);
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

// A painting of a layer blended onto a grained, lit bottom layer and merged down onto it (its paper now
// in the merged colours, at strength 0): the canvas kit it lies on.
void MergeBlendedLayerDown(CanvasMessageKit& merged, int32_t blend)
{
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
    top->SetBlendMode(blend);
    int32_t pair[2] = {1, 0};
    ASSERT_EQ(merged.Send(kMsgMergeLayerDown, pair, kMessageCommand), 0);
    ASSERT_EQ(merged.canvas.layers.GetCount(), 1);
    ASSERT_EQ(merged.PaintLayer()->GetPaperStrength(), 0.0f); // the paper is in the colours
}

// A picture through a lossy format's own encoder and back: what an export in that format must hold.
std::vector<uint32_t> ThroughFormat(CImage& picture, int32_t id)
{
    gCMemFile encoded;
    EXPECT_EQ(gSaveImageById(&encoded, &picture, id, gDefaultImageSaveParams), 0);
    EXPECT_EQ(encoded.Seek(0), 0);
    CImage decoded;
    EXPECT_EQ(gLoadImageFromStream(&encoded, &decoded, nullptr), 0);
    return testsupport::ImagePixels(decoded);
}

// Averaged over the picture, each channel of got within a level of want's.
void ExpectWithinALevel(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int32_t shift : {0, 8, 16}) {
        int64_t difference = 0;
        for (size_t i = 0; i < got.size(); ++i)
            difference += int64_t((got[i] >> shift) & 0xFF) - int64_t((want[i] >> shift) & 0xFF);
        EXPECT_LE(std::abs(double(difference) / double(got.size())), 1.0) << shift;
    }
}

// After a blended layer is merged down, its paper lies in the merged colours and the painting covers
// the canvas: every format holds what the view shows, the paper's grain laid once. The lossless
// formats hold the view's pixels; JPEG comes within a level on average; GIF holds the view put through
// its palette.
TEST_F(CanvasExport, EveryFormatShowsTheViewAfterABlendedMergeDown)
{
    CanvasMessageKit merged{40, 30};
    MergeBlendedLayerDown(merged, kLayerBlendMultiply);
    ASSERT_FALSE(HasFatalFailure());

    CImage view(40, 30);
    ASSERT_EQ(merged.renderer.RenderCanvas(&view, &merged.canvas, 1, kRenderAllChecker, nullptr, 0), 0);
    const std::vector<uint32_t> shown = testsupport::ImagePixels(view);
    for (const char16_t* name : {u"PNG", u"BMP", u"TIFF", u"PSD", u"GIF", u"JPEG"}) {
        SCOPED_TRACE(gCString(name).ToUtf8());
        const int32_t id = TypeId(name);
        const std::vector<uint32_t> got = Exported(merged, id);
        ASSERT_EQ(got.size(), shown.size());
        if (gCString(name).View() == u"GIF") {
            EXPECT_EQ(got, ThroughFormat(view, id));
        } else if (gCString(name).View() == u"JPEG") {
            ExpectWithinALevel(got, shown);
        } else {
            EXPECT_EQ(got, shown);
        }
    }
    // The view is shown again afterwards.
    EXPECT_EQ(testsupport::ImagePixels(*merged.canvas.image), shown);
}

// An eraser's strip across the merged layer lets the checkerboard through there; everywhere else the
// painting is still opaque and every format holds what the view shows, the paper's grain laid once.
// In the strip, the formats with alpha keep it clear, and the formats without it get the merged
// layer's paper at full strength, as anywhere the checkerboard would show.
TEST_F(CanvasExport, AfterAnEraserStripEveryFormatShowsTheViewWhereThePaintingIsOpaque)
{
    for (int32_t blend : {int32_t(kLayerBlendMultiply), int32_t(kLayerBlendSaturation)}) {
        SCOPED_TRACE(blend);
        CanvasMessageKit merged{40, 30};
        MergeBlendedLayerDown(merged, blend);
        ASSERT_FALSE(HasFatalFailure());
        CLayer* layer = merged.PaintLayer();
        // The strip, columns 20 to 25, rubbed out to nothing.
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 20; x < 26; ++x) ASSERT_TRUE(testsupport::PutCell(layer->cells, x, y, CPaintCell{}));
        auto inStrip = [](size_t i) { return i % 40 >= 20 && i % 40 < 26; };

        CImage view(40, 30), plain(40, 30), paper(40, 30);
        ASSERT_EQ(merged.renderer.RenderCanvas(&view, &merged.canvas, 1, kRenderAllChecker, nullptr, 0), 0);
        ASSERT_EQ(merged.renderer.RenderCanvas(&plain, &merged.canvas, 1, kRenderAllPlain, nullptr, 0), 0);
        layer->SetPaperOpacity(1.0f);
        ASSERT_EQ(merged.renderer.RenderCanvas(&paper, &merged.canvas, 1, kRenderAllChecker, nullptr, 0), 0);
        layer->SetPaperOpacity(0.0f);
        const std::vector<uint32_t> shown = testsupport::ImagePixels(view);
        const std::vector<uint32_t> clear = testsupport::ImagePixels(plain);
        const std::vector<uint32_t> laid = testsupport::ImagePixels(paper);
        // What the formats without alpha hold: the view, and the paper in the strip.
        CImage without(40, 30);
        auto* out = reinterpret_cast<uint32_t*>(without.pixels);
        for (size_t i = 0; i < shown.size(); ++i) {
            ASSERT_EQ(clear[i] >> 24, inStrip(i) ? 0u : 0xFFu) << i;
            out[i] = inStrip(i) ? laid[i] : shown[i];
        }
        const std::vector<uint32_t> painted = testsupport::ImagePixels(without);
        ASSERT_NE(painted, shown); // the checkerboard would show in the strip

        for (const char16_t* name : {u"PNG", u"BMP", u"TIFF", u"PSD", u"GIF", u"JPEG"}) {
            SCOPED_TRACE(gCString(name).ToUtf8());
            const gCString format(name);
            const int32_t id = TypeId(name);
            const std::vector<uint32_t> got = Exported(merged, id);
            ASSERT_EQ(got.size(), shown.size());
            if (format.View() == u"GIF") {
                EXPECT_EQ(got, ThroughFormat(without, id));
            } else if (format.View() == u"JPEG") {
                ExpectWithinALevel(got, painted);
            } else if (format.View() == u"PNG" || format.View() == u"PSD") {
                // As the view shows it where opaque, clear in the strip.
                for (size_t i = 0; i < got.size(); ++i) {
                    if (inStrip(i)) EXPECT_EQ(got[i] >> 24, 0u) << i;
                    else EXPECT_EQ(got[i], shown[i]) << i;
                }
            } else {
                EXPECT_EQ(got, painted);
            }
        }
        EXPECT_EQ(testsupport::ImagePixels(*merged.canvas.image), shown);
    }
}

} // namespace
