// The preview canvas: its sample strokes, the paint it prepares for them, the tool and colour state it
// borrows and gives back, and its binding to a view.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/canvas/CProxyCanvas.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/brushes/CPaletteKnifeNew.h"
#include "app/tools/brushes/gToolFactory.h"
#include "app/tools/engine/CToolColourSource.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/gCanvasPixels.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "tests/support/CanvasDoubles.h"

namespace {

// A tool that paints nothing and records what the preview hands it.
class StrokeRecorder : public CToolBase {
public:
    // Stores the tool id and size in the inherited fields, so the preview sees a tool of that kind
    // and width without any real brush behind it.
    explicit StrokeRecorder(int32_t id, float size = 0.5f)
    {
        mToolId = id;
        mSize = size;
    }
    int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 0.1f; }
    float GetMaxSize() const override { return 100.0f; }
    float MapSize(float size) const override { return size; }
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}
    // Snapshots the colour, reverse head and noise seed that the preview set before the stroke,
    // then moves the seed to 77 and the count on by one, so the tests can prove the preview puts
    // them back; a nonzero failBegin is returned as the start's failure code.
    int32_t BeginStroke(CToolCanvas*, CStrokeContext*, gCPenSample* point) override
    {
        uint32_t colour = 0;
        colourAtBegin = *GetColour(&colour);
        reverseAtBegin = GetReverseHead();
        seedAtBegin = GetNoiseSeed();
        points.push_back(*point);
        mNoiseSeed = 77; // the stroke moves the seed and the count on, as the engine does
        mStrokeCount += 1;
        return failBegin;
    }
    int32_t ContinueStroke(CToolCanvas*, CStrokeContext*, gCPenSample* point, int32_t) override
    {
        points.push_back(*point);
        return 0;
    }
    int32_t EndStroke(CToolCanvas*, CStrokeContext*, gCPenSample* point) override
    {
        points.push_back(*point);
        ended = 1;
        return 0;
    }
    // Keeps only colour-change values in arrival order: the first is the paint the preview chose,
    // and a later one is the colour it hands back.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        if (message == kMsgColourChanged) colourMessages.push_back(uint32_t(value));
        return 0;
    }

    // Starts at zero, so a colour check passes only if BeginStroke ran and read the colour.
    uint32_t colourAtBegin = 0;
    // -1 marks a stroke that never began, since the preview sets the head to 0 or 1.
    int32_t reverseAtBegin = -1;
    // -1 marks a stroke that never began; the preview is expected to seed 1.
    int64_t seedAtBegin = -1;
    // Returned from BeginStroke unchanged; 0 lets the stroke go on to its end.
    int32_t failBegin = 0;
    // Set only by EndStroke, so it tells whether the preview finished the stroke.
    int32_t ended = 0;
    std::vector<gCPenSample> points;
    std::vector<uint32_t> colourMessages;
};

// The tools read the current colour where the document controller keeps it: the host.
class HostColour : public CToolColourSource {
public:
    // Installs itself as the tool colour source and keeps the one it replaced, which the
    // destructor restores, so sources nest and unwind in reverse order.
    explicit HostColour(testsupport::CanvasHostDouble& h) : host(h), previous(gSetToolColourSource(this)) {}
    ~HostColour() override { (void)gSetToolColourSource(previous); }
    void GetColour(uint32_t* out) override { host.GetColour(out); }
    float GetColourValue() override { return host.GetColourValue(); }
    testsupport::CanvasHostDouble& host;
    CToolColourSource* previous = nullptr;
};

