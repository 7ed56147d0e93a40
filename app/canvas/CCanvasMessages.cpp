// The message handler, the rendering calls, the refresh of a layer's area and the export.
// (MESSAGES owns this file.)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/core/CRegion.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// Texts of the string files.

// A new painting that fails for lack of memory is retried once at this size.
constexpr int32_t kRetryWidth = 800;
constexpr int32_t kRetryHeight = 600;

// Encoder quality of an export.
constexpr int32_t kExportQuality = 85;

// The message value as the record it points at; null when there is none.
template <class T>
T* Payload(int64_t value)
{
    return gMessagePointer<T>(value);
}

// A query writes the field through the payload, a command sets it from there; a null payload does
// neither.
template <class T>
void Exchange(int64_t value, int32_t isCommand, T& field)
{
    if (T* p = Payload<T>(value)) {
        if (isCommand)
            field = *p;
        else
            *p = field;
    }
}

// Saturating nearest integer of a stored float (NaN gives 0).
int32_t NearestInt(float f)
{
    if (!(f == f)) return 0;
    if (f >= 2147483520.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return int32_t(std::lrintf(f));
}

// A layer's appearance, saved while it is rendered alone or at full strength and put back after.
// Paper strength is restored without marking the document modified: the change never showed.
class LayerAppearance {
public:
    explicit LayerAppearance(CLayerBase* entry)
        : layer(entry), paint(CLayerManager::AsPaintLayer(entry))
    {
        visible = layer->IsVisible();
        opacity = layer->GetOpacity();
        if (paint) paper = paint->GetPaperStrength();
    }
    void Show(int32_t fullPaper)
    {
        layer->SetOpacity(1.0f);
        if (paint && fullPaper) paint->SetPaperOpacity(1.0f);
        layer->SetVisible(1);
    }
    void Restore()
    {
        layer->SetVisible(visible);
        if (paint) paint->SetPaperOpacity(paper);
        layer->SetOpacity(opacity);
    }

private:
    CLayerBase* layer = nullptr;
    CLayer* paint = nullptr;
    int32_t visible = 0;
    float opacity = 0.0f;
    float paper = 0.0f;
};

// Whether every pixel of the image's w x h corner is opaque: no checkerboard shows there.
bool CoversCanvas(CImage* image, int32_t w, int32_t h)
{
    const gCRect corner{0, 0, w, h};
    CImNav nav(image, &corner);
    return nav.Row(0) && nav.width == w && nav.height == h && !nav.HasTransparency();
}

// The w x h corner of an image copied into copy (made that size): false when there is no room for it.
bool CopyCorner(CImage* image, int32_t w, int32_t h, CImage& copy)
{
    const gCRect corner{0, 0, w, h};
    CImNav from(image, &corner);
    CImNav to(&copy, &corner);
    if (!from.Row(0) || !to.Row(0) || from.width != w || from.height != h || to.width != w || to.height != h)
        return false;
    for (int32_t y = 0; y < h; ++y) std::copy_n(from.Row(y), w, to.Row(y));
    return true;
}

// Wherever the plain rendering is opaque it is what the picture holds; the paper laid under the
// painting stays only where the plain rendering lets the checkerboard through.
void KeepOpaque(CImage* laid, CImage& plain, int32_t w, int32_t h)
{
    const gCRect corner{0, 0, w, h};
    CImNav to(laid, &corner);
    CImNav from(&plain, &corner);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* out = to.Row(y);
        const uint32_t* in = from.Row(y);
        for (int32_t x = 0; x < w; ++x)
            if ((in[x] >> 24) == 0xFFu) out[x] = in[x];
    }
}

} // namespace

uint32_t CCanvas::GetLayerClipboardFormat() const
{
    const CAppBase* app = CAppBase::Get();
    return app ? app->GetLayerClipboardFormat() : 0;
}

int32_t CCanvas::IsClipboardFormatAvailable(uint32_t format) const
{
    CAppBase* app = CAppBase::Get();
    return app && app->IsClipboardFormatAvailable(format) ? 1 : 0;
}

