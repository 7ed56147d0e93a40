// The canvas's message handler: what each message sets or answers, what it sends to the document
// target, and which messages go on to the layer stack; the new-painting retry; the rendering calls
// the tools and the layer stack make.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/paint/CLayerBase.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/brushes/gToolFactory.h"
#include "framework/core/gResult.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CApp.h"
#include "framework/imaging/gScaleNav.h"
#include "tests/support/CanvasMessageKit.h"
#include "tests/support/PendingPieces.h"

namespace {

using testsupport::CanvasMessageKit;

// The layer stack answers kMessageNotMine to every canvas message but the full redraw: a message
// that reaches it comes back with that answer.
constexpr int32_t kReachedLayers = kMessageNotMine;

// A value message: the command sets the field from the payload, the query writes it back; both go
// on to the layer stack.
struct ValueCase {
    const char* name;
    uint32_t message;
    float value; // written as an int32 for the int32 fields
    bool isFloat;
    bool marksModified;
    std::function<float(CCanvas&)> field;
};

TEST(CanvasMessages, ValueMessagesSetAnswerAndReachTheLayers)
{
    const ValueCase cases[] = {
        {"pick colour", kMsgTracingPickColour, 0, false, false, [](CCanvas& c) { return float(c.tracingPickColour); }},
        {"fit", kMsgTracingFit, 3, false, true, [](CCanvas& c) { return float(c.tracingFit); }},
        {"opacity", kMsgTracingOpacity, 0.75f, true, true, [](CCanvas& c) { return c.tracingOpacity; }},
        {"scale", kMsgTracingScale, 0.25f, true, true, [](CCanvas& c) { return c.tracingScale; }},
        {"extra", kMsgTracingExtra, 0.125f, true, true, [](CCanvas& c) { return c.tracingExtra; }},
        {"flip x", kMsgFlipX, 1, false, false, [](CCanvas& c) { return float(c.flipX); }},
        {"flip y", kMsgFlipY, 1, false, false, [](CCanvas& c) { return float(c.flipY); }},
        {"zoom", kMsgZoom, 2.0f, true, false, [](CCanvas& c) { return c.zoom; }},
        {"rotation", kMsgRotation, 0.25f, true, false, [](CCanvas& c) { return c.rotation; }},
        {"wheel scrolls", kMsgWheelScrolls, 1, false, false, [](CCanvas&) { return float(gWheelScrolls); }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasMessageKit kit;
        union {
            float f;
            int32_t i;
        } payload{};
        if (c.isFloat)
            payload.f = c.value;
        else
            payload.i = int32_t(c.value);
        EXPECT_EQ(kit.Send(c.message, &payload, kMessageCommand), kReachedLayers);
        EXPECT_EQ(c.field(kit.canvas), c.value);
        EXPECT_EQ(kit.targets.backbone.Count(kMsgMarkModified), c.marksModified ? 1 : 0);

        payload.i = -7;
        EXPECT_EQ(kit.Send(c.message, &payload, kMessageQuery), kReachedLayers);
        EXPECT_EQ(c.isFloat ? payload.f : float(payload.i), c.value);
        // A query changes nothing and marks nothing.
        EXPECT_EQ(kit.targets.backbone.Count(kMsgMarkModified), c.marksModified ? 1 : 0);
    }
    gWheelScrolls = 0;
}

TEST(CanvasMessages, PointMessagesAndTools)
{
    CanvasMessageKit kit;
    int32_t offset[2] = {12, -5};
    EXPECT_EQ(kit.Send(kMsgTracingOffset, offset, kMessageCommand), kReachedLayers);
    EXPECT_EQ(kit.canvas.tracingOffset[0], 12);
    EXPECT_EQ(kit.canvas.tracingOffset[1], -5);
    EXPECT_EQ(kit.targets.backbone.Count(kMsgMarkModified), 1);
    int32_t read[2] = {};
    EXPECT_EQ(kit.Send(kMsgTracingOffset, read, kMessageQuery), kReachedLayers);
    EXPECT_EQ(read[0], 12);
    EXPECT_EQ(read[1], -5);

    kit.canvas.canvasRect = gCRect{30, 40, 94, 88};
    int32_t placement[2] = {};
    EXPECT_EQ(kit.Send(kMsgCanvasPlacement, placement, kMessageQuery), kReachedLayers);
    EXPECT_EQ(placement[0], 30);
    EXPECT_EQ(placement[1], 40);

    std::unique_ptr<CToolBase> tool = gCreateTool(4900);
    ASSERT_TRUE(tool);
    kit.host.tool = tool.get();
    EXPECT_EQ(kit.Send(kMsgToolSelected, 0), kReachedLayers);
    EXPECT_EQ(kit.canvas.currentTool, tool.get());
    EXPECT_EQ(kit.Send(kMsgToolCleared, 0), kReachedLayers);
    EXPECT_EQ(kit.canvas.currentTool, nullptr);
}

TEST(CanvasMessages, HalfTurnIsBracketedAsAViewChange)
{
    CanvasMessageKit kit;
    kit.canvas.rotation = 0.75f;
    EXPECT_EQ(kit.Send(kMsgHalfTurn, 0), kReachedLayers);
    EXPECT_FLOAT_EQ(kit.canvas.rotation, 0.25f);
    const auto& sent = kit.targets.backbone.sent;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, kMsgViewChange);
    EXPECT_EQ(sent[0].value, 0);
    EXPECT_EQ(sent[1].message, kMsgViewChange);
    EXPECT_EQ(sent[1].value, 1);
}

TEST(CanvasMessages, ShowTracingCommandsAndQuery)
{
    struct Case {
        int32_t shownBefore;
        int64_t payload;
        int32_t shownAfter;
        int32_t forwarded; // 0xFF00002B sent on to the document target
    };
    const Case cases[] = {
        {0, 1, 1, 0}, {1, 0, 0, 0}, {0, 2, 1, 1}, {1, 2, 0, 1}, {0, 5, 0, 0}, {1, 5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shownBefore << " payload " << c.payload);
        CanvasMessageKit kit;
        kit.canvas.tracingShown = c.shownBefore;
        EXPECT_EQ(kit.Send(kMsgShowTracing, c.payload), kReachedLayers);
        EXPECT_EQ(kit.canvas.tracingShown, c.shownAfter);
        ASSERT_EQ(kit.targets.backbone.Count(kMsgShowTracing), c.forwarded);
        if (c.forwarded) {
            EXPECT_EQ(kit.targets.backbone.sent[0].value, c.shownAfter);
        }
        int32_t shown = -1;
        EXPECT_EQ(kit.Send(kMsgShowTracing, &shown, kMessageQuery), kReachedLayers);
        EXPECT_EQ(shown, c.shownAfter);
    }
    // The toggle answers what the document target answered.
    CanvasMessageKit kit;
    kit.targets.backbone.answers[kMsgShowTracing] = 24;
    EXPECT_EQ(kit.Send(kMsgShowTracing, 2), 24);
    EXPECT_EQ(kit.canvas.tracingShown, 0);
}

TEST(CanvasMessages, TracingImageMessages)
{
    CanvasMessageKit kit;
    auto* first = new CImage(4, 4);
    EXPECT_EQ(kit.Send(kMsgSetTracingImage, first, kMessageCommand), 0);
    EXPECT_EQ(kit.canvas.tracingImage, first);
    // Handing the same image again keeps it.
    EXPECT_EQ(kit.Send(kMsgSetTracingImage, first, kMessageCommand), 0);
    EXPECT_EQ(kit.canvas.tracingImage, first);

    CImage* answer = nullptr;
    EXPECT_EQ(kit.Send(kMsgGetTracingImage, &answer, kMessageQuery), kReachedLayers);
    EXPECT_EQ(answer, first);
    CImage* untouched = nullptr;
    EXPECT_EQ(kit.Send(kMsgGetTracingImage, &untouched, kMessageCommand), 0);
    EXPECT_EQ(untouched, nullptr);

    // A pooled image belongs to its pool: replacing it does not delete it.
    CImage pooled(2, 2);
    pooled.SetShared(kResourceShared);
    EXPECT_EQ(kit.Send(kMsgSetTracingImage, &pooled, kMessageCommand), 0);
    EXPECT_EQ(kit.Send(kMsgClearTracingImage, 0), 0);
    EXPECT_EQ(kit.canvas.tracingImage, nullptr);
    EXPECT_EQ(pooled.width, 2);

    // Painting it into the layer needs an image; afterwards everything is rendered again.
    EXPECT_EQ(kit.Send(kMsgApplyTracingToLayer, 0), kReachedLayers);
    EXPECT_EQ(kit.targets.backbone.Count(kMsgRedrawAll), 0);
    EXPECT_EQ(kit.Send(kMsgSetTracingImage, new CImage(8, 8), kMessageCommand), 0);
    EXPECT_EQ(kit.Send(kMsgApplyTracingToLayer, 0), kReachedLayers);
    EXPECT_EQ(kit.targets.backbone.Count(kMsgMarkModified), 1);
    EXPECT_EQ(kit.targets.backbone.Count(kMsgRedrawAll), 1);
}

TEST(CanvasMessages, NewPaintingRetriesSmallerOnlyForMemoryFailures)
{
    struct Case {
        int32_t width, height;
        int32_t answer;
        int32_t retried;
        int32_t finalWidth;
    };
    const Case cases[] = {
        {32000, 20000, 0, 1, 800}, // the canvas image would not fit in memory: retried at 800 x 600
        {4, 4, kResultBadParameter, 0, 0},
        {640, 480, 0, 0, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        CanvasMessageKit kit;
        CProjectInfo record(c.width, c.height, gCString(), gCString(), 0);
        EXPECT_EQ(kit.Send(kMsgNewPainting, &record, kMessageCommand), c.answer == 0 ? kReachedLayers : c.answer);
        EXPECT_EQ(kit.targets.backbone.Count(kMsgNewPainting), c.retried);
        if (c.retried) {
            EXPECT_EQ(record.width, 800);
            EXPECT_EQ(record.height, 600);
        }
        if (c.finalWidth) {
            EXPECT_EQ(kit.canvas.width, c.finalWidth);
        }
    }
}

// An application whose error box is recorded, with one text in its string table.
class ErrorBoxApp : public CApp {
public:
    ErrorBoxApp()
    {
        (void)stringTable.ids.Add(int32_t(uint32_t(3000000311u)));
        (void)stringTable.texts.Add(gCString(u"The painting could not be made."));
    }
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        codes.push_back(code);
        texts.push_back(detail.ToUtf8());
        return 0;
    }
    std::vector<int32_t> codes;
    std::vector<std::string> texts;
};

TEST(CanvasMessages, NewPaintingFailureShowsTheCodeWithItsText)
{
    platform::FakeNativeWindows windows;
    platform::ScopedService<platform::NativeWindows> scope{windows};
    ErrorBoxApp app;
    CanvasMessageKit kit;
    CProjectInfo record(32000, 20000, gCString(), gCString(), 0);
    EXPECT_EQ(kit.Send(kMsgNewPainting, &record, kMessageCommand), kReachedLayers);
    ASSERT_EQ(app.codes.size(), 1u);
    EXPECT_EQ(app.codes[0], kResultNoMemory);
    EXPECT_EQ(app.texts[0], "The painting could not be made.");
}

TEST(CanvasMessages, RenderLayerIntoNeedsALayer)
{
    CanvasMessageKit kit;
    CLayer* layer = kit.PaintLayer();
    layer->SetVisible(0);
    layer->SetOpacity(0.25f);
    layer->SetPaperOpacity(0.5f);

    CanvasLayerRecord record{7, nullptr, 1};
    EXPECT_EQ(kit.Send(kMsgRenderLayerInto, &record, kMessageCommand), kReachedLayers);
    ASSERT_NE(record.image, nullptr);
    std::unique_ptr<CImage> owned(record.image);
    EXPECT_EQ(record.image->width, 64);
    EXPECT_EQ(record.image->height, 48);
    // The whole canvas is marked for rendering.
    EXPECT_EQ(kit.canvas.dirtyTop, 0);
    EXPECT_EQ(kit.canvas.dirtyBottom, 47);
    EXPECT_EQ(kit.canvas.dirtyLeft, 0);
    EXPECT_EQ(kit.canvas.dirtyRight, 63);
    EXPECT_EQ(kit.canvas.rowMinX.data[20], 0);
    EXPECT_EQ(kit.canvas.rowMaxX.data[20], 63);
    // The layer looks as before, and the document is not marked modified by the temporary change.
    EXPECT_EQ(layer->IsVisible(), 0);
    EXPECT_EQ(layer->GetOpacity(), 0.25f);
    EXPECT_EQ(layer->GetPaperStrength(), 0.5f);
    EXPECT_EQ(kit.targets.backbone.Count(kMsgMarkModified), 0);

    // Without layers there is nothing to render: refused, and the message hands back no image.
    for (CLayerBase* e : kit.canvas.layers.layers) delete e;
    kit.canvas.layers.layers.Release();
    CImage target(64, 48);
    CanvasLayerRecord direct{0, &target, 0};
    EXPECT_EQ(kit.canvas.RenderLayerInto(&direct), kResultBadParameter);
    CanvasLayerRecord viaMessage{0, nullptr, 0};
    EXPECT_EQ(kit.Send(kMsgRenderLayerInto, &viaMessage, kMessageCommand), kReachedLayers);
    EXPECT_EQ(viaMessage.image, nullptr);
}

TEST(CanvasMessages, RenderRectInvalidatesTheZoomedExclusiveRect)
{
    struct Case {
        float zoom;
        gCRect expected;
    };
    for (const Case& c : {Case{1.0f, {10, 10, 20, 20}}, Case{2.0f, {20, 20, 40, 40}}}) {
        SCOPED_TRACE(c.zoom);
        CanvasMessageKit kit;
        kit.canvas.zoom = c.zoom;
        kit.canvas.canvasRect = gCRect{0, 0, int32_t(64 * c.zoom), int32_t(48 * c.zoom)};
        kit.PaintLayer()->dirtyRect = gCRect{};
        gCRect rect{10, 10, 19, 19};
        EXPECT_EQ(kit.canvas.RenderRectInPlace(rect, 0), 0);
        EXPECT_EQ(rect.right, 20);
        EXPECT_EQ(rect.bottom, 20);
        ASSERT_FALSE(kit.root.dirty.empty());
        EXPECT_EQ(kit.root.dirty.back().left, c.expected.left);
        EXPECT_EQ(kit.root.dirty.back().top, c.expected.top);
        EXPECT_EQ(kit.root.dirty.back().right, c.expected.right);
        EXPECT_EQ(kit.root.dirty.back().bottom, c.expected.bottom);
        // The current paint layer's changed area grows by the unzoomed rectangle.
        const gCRect changed = kit.PaintLayer()->dirtyRect;
        EXPECT_EQ(changed.right, 20);
        EXPECT_EQ(changed.bottom, 20);

        // The tools' form leaves their rectangle alone.
        const gCRect constant{1, 2, 3, 4};
        EXPECT_EQ(kit.canvas.RenderRect(constant, 0), 0);
        EXPECT_EQ(constant.right, 3);
    }
}

TEST(CanvasMessages, RefreshLayerAreaRendersTilesOrEverything)
{
    const CPaintCell paint{0xFF102030u, 100, 0, 0, 0};
    for (float paper : {1.0f, 0.0f}) {
        SCOPED_TRACE(paper);
        CanvasMessageKit kit(300, 200);
        CLayer* layer = kit.PaintLayer();
        layer->SetPaperOpacity(paper);
        // Two tiles hold cells: (0, 0) and (2, 1).
        for (const gCRect& r : {gCRect{5, 5, 6, 6}, gCRect{260, 130, 261, 131}}) {
            CPaintCellNav nav(layer->GetCells(), &r);
            nav.Fill(&paint);
        }
        layer->dirtyRect = gCRect{};
        kit.root.Forget();
        EXPECT_EQ(kit.canvas.RefreshLayerArea(layer), 0);
        if (paper > 0) {
            // The paper shows everywhere: the document renders everything again.
            EXPECT_EQ(kit.targets.backbone.Count(kMsgRedrawAll), 1);
            EXPECT_EQ(kit.targets.backdrop.Count(kMsgRedrawAll), 0);
        } else {
            EXPECT_EQ(kit.targets.backbone.Count(kMsgRedrawAll), 0);
            EXPECT_EQ(kit.targets.backdrop.Count(kMsgRedrawAll), 1);
            // Each occupied tile, clipped to the canvas, is rendered and shown.
            ASSERT_EQ(kit.root.dirty.size(), 2u);
            gCRect both = kit.root.dirty[0];
            (void)both.Union(&both, kit.root.dirty[1]);
            EXPECT_EQ(both.left, 0);
            EXPECT_EQ(both.top, 0);
            EXPECT_EQ(both.right, 300);
            EXPECT_EQ(both.bottom, 200);
        }
        EXPECT_EQ(layer->dirtyRect.right, 300);
        EXPECT_EQ(layer->dirtyRect.bottom, 200);
    }
}

// A pending piece whose render fails is not dropped: it keeps its junk pixels until a later render
// of it works, and the image then ends as one whole render leaves it. The render is made to fail by
// taking the working layer away, as a failed allocation of it leaves the stack; each way of taking
// pieces is tried.
TEST(CanvasMessages, APendingPieceThatFailsToRenderStaysPending)
{
    struct Case {
        const char* what;
        std::function<int32_t(CCanvas&)> take;
    };
    const Case cases[] = {
        {"everything before a read", [](CCanvas& c) { return c.FinishPendingRender(); }},
        // The view scrolled to the top left, where the pieces are.
        {"what a view area shows", [](CCanvas& c) { return c.RenderPendingUnder({-32, -24, 0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasMessageKit kit(64, 48);
        const std::vector<uint32_t> whole = testsupport::LeavePiecesPending(kit.canvas, kit.renderer);
        const std::vector<uint32_t> before = testsupport::ImagePixels(*kit.canvas.image);
        const int64_t pending = kit.canvas.pendingRender.Pixels();

        CLayer* working = std::exchange(kit.canvas.layers.workingLayer, nullptr);
        EXPECT_NE(c.take(kit.canvas), 0);
        kit.canvas.layers.workingLayer = working;
        EXPECT_EQ(kit.canvas.pendingRender.Pixels(), pending);
        EXPECT_EQ(testsupport::ImagePixels(*kit.canvas.image), before);

        EXPECT_EQ(kit.canvas.FinishPendingRender(), 0);
        EXPECT_FALSE(kit.canvas.HasPendingRender());
        EXPECT_EQ(testsupport::ImagePixels(*kit.canvas.image), whole);
    }
}

// The scaled copy of the canvas image (kMsgScaleCanvasImage) is made of the finished image, not of
// the pieces still pending.
TEST(CanvasMessages, ScalingFinishesThePendingPiecesFirst)
{
    CanvasMessageKit kit(64, 48);
    const std::vector<uint32_t> whole = testsupport::LeavePiecesPending(kit.canvas, kit.renderer);
    CImage wholeImage(64, 48);
    std::copy(whole.begin(), whole.end(), reinterpret_cast<uint32_t*>(wholeImage.pixels));
    CImage expected(32, 24);
    ASSERT_EQ(gScaleImage(&expected, &wholeImage, true), 0);

    CImage scaled(32, 24);
    ASSERT_EQ(kit.Send(kMsgScaleCanvasImage, &scaled, kMessageCommand), kReachedLayers);
    EXPECT_FALSE(kit.canvas.HasPendingRender());
    EXPECT_EQ(testsupport::ImagePixels(scaled), testsupport::ImagePixels(expected));
}

} // namespace
