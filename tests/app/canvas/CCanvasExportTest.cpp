// Export of the composited painting: which rendering is saved for which format, what the canvas
// image holds afterwards, and the layer settings put back.
#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageFile.h"
#include "tests/support/CanvasMessageKit.h"
#include "tests/support/ImageFiles.h"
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

} // namespace
