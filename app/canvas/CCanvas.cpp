// Construction, size, dirty rows, the zoom ladder and the undo hooks.
#include "app/canvas/CCanvas.h"

#include <memory>
#include <utility>

#include "app/canvas/CRenderBandPool.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/engine/CStrokeContext.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CWidget.h"

float gPressureBias = 0.5f;
int32_t gWheelScrolls = 0;

float gBiasCurve(float d, float b) { return d / ((1.0f / b - 2.0f) * (1.0f - d) + 1.0f); }
// t is a 0..256 weight in 8-bit fixed point. With a = 0, b = 255 and t = 128, the step is (256 x
// 128) >> 8 = 128.
uint32_t gLerpRGB24(uint32_t a, uint32_t b, uint32_t t) { return (a + ((b - a + 1) * t >> 8)) & 0xFFFFFFu; }
// The two pieces meet at x = 0.25, where both give 1.0. x = 0 gives 0.5 and x = 1 gives 4.0.
float PaperStrengthCurve(float x) { return x < 0.25f ? 2.0f * x + 0.5f : (x - 0.25f) / 0.75f * 3.0f + 1.0f; }

namespace {

// These values mark a row or range as empty, because its minimum lies above its maximum. The first
// mark taken with min and max comparisons then replaces both ends.
constexpr int32_t kEmptyRowMin = 0x7FFFFFFF;
constexpr int32_t kEmptyRowMax = -1;

// ZoomStep depends on the ladder being in ascending order. Its ends equal kMinZoom and kMaxZoom.
constexpr float kZoomLadder[] = {0.05f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};

} // namespace

// Everything a new canvas size needs, allocated before anything is replaced so that a failure
// leaves the canvas as it was.
struct CCanvasBuffers {
    std::unique_ptr<CImage> image;
    std::unique_ptr<CImage> halfImage;
    std::unique_ptr<CImage> halfImage2;
    std::unique_ptr<CImage8> workMask;
    CMemBlockT<int32_t> rowMinX;
    CMemBlockT<int32_t> rowMaxX;

    // 24 when an image cannot be made, 5 when the row blocks cannot.
    int32_t Allocate(int32_t w, int32_t h)
    {
        image.reset(new CImage(w, h, kImageHeap));
        workMask.reset(new CImage8(w, h));
        halfImage.reset(new CImage(w / 2 + 2, h / 2 + 2, kImageHeap));
        halfImage2.reset(new CImage(w / 2 + 2, h / 2 + 2, kImageHeap));
        // Each of the four images must exist, report itself allocated and have pixels. On any
        // failure, the unique_ptrs free whatever was already made when the buffers go out of
        // scope.
        for (const CImageBase* im : {static_cast<const CImageBase*>(image.get()),
                                     static_cast<const CImageBase*>(workMask.get()),
                                     static_cast<const CImageBase*>(halfImage.get()),
                                     static_cast<const CImageBase*>(halfImage2.get())})
            if (!im || !im->allocated || !im->pixels) return kResultCreateFailed;
        // There is one entry per canvas row in each block.
        if (!rowMinX.SetSize(h, false) || !rowMaxX.SetSize(h, false)) return kResultNoMemory;
        return kResultSuccess;
    }
};

namespace {

template <class T>
void SwapBlocks(CMemBlockT<T>& a, CMemBlockT<T>& b)
{
    // Only the count and data pointer change hands, so the canvas takes the fresh rows and the old
    // ones are left in b.
    std::swap(a.count, b.count);
    std::swap(a.data, b.data);
}

template <class T>
void Replace(T*& field, std::unique_ptr<T>& fresh)
{
    // The old buffer is freed before ownership of the fresh one moves into the field, which leaves
    // fresh empty.
    delete field;
    field = fresh.release();
}

} // namespace

int32_t CCanvas::CheckCanvasSize(int32_t w, int32_t h)
{
    // The side range is tested before the product is formed. The largest accepted canvas, 32000 x
    // 32000, needs 4,096,000,000 bytes, which does not fit in 32 bits.
    if (w < kMinCanvasSide || h < kMinCanvasSide || w > kMaxCanvasSide || h > kMaxCanvasSide)
        return kResultBadParameter;
    // The canvas image is the largest buffer: 4 bytes a cell, counted in 64 bits.
    if (int64_t(w) * int64_t(h) * 4 > kImageMaxBytes) return kResultNoMemory;
    return kResultSuccess;
}