class PreviewFixture : public ::testing::Test {
protected:
    // Binds the preview to the host double and sizes its layers to 80 by 120. It also sets the
    // host colour and value that the sample-stroke tests expect to find again afterwards.
    void SetUp() override
    {
        preview.SetHost(&host);
        ASSERT_EQ(preview.blankGrain.SetSize(4, 4), 0);
        ASSERT_EQ(preview.GetLayers().ResetForCanvas(kW, kH, nullptr), 0);
        preview.width = kW;
        preview.height = kH;
        host.colour = 0xFF112233u;
        host.colourValue = 0.75f;
    }
    // Takes layer 0 as a paint layer and reads its cell map directly.
    CPaintCellMap* Cells() { return dynamic_cast<CLayer*>(preview.GetLayers().GetLayer(0))->GetCells(); }
    // Reads one cell through a navigator over a 1 by 1 rectangle; where no cell comes back it
    // yields a default cell, so unpainted paper reads as colour 0.
    CPaintCell CellAt(int32_t x, int32_t y)
    {
        const gCRect r{x, y, x + 1, y + 1};
        CPaintCellNav nav(Cells(), &r);
        nav.SeekRow(0);
        const CPaintCell* c = nav.NextCell();
        return c ? *c : CPaintCell{};
    }

    static constexpr int32_t kW = 80, kH = 120;
    testsupport::CanvasHostDouble host;
    // Declared after host so that it binds to a constructed host, and destroyed before it,
    // restoring the previous colour source first.
    HostColour colourSource{host};
    CProxyCanvas preview;
};

// The pencil gets opaque black and a reversed head; oil paint and chalk get the blue-grey
// 0xFF6070A0 and a plain head.
TEST_F(PreviewFixture, PencilStrokesBlackWithReversedHeadOtherToolsBlueGrey)
{
    struct Case {
        int32_t id;
        uint32_t paint;
        int32_t reverse;
    };
    for (const Case c : {Case{kToolPencil, 0xFF000000u, 1}, Case{kToolOilPaint, 0xFF6070A0u, 0},
                         Case{kToolChalk, 0xFF6070A0u, 0}}) {
        SCOPED_TRACE(c.id);
        StrokeRecorder tool(c.id);
        // Starts each tool with the opposite head, so the check below shows that the preview set
        // it rather than keeping it.
        tool.SetReverseHead(1 - c.reverse);
        preview.currentTool = &tool;
        ASSERT_EQ(preview.DrawToolStroke(0), 0);
        EXPECT_EQ(tool.colourAtBegin, c.paint);
        EXPECT_EQ(tool.reverseAtBegin, c.reverse);
        EXPECT_EQ(tool.seedAtBegin, 1);
        ASSERT_FALSE(tool.colourMessages.empty());
        EXPECT_EQ(tool.colourMessages.front(), c.paint);
    }
    // The real pencil lays black paint.
    std::unique_ptr<CToolBase> pencil = gCreateTool(kToolPencil);
    preview.currentTool = pencil.get();
    ASSERT_EQ(preview.DrawToolStroke(0), 0);
    int32_t painted = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const CPaintCell cell = CellAt(x, y);
            // Skips cells whose top (alpha) byte is 0; every painted cell must have zero red,
            // green and blue.
            if (cell.colour >> 24 == 0) continue;
            ++painted;
            EXPECT_EQ(cell.colour & 0x00FFFFFFu, 0u) << x << "," << y;
        }
    EXPECT_GT(painted, 0);
}