int32_t CCanvas::SetClipboardBlock(uint32_t format, std::vector<uint8_t> block)
{
    CAppBase* app = CAppBase::Get();
    return app ? app->SetClipboardBlock(format, std::move(block)) : kResultCreateFailed;
}

int32_t CCanvas::GetClipboardBlock(uint32_t format, std::vector<uint8_t>* out)
{
    CAppBase* app = CAppBase::Get();
    return app ? app->GetClipboardBlock(format, out) : kResultHandled;
}

int32_t CCanvas::GetClipboardImage(CImage* target)
{
    CAppBase* app = CAppBase::Get();
    return app ? app->GetClipboardImage(target) : kResultHandled;
}

gCString CCanvas::GetText(int64_t textId)
{
    // Text ids are unsigned 32-bit in the string files.
    CAppBase* app = CAppBase::Get();
    if (!app || textId < 0 || textId > int64_t(UINT32_MAX)) return gCString();
    return app->GetString(int32_t(uint32_t(textId)), 0);
}

int32_t CCanvas::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    if (message == kMsgToolSelected) {
        CToolBase* tool = host ? host->GetCurrentTool() : nullptr;
        const int32_t id = tool ? tool->GetToolId() : 0;
        // Move, rotate and zoom leave the layer stack's tool state alone.
        if (id < kToolMove || id > kToolZoom) (void)layers.OnToolSelected();
    }
    // Refresh A: the drawn tracing image changed.
    auto refreshShownTracing = [this] {
        if (tracingImage && view && tracingShown) Refresh(1);
    };
    auto markModified = [this] { (void)SendToBackbone(kMsgMarkModified, this, 0); };

    switch (message) {
    case kMsgNewPainting: {
        auto* record = Payload<CProjectInfo>(value);
        if (!record) return kResultBadParameter;
        int32_t rc = InitialiseFromInfo(record);
        if (rc != kResultSuccess) {
            if (CAppBase* app = CAppBase::Get()) (void)app->ShowErrorMessage(rc, GetText(kTextNewPaintingFailed));
            if ((rc == kResultNoMemory || rc == kResultCreateFailed) &&
                (record->width > kRetryWidth || record->height > kRetryHeight)) {
                record->width = kRetryWidth;
                record->height = kRetryHeight;
                return SendToBackbone(kMsgNewPainting, this, value);
            }
            return rc;
        }
        rc = AttachView(nullptr);
        if (rc != kResultSuccess) return rc;
        break;
    }
    case kMsgInkPenDown: {
        gCTablet* tablet = host ? host->GetTabletInput() : nullptr;
        if (!view || !view->parent || !tablet) break;
        gCPenSample sample{};
        const int32_t kind = tablet->GetSample(&sample);
        if (kind != kPenSampleTablet) return kind;
        const gCPoint rootPoint{NearestInt(sample.x), NearestInt(sample.y)};
        gCPoint local = rootPoint;
        view->RootToLocalPoint(local);
        if (view->parent->FindWidgetAt(&rootPoint) == view) {
            CWidget* handled = nullptr;
            return OnButtonDown(gMessageValue(this), view, &handled, &local);
        }
        break;
    }
    case kMsgZoomOut:
    case kMsgZoomIn:
        (void)ZoomStep(message == kMsgZoomIn);
        break;
    case kMsgLoadTracingImage:
        return LoadTracingImage(Payload<gCFPath>(value));
    case kMsgSetTracingImage:
        (void)SetTracingImage(Payload<CImage>(value));
        return kResultSuccess;
    case kMsgShowTracing:
        if (isCommand) {
            if (value == 2) return SendToBackbone(kMsgShowTracing, this, tracingShown ? 0 : 1);
            if ((value == 0 || value == 1) && tracingShown != int32_t(value)) {
                tracingShown = int32_t(value);
                if (tracingImage && view) Refresh(1);
            }
        } else if (int32_t* out = Payload<int32_t>(value)) {
            *out = tracingShown ? 1 : 0;
        }
        break;
    case kMsgTracingPickColour:
        Exchange(value, isCommand, tracingPickColour);
        break;
    case kMsgGetTracingImage:
        if (isCommand) return kResultSuccess;
        if (CImage** out = Payload<CImage*>(value)) *out = tracingImage;
        break;
    case kMsgClearTracingImage:
        (void)SetTracingImage(nullptr);
        return kResultSuccess;
    case kMsgTracingFit:
        if (isCommand) markModified();
        Exchange(value, isCommand, tracingFit);
        if (isCommand && tracingImage && view) Refresh(1);
        break;
    case kMsgTracingOpacity:
    case kMsgTracingScale:
    case kMsgTracingExtra: {
        float& field = message == kMsgTracingOpacity ? tracingOpacity
                       : message == kMsgTracingScale ? tracingScale
                                                      : tracingExtra;
        if (isCommand) markModified();
        Exchange(value, isCommand, field);
        if (isCommand) refreshShownTracing();
        break;
    }
    case kMsgTracingOffset:
        if (int32_t* p = Payload<int32_t>(value)) {
            if (isCommand) {
                markModified();
                tracingOffset[0] = p[0];
                tracingOffset[1] = p[1];
                refreshShownTracing();
            } else {
                p[0] = tracingOffset[0];
                p[1] = tracingOffset[1];
            }
        }
        break;
    case kMsgToolSelected:
        currentTool = host ? host->GetCurrentTool() : nullptr;
        break;
    case kMsgToolCleared:
        currentTool = nullptr;
        break;
    case kMsgApplyTracingToLayer:
        if (isCommand && tracingImage) {
            markModified();
            if (int32_t rc = layers.ApplyImageToLayer(tracingImage, tracingFit, tracingScale, tracingOffset)) return rc;
            (void)SendToBackbone(kMsgRedrawAll, this, 0);
        }
        break;
    case kMsgRedrawAll:
        if (CTZ3Renderer* renderer = GetRenderer(); renderer && image && view) {
            if (int32_t rc = RenderAllShownFirst()) return rc;
        }
        Refresh(1);
        break;
    case kMsgRenderLayerInto:
        if (auto* record = Payload<CanvasLayerRecord>(value)) {
            auto* layerImage = new CImage(width, height);
            record->image = layerImage;
            if (layerImage && layerImage->pixels && RenderLayerInto(record) == kResultSuccess) {
                MarkDirty(0, 0, layerImage->width - 1, layerImage->height - 1);
            } else {
                delete layerImage;
                record->image = nullptr;
            }
        }
        break;
    case kMsgLayerTransform:
        if (int32_t rc = layers.OnTransformMessage(Payload<float>(value))) return rc;
        break;
    case kMsgApplyLayerTransform:
        markModified();
        if (int32_t rc = ApplyLayerTransform(Payload<float>(value))) return rc;
        break;
    case kMsgScaleCanvasImage:
        if (auto* target = Payload<CImage>(value); target && target->pixels && image) {
            if (int32_t rc = FinishPendingRender()) return rc;
            if (int32_t rc = gScaleImage(target, image, true)) return rc;
        }
        break;
    case kMsgRefreshHover:
        if (CAppBase* app = CAppBase::Get(); app && view && host && host->GetTabletInput()) {
            gCPoint point{};
            app->GetCursorPosition(&point);
            view->ScreenToLocalPoint(point);
            CWidget* handled = nullptr;
            (void)OnHover(gMessageValue(this), view, &handled, &point);
        }
        break;
    case kMsgZoom:
        if (auto* p = Payload<float>(value)) {
            if (isCommand)
                SetZoom(*p, 0);
            else
                *p = zoom;
        }
        break;
    case kMsgRotation:
        if (auto* p = Payload<float>(value)) {
            if (isCommand) {
                UpdateShadow(0);
                SetRotation(*p, 0);
            } else {
                *p = rotation;
            }
        }
        break;
    case kMsgViewToCanvas:
        if (auto* p = Payload<gCFPoint>(value)) ViewToCanvas(*p);
        break;
    case kMsgFlipX:
    case kMsgFlipY:
        Exchange(value, isCommand, message == kMsgFlipX ? flipX : flipY);
        if (isCommand && Payload<int32_t>(value)) Refresh(1);
        break;
    case kMsgHalfTurn:
        if (isCommand) {
            float turns = rotation + 0.5f;
            if (turns >= 1.0f) turns -= 1.0f;
            (void)SendToBackbone(kMsgViewChange, this, 0);
            UpdateShadow(0);
            SetRotation(turns, 1);
            (void)SendToBackbone(kMsgViewChange, this, 1);
        }
        break;
    case kMsgFitToView:
        if (isCommand) FitToView();
        break;
    case kMsgWheelScrolls:
        Exchange(value, isCommand, gWheelScrolls);
        break;
    case kMsgCanvasPlacement:
        if (auto* p = Payload<int32_t>(value)) {
            if (isCommand) {
                UpdateShadow(0);
                MoveCanvasRectTo(p[0], p[1]);
                ClampScroll(0);
            } else {
                p[0] = canvasRect.left;
                p[1] = canvasRect.top;
            }
        }
        break;
    default:
        break;
    }
    return layers.OnMessage(message, sender, value, isCommand);
}

