// The preview canvas. (DRAW owns this file.)
#include "app/canvas/CProxyCanvas.h"

#include <cmath>
#include <memory>

#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/gCanvasPixels.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/brushes/CCrayonNew.h"
#include "app/tools/brushes/CPaletteKnifeNew.h"
#include "app/tools/cursor/gPressureShaping.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The preview's paints: blue-grey for every tool but the pencil, black for the pencil, and the
// eraser's translucent pre-fill (the blue-grey moved towards black by 160, alpha 0x6E).
constexpr uint32_t kPreviewPaint = 0xFF6070A0u;
constexpr uint32_t kPencilPaint = 0xFF000000u;
constexpr uint32_t kEraserFill = 0x6E242A3Cu;

// lrintf follows the current rounding mode, which is nearest with ties to even by default.
int32_t Nearest(float v) { return int32_t(std::lrintf(v)); }

// Fills cells [0, width) of a single row through a navigator clipped to that row.
void FillRow(CPaintCellMap* map, int32_t row, int32_t width, const CPaintCell& cell)
{
    const gCRect rect{0, row, width, row + 1};
    CPaintCellNav nav(map, &rect);
    nav.Fill(&cell);
}

// A point of the sample path and its pressure.
struct PathStep {
    // k is the distance along the path in hundredths, with 100 at the path's end. A pressure of 0
    // tells RunSampleStroke to use the early pressure instead.
    float k = 0.0f;
    float pressure = 0.0f;
};

// The stroke context over layer 0: its cells and its paper grain (the blank grain without one).
class PreviewStroke {
public:
    // grain falls back to blankGrain when the layer has no paper texture. context points at this
    // object's own members, so a copy would point into the original.
    PreviewStroke(CLayer* layer, CImage8* blankGrain, int32_t grainStep)
        : cells(layer->GetCells(), nullptr),
          grain(layer->GetPaperTexture() ? layer->GetPaperTexture() : blankGrain, nullptr)
    {
        context.cells = &cells;
        context.grain = &grain;
        context.paperFactor = layer->PaperFactor();
        context.grainStep = grainStep;
    }
    // Only the grain's lock is tested; callers return kResultNoMemory when it fails.
    bool GrainOpen() const { return grain.locked && grain.pixels; }

    CPaintCellNav cells;
    CImNav8 grain;
    CStrokeContext context;
};

} // namespace

float gPreviewPressure(float x)
{
    // Below a response of 0.5, the slope runs from 0.25 up to 1.0. From 0.5 up, the slope is 2r
    // and the result is capped at 1. Examples: r 0.75 and x 0.6 give 0.9; r 0.2 and x 0.6 give
    // 0.33.
    const float r = GetPressureResponse();
    if (r < 0.5f) return x * (1.5f * r + 0.25f);
    const float p = x * 2.0f * r;
    return p < 1.0f ? p : 1.0f;
}

// isPreview 1 is what lets OnMessage track the current tool.
CProxyCanvas::CProxyCanvas() { isPreview = 1; }

int32_t CProxyCanvas::Init() { return CCanvas::Init(); }

int32_t CProxyCanvas::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    (void)sender;
    (void)isCommand;
    switch (message) {
    case kMsgNewPainting: {
        // The error is shown only when the application object exists; the code is returned either
        // way.
        const int32_t rc = InitialiseFromInfo(gMessagePointer<CProjectInfo>(value));
        if (rc && CAppBase::Get())
            (void)CAppBase::Get()->ShowErrorMessage(rc, gCString(u"CProxyCanvas Failed to set up a new project."));
        return rc;
    }
    case kMsgToolSelected:
        if (isPreview == 1) currentTool = host ? host->GetCurrentTool() : nullptr;
        return 0;
    case kMsgToolCleared:
        if (isPreview == 1) currentTool = nullptr;
        return 0;
    case kMsgRedrawAll: {
        // Needs both an image and a view. The redraw runs even if rendering failed, and the render
        // code is returned.
        if (!image || !view) return 0;
        const int32_t rc = RenderAll();
        view->Redraw(1);
        return rc;
    }
    default:
        return 0;
    }
}