TEST_F(PreviewFixture, SampleStrokeGivesBackToolAndColourState)
{
    // Runs once with a stroke that starts and once with one whose start fails with code 5.
    for (const int32_t fail : {0, 5}) {
        SCOPED_TRACE(fail);
        StrokeRecorder tool(kToolOilPaint);
        tool.failBegin = fail;
        tool.SetReverseHead(1);
        // Seed 4242 and count 9 differ from what BeginStroke leaves (77 and 10), so matching them
        // afterwards shows the preview restored them.
        tool.SetNoiseSeed(4242);
        (void)tool.SetStrokeCount(9);
        preview.currentTool = &tool;
        host.log.clear();
        EXPECT_EQ(preview.DrawToolStroke(0), fail);
        EXPECT_EQ(tool.GetReverseHead(), 1);
        EXPECT_EQ(tool.GetNoiseSeed(), 4242);
        EXPECT_EQ(tool.GetStrokeCount(), 9);
        EXPECT_EQ(host.colour, 0xFF112233u);
        EXPECT_EQ(host.colourValue, 0.75f);
        // Two colour messages: the sample paint, then the host colour given back.
        ASSERT_EQ(tool.colourMessages.size(), 2u);
        EXPECT_EQ(tool.colourMessages.back(), 0xFF112233u);
        // A failed start gets no EndStroke, and its code comes back from DrawToolStroke unchanged.
        EXPECT_EQ(tool.ended, fail ? 0 : 1);
    }
}

// A wider tool keeps stepping well past the preview's bottom edge before it ends the stroke.
TEST_F(PreviewFixture, WideToolRunsItsStrokeFarPastTheEdge)
{
    struct Case {
        float size;
        float lastK;
        size_t calls;
    };
    // Pencil path: from (68, 25) towards (10, 120), dy = 0.95 per step.
    for (const Case c : {Case{0.5f, 102.0f, 12u}, Case{2.0f, 904.0f, 14u}}) {
        SCOPED_TRACE(c.size);
        StrokeRecorder tool(kToolPencil, c.size);
        preview.currentTool = &tool;
        ASSERT_EQ(preview.DrawToolStroke(0), 0);
        // The count covers the begin, each continue and the end point: 12 samples at size 0.5 and
        // 14 at size 2.
        ASSERT_EQ(tool.points.size(), c.calls);
        EXPECT_TRUE(tool.ended);
        // For size 0.5 the last step is k = 102, so y = 25 + 102 * 0.95 = 121.9, just below the
        // 120 rows; for size 2 it is k = 904, y = 883.8.
        EXPECT_FLOAT_EQ(tool.points.back().y, 25.0f + c.lastK * 0.95f);
        EXPECT_FLOAT_EQ(tool.points.back().tilt, 1.0f);
    }
}