CCanvas::CCanvas()
{
    // dirtyTop and dirtyBottom are references into dirtyRecord, so this also empties them.
    dirtyRecord.top = kEmptyRowMin;
    dirtyRecord.bottom = kEmptyRowMax;
}

CCanvas::~CCanvas()
{
    delete image;
    delete workMask;
    delete halfImage;
    delete halfImage2;
    // The tracing image is deleted only when it reports kResourceOwned; otherwise the pointer is
    // just dropped.
    if (tracingImage && tracingImage->GetShared() == kResourceOwned) delete tracingImage;
    image = nullptr;
    workMask = nullptr;
    halfImage = nullptr;
    halfImage2 = nullptr;
    tracingImage = nullptr;
}

int32_t CCanvas::Init()
{
    layers.SetOwner(this);
    // The 4 x 4 grain's SetSize result is the result of Init.
    return blankGrain.SetSize(4, 4);
}

CTZ3Renderer* CCanvas::GetRenderer() { return host ? host->GetRenderer() : nullptr; }

void CCanvas::SelectLayer(int32_t index) { layers.SelectLayer(index); }

void CCanvas::AdoptBuffers(CCanvasBuffers& b, int32_t w, int32_t h)
{
    width = w;
    height = h;
    pendingRender.Clear(); // pieces of the old image
    Replace(image, b.image);
    Replace(workMask, b.workMask);
    Replace(halfImage, b.halfImage);
    Replace(halfImage2, b.halfImage2);
    SwapBlocks(rowMinX, b.rowMinX);
    SwapBlocks(rowMaxX, b.rowMaxX);
    // The fresh row blocks hold no marks until this runs.
    ClearAllRows();
}

void CCanvas::ClearAllRows()
{
    // Every row is reset, not just the dirty range. The closing GetDirtyRows call repoints
    // dirtyRecord at the blocks AdoptBuffers has just swapped in.
    for (int32_t y = 0; y < rowMinX.count; ++y) rowMinX.data[y] = kEmptyRowMin;
    for (int32_t y = 0; y < rowMaxX.count; ++y) rowMaxX.data[y] = kEmptyRowMax;
    dirtyTop = kEmptyRowMin;
    dirtyBottom = kEmptyRowMax;
    dirtyLeft = kEmptyRowMin;
    dirtyRight = kEmptyRowMax;
    (void)GetDirtyRows();
}

int32_t CCanvas::SetSize(int32_t w, int32_t h)
{
    // This redraw runs even when the size is refused below.
    if (view) view->Redraw(0);
    if (int32_t rc = CheckCanvasSize(w, h)) return rc;
    // Everything is made before anything is replaced: a failure leaves the old canvas whole.
    CCanvasBuffers fresh;
    if (int32_t rc = fresh.Allocate(w, h)) return rc;

    // The new size is stored before SetZoom so that the fit works on it; AdoptBuffers then stores
    // it again.
    width = w;
    height = h;
    rotation = 0.0f;
    if (view) {
        // The larger of the two view-to-canvas ratios is used, capped at 1. For a 800 x 600 view,
        // a 1600 x 1200 canvas gives 0.5, while a 400 x 300 canvas gives 2, which is clamped to
        // 1.0.
        const double a = double(view->GetWidth()) / w;
        const double b = double(view->GetHeight()) / h;
        const double fit = a > b ? a : b;
        SetZoom(fit <= 1.0 ? float(fit) : 1.0f, 0);
    }
    AdoptBuffers(fresh, w, h);
    return kResultSuccess;
}

int32_t CCanvas::Resize(const int32_t* size, int32_t recordUndo)
{
    // size holds two entries: the width, then the height.
    if (!size) return kResultBadParameter;
    // With no layers, the call reports success and the canvas size is left unchanged.
    if (layers.GetCount() == 0) return kResultSuccess;
    gCProgress progress(100, gCString(), 1);
    if (recordUndo && host) {
        CResizeRecord request;
        request.width = size[0];
        request.height = size[1];
        // The undo record is written before anything changes, so a failure here leaves the canvas
        // and layers untouched.
        if (int32_t rc = host->WriteUndoType8(layers.layers, request, &progress)) return rc;
    }
    (void)SendToBackbone(kMsgViewChange, this, 0);
    // The layers keep their cells at the top-left: no scale, no offset.
    CanvasResizeNotice notice;
    notice.width = size[0];
    notice.height = size[1];
    (void)SendToBackdrop(kMsgCanvasResizing, this, gMessageValue(&notice));
    const int32_t old[2] = {width, height};
    // If SetSize fails, the layers have not yet been touched and keep the old size.
    if (int32_t rc = SetSize(size[0], size[1])) return rc;
    if (int32_t rc = layers.ResizeAll(size)) {
        // The layers must keep the canvas's size: put both back as they were.
        (void)layers.ResizeAll(old);
        (void)SetSize(old[0], old[1]);
        return rc;
    }
    (void)SendToBackbone(kMsgViewChange, this, 1);
    (void)SendToBackbone(kMsgRedrawAll, this, 1);
    return kResultSuccess;
}