int32_t CProxyCanvas::AttachView(CWidget* widget)
{
    if (!widget) return kResultBadParameter;
    // The preview project takes the widget's size. When its setup leaves no image, RenderAll and
    // OnDraw do nothing further.
    CProjectInfo record(widget->GetWidth(), widget->GetHeight(), gCString(), gCString(), 0);
    (void)InitialiseFromInfo(&record);
    view = widget;
    // Only a draw handler is set; no pen, mouse or wheel handlers are bound here.
    widget->SetDrawHandler(&CProxyCanvas::OnDraw, gMessageValue(this));
    const int32_t rc = RenderAll();
    widget->Redraw(0);
    return rc;
}

int32_t CProxyCanvas::RenderAll()
{
    CTZ3Renderer* renderer = GetRenderer();
    // A missing renderer or image counts as success.
    if (!renderer || !image) return 0;
    return renderer->RenderCanvas(image, this, 1, kRenderAllChecker, nullptr, 0);
}

int32_t CProxyCanvas::RenderAndInvalidate(gCRect& rect)
{
    if (CTZ3Renderer* renderer = GetRenderer(); renderer && image)
        if (int32_t rc = renderer->RenderCanvas(image, this, 0, kRenderAllChecker, nullptr, 0)) return rc;
    // A render failure returns before any invalidation. Otherwise rect grows by one column and one
    // row, and the caller sees the grown rectangle because it is passed by reference.
    rect.right += 1;
    rect.bottom += 1;
    if (view) view->InvalidateChildRect(&rect, 1);
    return 0;
}

int32_t CProxyCanvas::OnDraw(int64_t user, CWidget* widget, const gCRect* area, CImageBase* target, int32_t alpha)
{
    auto* canvas = gMessagePointer<CProxyCanvas>(user);
    // Without a canvas image, the widget draws itself as usual.
    if (!canvas || !canvas->image) return widget->Draw(area, target, alpha);
    auto* imageWidget = dynamic_cast<CImWidget*>(widget);
    // An image widget's own image serves as a per-pixel mask. Its top byte weights the canvas over
    // what the target already holds.
    CImageBase* maskImage = imageWidget ? imageWidget->GetImage() : nullptr;
    CImNav dst(target, area);
    CImNav src(canvas->image, nullptr);
    // Every image must lock with 4 bytes per pixel; otherwise kResultNoMemory is returned before
    // any pixel is written.
    if (!dst.locked || !src.locked || dst.bytesPerPixel != 4 || src.bytesPerPixel != 4) return kResultNoMemory;
    std::unique_ptr<CImNav> mask;
    if (maskImage) {
        mask = std::make_unique<CImNav>(maskImage, nullptr);
        if (!mask->locked || mask->bytesPerPixel != 4) return kResultNoMemory;
    }
    // Local positions of the drawn area; the canvas and the mask are read at the same positions.
    const int32_t left = dst.clip.left - target->origin.x, top = dst.clip.top - target->origin.y;
    for (int32_t j = 0; j < dst.height; ++j) {
        const int32_t y = top + j;
        if (y < 0 || y >= src.height || (mask && y >= mask->height)) continue;
        uint32_t* out = dst.Row(j);
        const uint32_t* in = src.Row(y);
        const uint32_t* m = mask ? mask->Row(y) : nullptr;
        for (int32_t i = 0; i < dst.width; ++i) {
            const int32_t x = left + i;
            if (x < 0 || x >= src.width || (mask && x >= mask->width)) continue;
            const uint32_t weight = m ? m[x] >> 24 : 255;
            // Weight 255 copies the canvas, 0 keeps the target, and anything between mixes with
            // gCanvasMixTowards. Pixels outside the canvas or the mask are left as they were.
            if (weight == 255) out[i] = in[x];
            else if (weight != 0) out[i] = gCanvasMixTowards(out[i], in[x], int32_t(weight));
        }
    }
    return 0;
}