TEST_F(PreviewFixture, PreparedPaintForEraserAndKnife)
{
    StrokeRecorder eraser(kToolEraser);
    preview.currentTool = &eraser;
    preview.PreparePreview();
    // The eraser's prepared paint covers the whole preview, checked at opposite corners.
    for (const gCPoint p : {gCPoint{0, 0}, gCPoint{kW - 1, kH - 1}}) EXPECT_EQ(CellAt(p.x, p.y).colour, 0x6E242A3Cu);

    std::unique_ptr<CToolBase> knife = gCreateTool(kToolPaletteKnife);
    preview.currentTool = knife.get();
    struct Row {
        int32_t y;
        uint32_t colour;
        uint16_t thickness;
    };
    struct Case {
        float mode;
        std::vector<Row> rows;
    };
    // Knife mode 2 lays a band of rows 20 to 39 with half-alpha edge rows and no thickness. Mode 0
    // fills rows 0 to 29, with thickness 16 at row 15 and 2 at row 29.
    const std::vector<Case> cases = {
        {2.0f, {{19, 0u, 0}, {20, 0x806070A0u, 0}, {30, 0xFF6070A0u, 0}, {39, 0x806070A0u, 0}, {40, 0u, 0}}},
        {0.0f, {{0, 0x806070A0u, 0}, {15, 0xFF6070A0u, 16}, {29, 0x806070A0u, 2}, {30, 0u, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(knife->SetProperty(kPropertyKnifeMode, c.mode), 0);
        preview.PreparePreview();
        for (const Row& r : c.rows) {
            EXPECT_EQ(CellAt(kW / 2, r.y).colour, r.colour) << r.y;
            EXPECT_EQ(CellAt(kW / 2, r.y).thickness, r.thickness) << r.y;
        }
    }
    // Without a tool the paper is clean, and a sample stroke does nothing.
    preview.currentTool = nullptr;
    preview.PreparePreview();
    EXPECT_EQ(CellAt(kW / 2, 30).colour, 0u);
    EXPECT_EQ(preview.DrawToolStroke(0), 0);
}

// The tool picker's sample stroke and the paper's crayon sample cover their whole path inside the
// preview (the points come back to back, and none of them is dropped), not just where they start.
TEST_F(PreviewFixture, SampleStrokesCoverTheirWholePath)
{
    // Looks for any painted cell in a 9 by 9 box around the point, clipped to the preview, so
    // stroke width and truncation may stray up to 4 cells.
    auto paintedNear = [&](float x, float y) {
        for (int32_t dy = -4; dy <= 4; ++dy)
            for (int32_t dx = -4; dx <= 4; ++dx) {
                const int32_t cx = int32_t(x) + dx, cy = int32_t(y) + dy;
                if (cx >= 0 && cy >= 0 && cx < kW && cy < kH && CellAt(cx, cy).Alpha() != 0) return true;
            }
        return false;
    };
    // The tool path runs from (68, 25) by (-0.58, 0.95) per step k; it leaves the preview after k = 99.
    for (int32_t id : {kToolOilPaint, kToolPencil, kToolCrayon, kToolChalk, kToolPen}) {
        std::unique_ptr<CToolBase> tool = gCreateTool(id);
        ASSERT_NE(tool, nullptr);
        preview.currentTool = tool.get();
        ASSERT_EQ(preview.DrawToolStroke(0), 0);
        // The last checked step stays inside: at k = 97 the point is (11.74, 117.15) in an 80 by
        // 120 preview.
        for (float k : {1.0f, 10.0f, 35.0f, 60.0f, 85.0f, 97.0f})
            EXPECT_TRUE(paintedNear(68.0f - 0.58f * k, 25.0f + 0.95f * k)) << "tool " << id << " at step " << k;
    }
    preview.currentTool = nullptr;
    // The crayon's path from (60, 10) by (-0.58, (120 + 50 - 10) / 100) leaves the preview after k = 68.
    const float start[2] = {60.0f, 10.0f};
    ASSERT_EQ(preview.DrawCrayonStroke(start, nullptr, 0xFF6070A0u), 0);
    // Step 1.6 = (120 + 50 - 10) / 100; at k = 66 the point is (21.72, 115.6), still inside the
    // preview.
    for (float k : {1.0f, 20.0f, 45.0f, 66.0f})
        EXPECT_TRUE(paintedNear(60.0f - 0.58f * k, 10.0f + 1.6f * k)) << "crayon sample at step " << k;
}

// A fresh proxy reports itself as a preview, and both refusals come back as code 6.
TEST(ProxyCanvas, NullViewIsRefusedAndLeavesTheCanvasUnbound)
{
    CProxyCanvas preview;
    EXPECT_EQ(preview.IsPreview(), 1);
    EXPECT_EQ(preview.AttachView(nullptr), 6);
    EXPECT_EQ(preview.view, nullptr);
    // A refused document size comes back from the new-painting message.
    CProjectInfo empty(0, 0, gCString(), gCString(), 0);
    // The project info reaches OnMessage as a pointer cast into the 64-bit value; zero width and
    // height are refused.
    EXPECT_EQ(preview.OnMessage(kMsgNewPainting, nullptr, reinterpret_cast<int64_t>(&empty), 1), 6);
}

// In mode 1 a tool selection sets currentTool from the host and a clear drops it; mode 2 ignores
// both messages.
TEST(ProxyCanvas, OnlyTheToolPickerFollowsTheSelectedTool)
{
    testsupport::CanvasHostDouble host;
    StrokeRecorder tool(kToolChalk);
    host.tool = &tool;
    for (const int32_t mode : {1, 2}) {
        CProxyCanvas preview;
        preview.SetHost(&host);
        preview.SetPreview(mode);
        EXPECT_EQ(preview.OnMessage(kMsgToolSelected, nullptr, 0, 1), 0);
        EXPECT_EQ(preview.currentTool, mode == 1 ? &tool : nullptr) << mode;
        // Sets the tool again so that the clear check means the same in both modes.
        preview.currentTool = &tool;
        EXPECT_EQ(preview.OnMessage(kMsgToolCleared, nullptr, 0, 1), 0);
        EXPECT_EQ(preview.currentTool, mode == 1 ? nullptr : &tool) << mode;
    }
}

// The renderer needs its lights set up before it goes on the host. Init followed by AttachView
// gives the preview an image the widget's width of 90.
TEST(ProxyCanvas, AttachedPreviewRendersThePencilSampleInBlack)
{
    testsupport::CanvasHostDouble host;
    HostColour colourSource(host);
    CTZ3Renderer renderer;
    ASSERT_EQ(renderer.SetupLights(), 0);
    host.renderer = &renderer;
    CProxyCanvas preview;
    preview.SetHost(&host);
    ASSERT_EQ(preview.Init(), 0);
    CImWidget widget;
    ASSERT_EQ(widget.SetSize(90, 130, 0), 0);
    ASSERT_EQ(preview.AttachView(&widget), 0);
    EXPECT_EQ(preview.view, &widget);
    ASSERT_NE(preview.image, nullptr);
    ASSERT_EQ(preview.image->width, 90);
    std::unique_ptr<CToolBase> pencil = gCreateTool(kToolPencil);
    preview.currentTool = pencil.get();
    ASSERT_EQ(preview.DrawToolStroke(0), 0);
    // The paper renders light; the black stroke leaves dark neutral pixels (blue-grey paint would not).
    int32_t dark = 0;
    CImNav nav(preview.image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) {
            const uint32_t p = nav.Row(y)[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Counts pixels with red below 0x60 and green and blue at most 2 above red. The
            // blue-grey paint has blue far above red, so it cannot pass.
            if (r < 0x60 && g <= r + 2 && b <= r + 2) ++dark;
        }
    EXPECT_GT(dark, 0);
}

// OnDraw receives the preview as its 64-bit context and uses the widget image's alpha as a mask.
TEST(ProxyCanvas, DrawsThroughTheWidgetImageAsAMask)
{
    const uint32_t paint = 0xFF6070A0u, behind = 0xFF102030u;
    auto fill = [](CImage* image, const std::vector<uint32_t>& pixels) {
        CImNav nav(image, nullptr);
        for (size_t i = 0; i < pixels.size(); ++i) nav.Row(0)[i] = pixels[i];
    };
    CImWidget widget;
    auto* mask = new CImage(3, 1);
    // Mask alphas 0, 255 and 128 should give the background, the paint, and a 128 mix towards the
    // paint.
    fill(mask, {0x00FFFFFFu, 0xFF000000u, 0x80000000u});
    ASSERT_EQ(widget.SetImage(mask, 0, 0), 0);
    CImage canvasImage(3, 1), target(3, 1);
    fill(&canvasImage, {paint, paint, paint});
    fill(&target, {behind, behind, behind});
    CProxyCanvas preview;
    preview.image = &canvasImage;
    const gCRect area{0, 0, 3, 1};
    EXPECT_EQ(CProxyCanvas::OnDraw(reinterpret_cast<int64_t>(&preview), &widget, &area, &target, 255), 0);
    CImNav out(&target, nullptr);
    EXPECT_EQ(out.Row(0)[0], behind);
    EXPECT_EQ(out.Row(0)[1], paint);
    EXPECT_EQ(out.Row(0)[2], gCanvasMixTowards(behind, paint, 128));
    // Drops the pointer to the stack image so the preview no longer refers to it when it is
    // destroyed.
    preview.image = nullptr;
}

} // namespace