int32_t CCanvas::RenderRect(const gCRect& rect, int32_t flush)
{
    gCRect r = rect;
    return RenderRectInPlace(r, flush);
}

int32_t CCanvas::RenderRectInPlace(gCRect& rect, int32_t flush)
{
    if (CTZ3Renderer* renderer = GetRenderer(); renderer && image) {
        if (int32_t rc = renderer->RenderCanvas(image, this, 0, kRenderAllChecker, nullptr, 0)) return rc;
    }
    // Inclusive bounds become exclusive.
    rect.right += 1;
    rect.bottom += 1;
    InvalidateRect(rect * zoom, flush);
    if (CLayer* layer = CLayerManager::AsPaintLayer(layers.GetCurrentLayer())) layer->UnionChangedRect(rect);
    return kResultSuccess;
}

int32_t CCanvas::RenderAllShownFirst()
{
    pendingRender.Clear();
    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer || !image) return kResultSuccess;
    const gCRect whole{0, 0, std::min(width, image->width), std::min(height, image->height)};
    gCRect shown = view ? CanvasAreaUnder(GetViewRect()) : gCRect{};
    shown = {std::max(shown.left, 0), std::max(shown.top, 0), std::min(shown.right, whole.right),
             std::min(shown.bottom, whole.bottom)};
    const int64_t inView = shown.right > shown.left && shown.bottom > shown.top
                               ? int64_t(shown.right - shown.left) * int64_t(shown.bottom - shown.top)
                               : 0;
    if (int64_t(whole.right) * int64_t(whole.bottom) - inView < shownFirstMinRest)
        return renderer->RenderCanvas(image, this, 1, kRenderAllChecker, nullptr, 0);
    if (int32_t rc = renderer->RenderArea(image, this, shown)) return rc;
    return RenderLaterOutside(shown);
}