void CProxyCanvas::PreparePreview()
{
    if (layers.GetCount() < 1) return;
    auto* layer = dynamic_cast<CLayer*>(layers.GetLayer(0));
    if (!layer) return;
    CPaintCellMap* map = layer->GetCells();
    // Layer 0 starts empty for every preview; tools other than the eraser and the knife keep it
    // that way.
    map->FreeTiles();
    const int32_t id = currentTool ? currentTool->GetToolId() : 0;
    const int32_t w = layer->GetWidth();
    // The eraser gets the whole layer filled with the pre-fill.
    if (id == kToolEraser) {
        CPaintCell cell;
        cell.colour = kEraserFill;
        CPaintCellNav nav(map, nullptr);
        nav.Fill(&cell);
    } else if (id == kToolPaletteKnife) {
        // A band of paint for the knife to smear: flat in its first mode, a wet hump otherwise.
        const int32_t mode = Nearest(currentTool->GetProperty(kPropertyKnifeMode));
        CPaintCell cell;
        // Knife modes above 1 get rows 20 to 39 filled flat. The two edge rows take the paint with
        // its top byte replaced by 0x80.
        if (mode > 1) {
            for (int32_t row = 20; row <= 39; ++row) {
                cell.colour = row == 20 || row == 39 ? (kPreviewPaint & 0x00FFFFFFu) | 0x80000000u : kPreviewPaint;
                FillRow(map, row, w, cell);
            }
        } else {
            cell.shine = 255;
            cell.wetness = 0xFFFF;
            for (int32_t row = 0; row <= 29; ++row) {
                cell.colour = row == 0 || row == 29 ? (kPreviewPaint & 0x00FFFFFFu) | 0x80000000u : kPreviewPaint;
                // Thickness follows half a sine over 30 rows: row 0 gives 0, row 15 gives 16 and
                // row 29 about 2.
                cell.thickness = uint16_t(Nearest(std::sin(float(row) / 30.0f * 3.14159265f) * 16.0f));
                FillRow(map, row, w, cell);
            }
        }
    }
    // Rendering and the redraw happen only with both an image and a view.
    if (image && view) {
        (void)RenderAll();
        view->Redraw(0);
    }
}