int32_t CCanvas::InitialiseFromInfo(CProjectInfo* record)
{
    if (!record) return kResultBadParameter;
    const int32_t w = record->width;
    const int32_t h = record->height;
    // Refused sizes and failed allocations change nothing.
    if (int32_t rc = CheckCanvasSize(w, h)) return rc;
    CCanvasBuffers fresh;
    if (int32_t rc = fresh.Allocate(w, h)) return rc;
    // The layers are rebuilt first: a reset that cannot be had leaves the old painting, at its size.
    if (int32_t rc = layers.ResetForCanvas(record)) return rc;

    UpdateShadow(0);
    canvasRect = gCRect{0, 0, w, h};
    if (CWidget* root = RootWidget()) {
        if (CWidget* v = root->FindById(kCanvasViewId)) {
            // The canvas is centred in the view widget. For a 1000-wide view and a 600-wide
            // canvas, cx = 500 and the left edge is 500 - 300 = 200.
            const int32_t cx = v->GetWidth() >> 1;
            const int32_t cy = v->GetHeight() >> 1;
            MoveCanvasRectTo(cx - (w >> 1), cy - (h >> 1));
        }
    }
    shadowStale = 1;
    UpdateShadow(0);
    // The zoom is set straight to 1, not through SetZoom.
    zoom = 1.0f;
    rotation = 0.0f;

    // The new size and its buffers go in together, with the layers made at that size.
    AdoptBuffers(fresh, w, h);

    // Preview canvases send none of the tracing messages.
    if (!isPreview) {
        tracingFit = 1;
        // A non-empty secondText is taken as the tracing image's path: it is loaded, then shown.
        // An empty one clears the tracing image. A failing message returns its code after the new
        // size has already been adopted.
        if (!record->secondText.IsEmpty()) {
            gCFRef path(record->secondText);
            if (int32_t rc = SendToBackbone(kMsgLoadTracingImage, this, gMessageValue(static_cast<gCFPath*>(&path))))
                return rc;
            if (int32_t rc = SendToBackbone(kMsgShowTracing, this, 1)) return rc;
        } else if (int32_t rc = SendToBackbone(kMsgClearTracingImage, this, 0)) {
            return rc;
        }
    }
    if (newPaintingRender == kLeaveNewPaintingUnrendered) return kResultSuccess;
    return OnMessage(kMsgRedrawAll, this, 1, kMessageCommand);
}

void CCanvas::ResetDirtyRows()
{
    // Only the dirty range holds spans; the rest is empty already.
    const int32_t first = dirtyTop < 0 ? 0 : dirtyTop;
    const int32_t last = dirtyBottom < rowMinX.count ? dirtyBottom : rowMinX.count - 1;
    // The extra bound covers row blocks of different counts.
    for (int32_t y = first; y <= last && y < rowMaxX.count; ++y) {
        rowMinX.data[y] = kEmptyRowMin;
        rowMaxX.data[y] = kEmptyRowMax;
    }
    dirtyTop = kEmptyRowMin;
    dirtyLeft = kEmptyRowMin;
    dirtyBottom = kEmptyRowMax;
    dirtyRight = kEmptyRowMax;
}

void CCanvas::ExtendDirtyColumns(int32_t x0, int32_t x1)
{
    // x0 clamped into 0..old minimum, x1 into old maximum..width - 1.
    if (x0 < dirtyLeft) dirtyLeft = x0 < 0 ? 0 : x0;
    if (x1 > dirtyRight) dirtyRight = x1 > width - 1 ? width - 1 : x1;
}