int32_t CCanvas::RenderLaterOutside(const gCRect& rendered)
{
    if (!image) return kResultSuccess;
    pendingRender.Set(gCRect{0, 0, std::min(width, image->width), std::min(height, image->height)}, rendered);
    if (pendingRender.Pixels() < shownFirstMinRest) return FinishPendingRender();
    return kResultSuccess;
}

int32_t CCanvas::RenderPendingStep()
{
    // A stroke renders its own rows in its loop; the rest waits until it ends.
    if (pendingRender.Empty() || strokeActive) return kResultSuccess;
    CTZ3Renderer* renderer = GetRenderer();
    gCRect piece{};
    if (!renderer || !image || !pendingRender.TakeNext(pendingStepPixels, &piece)) {
        pendingRender.Clear();
        return kResultSuccess;
    }
    if (int32_t rc = renderer->RenderArea(image, this, piece)) {
        // The heartbeat does not try a failing render again on every tick (the program would never
        // rest); the rest waits for the next whole render.
        pendingRender.Clear();
        return rc;
    }
    // Pieces lie outside the view as a rule; one the view shows after all is drawn again.
    InvalidateRect(piece * zoom, 0);
    return kResultSuccess;
}

int32_t CCanvas::FinishPendingRender()
{
    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer || !image) {
        pendingRender.Clear();
        return kResultSuccess;
    }
    gCRect piece{};
    while (pendingRender.TakeNext(INT64_MAX, &piece))
        if (int32_t rc = RenderPiece(renderer, piece)) return rc;
    return kResultSuccess;
}