namespace {

// Passed to ContinueStroke for every synthetic point.
constexpr int32_t kNotLive = 0;

// The calls of one sample stroke: begin and continue at the first point, continue through the path,
// then the tail; stops at the first failing call. The points are made here, back to back, not read
// from a pen: they go in as such (not live), so the tool keeps every one of them.
template <class PointAt>
int32_t RunSampleStroke(CToolBase* tool, CCanvas* canvas, CStrokeContext* context, PointAt pointAt, float base,
                        const PathStep* tail, int32_t tailCount)
{
    const PathStep path[] = {{3.0f, 0.0f},  {7.0f, 0.0f},  {15.0f, 0.0f}, {20.0f, 0.0f},  {50.0f, 0.8f},
                             {77.0f, 0.6f}, {94.0f, 0.4f}, {98.0f, 0.25f}, {100.0f, 0.1f}};
    // Path steps with pressure 0 use this shaped early pressure; the others scale base directly,
    // so base 1.2 at the 0.8 step gives 0.96.
    const float early = gPreviewPressure(base);
    gCPenSample point = pointAt(0.0f, early);
    // The first point goes to both BeginStroke and ContinueStroke. The path and tail follow, and
    // the tail's last point goes to EndStroke.
    if (int32_t rc = tool->BeginStroke(canvas, context, &point)) return rc;
    point = pointAt(0.0f, early);
    if (int32_t rc = tool->ContinueStroke(canvas, context, &point, kNotLive)) return rc;
    for (const PathStep& step : path) {
        point = pointAt(step.k, step.pressure == 0.0f ? early : base * step.pressure);
        if (int32_t rc = tool->ContinueStroke(canvas, context, &point, kNotLive)) return rc;
    }
    for (int32_t i = 0; i < tailCount; ++i) {
        point = pointAt(tail[i].k, base * tail[i].pressure);
        const int32_t rc = i + 1 == tailCount ? tool->EndStroke(canvas, context, &point)
                                              : tool->ContinueStroke(canvas, context, &point, kNotLive);
        if (rc) return rc;
    }
    return 0;
}

gCPenSample Sample(float x, float y, float pressure)
{
    gCPenSample s;
    s.x = x;
    s.y = y;
    s.pressure = pressure;
    s.tilt = 1.0f;
    return s;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

} // namespace

int32_t CProxyCanvas::DrawToolStroke(int32_t redrawFlag)
{
    if (layers.GetCount() < 1) return 0;
    strokePressure = 0.0f;
    PreparePreview();
    auto* layer = dynamic_cast<CLayer*>(layers.GetLayer(0));
    if (!layer) return 0;
    PreviewStroke stroke(layer, &blankGrain, 65536);
    if (!stroke.GrainOpen()) return kResultNoMemory;
    CToolBase* tool = currentTool;
    // Without a tool, the prepared layer stays as PreparePreview left it and 0 is returned.
    if (!tool) return 0;
    const float amount = tool->GetPressureAmount();
    // p is 1.5 times the tool's pressure amount, capped at 1, and base adds 0.2 to it. An amount
    // of 0.5 gives p 0.75 and base 0.95.
    const float p = 1.5f * amount < 1.0f ? 1.5f * amount : 1.0f;
    // gPressureShaping is a global and keeps this value after the call.
    gPressureShaping = Clamp01(amount);
    int32_t rc = 0;
    const int32_t id = tool->GetToolId();
    const bool pencil = id == kToolPencil, knife = id == kToolPaletteKnife;
    // Reverse head, seed, stroke count and host colour are restored after the stroke. The seed is
    // fixed at 1 while it runs, so each preview uses the same noise.
    const int32_t savedReverse = tool->GetReverseHead();
    const int64_t savedSeed = tool->GetNoiseSeed();
    // The engine derives the next seed from the stroke count, so the count goes back too.
    const int32_t savedCount = tool->GetStrokeCount();
    uint32_t savedColour = 0;
    float savedValue = 0.0f;
    {
        // The suspender lives only for this block, so the view's Redraw below runs after it has
        // ended.
        gCUpdateSuspender suspend(gMainBackdrop());
        tool->SetReverseHead(pencil ? 1 : 0);
        tool->SetNoiseSeed(1);
        if (host) {
            host->GetColour(&savedColour);
            savedValue = host->GetColourValue();
            // The pencil gets its own paint. The tool is also told of the new paint through
            // kMsgColourChanged.
            const uint32_t paint = pencil ? kPencilPaint : kPreviewPaint;
            host->SetColour(paint, 0.0f);
            (void)tool->OnMessage(kMsgColourChanged, this, int64_t(paint), 1);
        }
        // The path from (m, l) towards (e, 120); the knife's early points stay on its start column.
        const float m = knife ? 40.0f : 68.0f, l = knife ? 0.0f : 25.0f, e = knife ? 30.0f : 10.0f;
        // Steps per hundredth: most tools go from (68, 25) by (-0.58, 0.95) and reach (10, 120) at
        // k 100. The knife goes from (40, 0) by (-0.1, 1.2).
        const float dx = (e - m) / 100.0f, dy = (120.0f - l) / 100.0f;
        auto pointAt = [&](float k, float pressure) {
            // The knife's points at k 3, 7, 15 and 20 keep x at 40 and only move down.
            const bool held = knife && (k == 3.0f || k == 7.0f || k == 15.0f || k == 20.0f);
            return Sample(held ? m : m + k * dx, l + k * dy, pressure);
        };
        const float base = p + 0.2f;
        const float size = tool->GetSize();
        if (size > 1.0f) {
            // A wide tool's stroke runs far past the preview so that its end cap stays out of sight.
            const float far = (size - 1.0f) * 800.0f;
            const PathStep tail[] = {{far + 102.0f, 0.1f}, {far + 103.0f, 0.1f}, {far + 104.0f, 0.1f}};
            rc = RunSampleStroke(tool, this, &stroke.context, pointAt, base, tail, 3);
        } else {
            const PathStep tail[] = {{102.0f, 0.1f}};
            rc = RunSampleStroke(tool, this, &stroke.context, pointAt, base, tail, 1);
        }
        tool->SetReverseHead(savedReverse);
        if (CTZ3Renderer* renderer = GetRenderer(); renderer && image) {
            const int32_t renderRc = renderer->RenderCanvas(image, this, 0, kRenderAllChecker, nullptr, 0);
            // A render failure is reported only when the stroke itself succeeded.
            if (!rc) rc = renderRc;
        }
    }
    if (view) view->Redraw(redrawFlag);
    // The count, the seed and the colour go back whatever rc is.
    tool->SetStrokeCount(savedCount);
    tool->SetNoiseSeed(savedSeed);
    if (host) {
        host->SetColour(savedColour, savedValue);
        (void)tool->OnMessage(kMsgColourChanged, this, int64_t(savedColour), 1);
    }
    return rc;
}

int32_t CProxyCanvas::DrawCrayonStroke(const float point[2], CImage* out, uint32_t colour)
{
    if (layers.GetCount() < 1) return 0;
    strokePressure = 0.0f;
    PreparePreview();
    auto* layer = dynamic_cast<CLayer*>(layers.GetLayer(0));
    if (!layer) return 0;
    // A fresh crayon is made for each call and destroyed on return.
    auto crayon = std::make_unique<CCrayonNew>();
    (void)crayon->MarkDirty();
    const float amount = crayon->GetPressureAmount();
    const float p = 1.5f * amount < 1.0f ? 1.5f * amount : 1.0f;
    // Here the grain step comes from the layer rather than a fixed value.
    PreviewStroke stroke(layer, &blankGrain, layer->GrainStep());
    if (!stroke.GrainOpen()) return kResultNoMemory;
    gPressureShaping = Clamp01(amount);
    int32_t rc = 0;
    {
        gCUpdateSuspender suspend(gMainBackdrop());
        uint32_t savedColour = 0;
        float savedValue = 0.0f;
        if (host) {
            host->GetColour(&savedColour);
            savedValue = host->GetColourValue();
            host->SetColour(colour, 0.0f);
        }
        (void)crayon->OnMessage(kMsgColourChanged, this, int64_t(colour), 1);
        const float x = point[0], y = point[1];
        // The path heads from the given point towards (x - 58, height + 50). For point (30, 20)
        // and height 100, each hundredth moves by (-0.58, 1.3).
        const float dx = ((x - 58.0f) - x) / 100.0f, dy = ((float(height) + 50.0f) - y) / 100.0f;
        auto pointAt = [&](float k, float pressure) { return Sample(x + k * dx, y + k * dy, pressure); };
        const PathStep tail[] = {{102.0f, 0.1f}};
        // p itself is the base pressure here, without the 0.2 added in DrawToolStroke.
        rc = RunSampleStroke(crayon.get(), this, &stroke.context, pointAt, p, tail, 1);
        if (!rc) rc = RenderAll();
        // The host colour is restored inside the block; the crayon is not told of the restored
        // colour.
        if (host) host->SetColour(savedColour, savedValue);
    }
    if (rc) return rc;
    // On success, the rendered image is copied into out when both exist; otherwise 0 is returned.
    return out && image ? gCopyImage(out, image) : 0;
}