void CCanvas::MarkDirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The rows are clipped against the row block's count rather than height. A rectangle wholly
    // outside the canvas ends with x0 > x1 or y0 > y1 and marks nothing.
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > width - 1) x1 = width - 1;
    if (y1 > rowMinX.count - 1) y1 = rowMinX.count - 1;
    if (x0 > x1 || y0 > y1) return;
    for (int32_t y = y0; y <= y1; ++y) {
        // Each row keeps the union of every span marked on it since the last reset.
        if (x0 < rowMinX.data[y]) rowMinX.data[y] = x0;
        if (x1 > rowMaxX.data[y]) rowMaxX.data[y] = x1;
    }
    if (y0 < dirtyTop) dirtyTop = y0;
    if (y1 > dirtyBottom) dirtyBottom = y1;
    ExtendDirtyColumns(x0, x1);
}

// Zooming in takes the first ladder step above zoom, so 1.5 goes to 2.0. Zooming out takes the
// last step below it, so 1.5 goes to 1.0 and 0.75 goes to 0.5.
int32_t CCanvas::ZoomStep(int32_t in)
{
    float next = zoom;
    if (in) {
        if (zoom >= kMaxZoom) return kResultSuccess;
        for (float step : kZoomLadder)
            if (step > zoom) {
                next = step;
                break;
            }
    } else {
        if (zoom <= kMinZoom) return kResultSuccess;
        for (float step : kZoomLadder)
            if (step < zoom) next = step;
    }
    (void)SendToBackbone(kMsgViewChange, this, 0);
    // The zoom field is not changed here; kMsgZoom carries the new value. It is bracketed by
    // view-change messages 0 and 1, and only its own result is returned.
    const int32_t rc = SendToBackbone(kMsgZoom, this, gMessageValue(&next));
    (void)SendToBackbone(kMsgViewChange, this, 1);
    return rc;
}

void CCanvas::BeginPaintUndo()
{
    // The record header names the current layer; the overload taking layerIndex names a given one.
    if (host) host->SetRecordHeader(0, uint32_t(layers.GetCurrentIndex()));
}

void CCanvas::CommitPaintUndo()
{
    if (host) host->FlushBlock();
}

void CCanvas::SaveUndoBlocks(int32_t which, const gCRect& rect)
{
    (void)which;
    if (!host) return;
    // The blocks are those of the current layer.
    CLayer* layer = CLayerManager::AsPaintLayer(layers.GetCurrentLayer());
    SaveUndoBlocks(layer ? layer->GetCells() : nullptr, &rect);
}

void CCanvas::BeginPaintUndo(int32_t layerIndex)
{
    if (host) host->SetRecordHeader(0, uint32_t(layerIndex));
}

void CCanvas::RunBands(int32_t count, const std::function<void(int32_t band)>& job)
{
    // The pool's second callback argument is dropped; each job sees only its band index.
    CRenderBandPool::Shared().Run(count, [&job](int32_t band, int32_t) { job(band); });
}

void CCanvas::SaveUndoBlocks(CPaintCellMap* cells, const gCRect* rect)
{
    if (!host || !rect) return;
    if (!cells) {
        host->MarkBlocksInRect(*rect, nullptr);
        return;
    }
    // nav and context live on the stack only for the MarkBlocksInRect call.
    CPaintCellNav nav(cells, nullptr);
    CStrokeContext context;
    context.cells = &nav;
    host->MarkBlocksInRect(*rect, &context);
}

void CCanvas::SaveUndoBlocks(const CStrokeContext* context, const gCRect* rect)
{
    if (host && rect) host->MarkBlocksInRect(*rect, context);
}

gCRect* CCanvas::GetViewRect(gCRect* out) const
{
    // A null out writes nothing and returns null.
    if (out) *out = canvasRect;
    return out;
}

int32_t* CCanvas::GetTracingParams(int32_t* out) const
{
    if (out) {
        out[0] = tracingOffset[0];
        out[1] = tracingOffset[1];
    }
    return out;
}

CLayerUndoRecorder* CCanvas::GetLayerUndo() { return host ? host->GetLayerUndo() : nullptr; }
CCanvasDirtyRows* CCanvas::GetDirtyRows()
{
    // The pointers are refreshed on every call because a resize swaps new row blocks in.
    dirtyRecord.rowMinX = rowMinX.data;
    dirtyRecord.rowMaxX = rowMaxX.data;
    return &dirtyRecord;
}

// This is null whenever GetRenderer is null, as it is without a host.
COutlineShader* CCanvas::GetOutlineShader() { return GetRenderer(); }