int32_t CCanvas::RenderPendingUnder(const gCRect& viewArea)
{
    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer || !image) return kResultSuccess;
    std::vector<gCRect> pieces;
    pendingRender.TakeWithin(CanvasAreaUnder(viewArea), &pieces);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (int32_t rc = RenderPiece(renderer, pieces[i])) {
            // The pieces after the failed one were not tried: they wait too.
            for (size_t j = i + 1; j < pieces.size(); ++j) pendingRender.PutBack(pieces[j]);
            return rc;
        }
    }
    return kResultSuccess;
}

int32_t CCanvas::RenderPiece(CTZ3Renderer* renderer, const gCRect& piece)
{
    const int32_t rc = renderer->RenderArea(image, this, piece);
    // A piece that failed still holds the old pixels: it stays pending, to be tried again.
    if (rc) pendingRender.PutBack(piece);
    return rc;
}

int32_t CCanvas::RenderLayer(int32_t index, int32_t upTo)
{
    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer || !image) return kResultSuccess;
    // The image shows the layer now; pieces of the whole painting must not land in it later.
    pendingRender.Clear();
    CLayerBase* layer = index >= 0 ? layers.GetLayer(index) : nullptr;
    if (!layer) return renderer->RenderCanvas(image, this, 1, index, nullptr, 0);
    LayerAppearance saved(layer);
    layer->SetOpacity(1.0f);
    layer->SetVisible(1);
    const int32_t rc = renderer->RenderCanvas(image, this, 1, index, nullptr, upTo);
    saved.Restore();
    return rc;
}

int32_t CCanvas::RenderLayerInto(CanvasLayerRecord* record)
{
    // There is no layer to render without one.
    if (!record || layers.GetCount() < 1) return kResultBadParameter;
    CTZ3Renderer* renderer = GetRenderer();
    if (!renderer) return kResultSuccess;
    const int32_t index = layers.ClampIndex(record->index);
    CLayerBase* layer = layers.GetLayer(index);
    LayerAppearance saved(layer);
    saved.Show(record->forcePaper);
    const int32_t rc = renderer->RenderCanvas(record->image, this, 1, index, nullptr, 0);
    saved.Restore();
    return rc;
}

int32_t CCanvas::RefreshLayerArea(CLayer* layer)
{
    if (!layer) return kResultBadParameter;
    CRegion tiles;
    // The paper shows everywhere; a region that could not hold every tile is no better.
    if (layer->GetPaperStrength() > 0.0f || layer->AddOccupiedTiles(tiles) != kResultSuccess) {
        (void)SendToBackbone(kMsgRedrawAll, this, 0);
    } else {
        const gCRect bounds{0, 0, width, height};
        for (int32_t i = 0; i < tiles.Count(); ++i) {
            const gCRect r = tiles.GetRect(i) & bounds;
            if (r.right <= r.left || r.bottom <= r.top) continue;
            ResetDirtyRows();
            MarkDirty(r.left, r.top, r.right - 1, r.bottom - 1);
            // RenderRect takes inclusive bounds; the region's are exclusive.
            if (int32_t rc = RenderRect(gCRect{r.left, r.top, r.right - 1, r.bottom - 1}, 0)) return rc;
        }
        (void)SendToBackdrop(kMsgRedrawAll, this, 0);
    }
    layer->UnionChangedRect(gCRect{0, 0, layer->GetWidth(), layer->GetHeight()});
    return kResultSuccess;
}

int32_t CCanvas::ApplyLayerTransform(float* record)
{
    const int32_t remembered = layers.GetCurrentIndex();
    // This road only shows the panel again; the transform is applied when the panel closes.
    if (int32_t rc = layers.ApplyTransform(record, kTransformTargetView)) return rc;
    gCRect imageRect{};
    if (image) image->GetRect(&imageRect);
    if (CTZ3Renderer* renderer = GetRenderer()) {
        if (int32_t rc = renderer->OnTransformChanged(image, this, imageRect, layers.GetCurrentIndex(), 1)) return rc;
    }
    InvalidateRect(imageRect * zoom, 1);
    if (host) host->ShowLayerTransformPanel(layers.GetCurrentIndex());
    if (layers.GetCount() > 0) layers.currentIndex = layers.ClampIndex(remembered);
    return kResultSuccess;
}

int32_t CCanvas::Export(gCStream* stream, int32_t fileTypeId)
{
    if (!image) return kResultBadParameter;
    if (int32_t rc = FinishPendingRender()) return rc;
    const int32_t resolution = NearestInt(host ? host->GetDocumentResolution() : 72.0f);
    const int32_t params[3] = {kExportQuality, resolution, resolution};

    // A fully opaque paper under everything: the view rendering has no checkerboard to hide. The
    // enclosing groups count too, else the checkerboard would be saved.
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        CLayer* paint = CLayerManager::AsPaintLayer(layers.GetLayer(i));
        if (paint && paint->IsVisible() && paint->GetEffectiveVisible() && paint->GetOpacity() == 1.0f &&
            paint->GetEffectiveOpacity() == 1.0f && paint->GetPaperStrength() == 1.0f)
            return gSaveImageById(stream, image, fileTypeId, params);
    }

    gCFileType type;
    if (int32_t rc = gGetFileTypeInfo(fileTypeId, &type)) return rc;
    gCString key = type.name;
    gMakeFormatKey(key);
    const bool keepsAlpha = key.View() == u"psd" || key.View() == u"png";

    gCProgress progress(3, GetText(kTextSavingPainting), 0);
    if (keepsAlpha) {
        if (int32_t rc = RenderLayer(kRenderAllPlain, 1)) return rc;
    } else {
        CLayerBase* bottom = nullptr;
        for (int32_t i = 0; i < layers.GetCount() && !bottom; ++i) {
            CLayerBase* layer = layers.GetLayer(i);
            if (layer->IsVisible() && layer->GetOpacity() > 0.0f) bottom = layer;
        }
        // Nothing shows: saving would write the checkerboard, so nothing is written.
        if (!bottom) return kResultBadParameter;
        // Wherever the painting is opaque it is saved as the view shows it: its paper may lie in its
        // colours already (merged blended layers keep it there), and lending it again would lay it
        // twice. Only where the checkerboard would show (nothing painted, or paint let through, as
        // an eraser leaves it) does the lowest showing layer lend its paper at full strength, for
        // formats without alpha.
        if (int32_t rc = RenderLayer(kRenderAllPlain, 1)) return rc;
        if (!CoversCanvas(image, width, height)) {
            CImage plain(width, height);
            if (!CopyCorner(image, width, height, plain)) return kResultNoMemory;
            LayerAppearance saved(bottom);
            saved.Show(1);
            const int32_t rc = RenderLayer(kRenderAllChecker, 1);
            saved.Restore();
            if (rc) return rc;
            KeepOpaque(image, plain, width, height);
        }
    }
    (void)progress.Advance(1);
    const int32_t saved = gSaveImageById(stream, image, fileTypeId, params);
    (void)progress.Advance(1);
    if (int32_t rc = RenderLayer(kRenderAllChecker, 1)) return rc;
    (void)progress.Advance(1);
    return saved;
}
