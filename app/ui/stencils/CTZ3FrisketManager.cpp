/*
 * Keeps the list of stencils (rulers and image stencils) over the canvas: it makes them, places
 * them, maps points between canvas and view for them, and answers the backbone's stencil messages.
 * OnMessage routes each message to a helper. AddStencil (for a new picture or kind) and ReadBlock
 * (for a stored block) both end in InitStencil, which sets the stencil's geometry and handlers,
 * lists it in stencils and inserts it into hostLayer. So SetHost and kMsgCanvasCreated must come
 * before any stencil can be added. The stencil count and mask-pixel limits are checked for new
 * pictures and for every block that does not come from the undo history.
 */
#include "app/ui/stencils/CTZ3FrisketManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CCanvasHost.h"
#include "app/document/CUndoStencil.h"
#include "app/document/StreamBlockRecord.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/stencils/CWidgetEffectFrisketShadow.h"
#include "app/ui/stencils/StencilRecords.h"
#include "app/ui/stencils/gStencilPlace.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImageBase.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// Gesture events for the host layer alone; heartbeat and gesture events for a stencil.
constexpr uint32_t kHostEvents = 0x200;
// The stencil's event mask is the host layer's gesture bit plus one more bit, which the opening
// comment calls the heartbeat.
constexpr uint32_t kStencilEvents = 0x204;
// A new ruler's length in canvas pixels: the view's size share times this, within the limits.
constexpr float kRulerLengthFactor = 1.219f;
// Worked example: a view of 1200 by 800 at zoom 1 gives a base of 2000 / 6 = 333.3, and 333.3 ×
// 1.219 is about 406. A zoom of 4 would give about 102, and a result under 100 is raised to 100.
constexpr int32_t kMinRulerLength = 100;
constexpr int32_t kMaxRulerLength = 1000;
// The side an image stencil of unknown size is taken to have.
constexpr float kDefaultStencilSide = 400.0f;
// Where a new stencil goes: x = the random pick for "anywhere", y = -2 for "under the pointer".
constexpr int32_t kRandomPlace = -1;
constexpr int32_t kPointerPlace = -2;
// A block shorter than one chunk head holds no stencil.
constexpr uint64_t kChunkHead = 12;

gCFPoint ToFloat(gCPoint p) { return {float(p.x), float(p.y)}; }

} // namespace

CTZ3FrisketManager::CTZ3FrisketManager()
{
    stencils.SetGrowBy(-1);
    (void)random.Seed();
}

CTZ3FrisketManager::~CTZ3FrisketManager()
{
    // The stencils live on in the widget tree, which the backdrop tears down after its members: they
    // must not reach back into this manager then.
    for (CFrisketWidget* stencil : stencils)
        if (stencil) stencil->manager = nullptr;
    // The stencils have all been cut loose from the manager, so releasing the list only drops the
    // pointers and does not touch them.
    stencils.Release();
}

void CTZ3FrisketManager::SetHost(CHost* backdrop)
{
    host = backdrop;
    // The layer is cleared first, so a host with no stencil root or no layer of that id leaves it
    // null. InitStencil then fails with kResultCreateFailed.
    hostLayer = nullptr;
    CWidget* root = backdrop ? backdrop->GetStencilRoot() : nullptr;
    if (!root) return;
    hostLayer = root->FindById(kHostLayerId);
    if (hostLayer) hostLayer->EnableEvents(kHostEvents, 0);
}

void CTZ3FrisketManager::ReleaseGlyphCache() { CFrisketWidget::ClearGlyphCache(); }

// ---- The list ----

void CTZ3FrisketManager::Discard(CFrisketWidget* stencil)
{
    // In the host it goes with its handle, and its destructor unlists it; else it is only deleted.
    if (stencil->parent) stencil->RemoveFromParent(0);
    else delete stencil;
}

// Pointer identity only: -1 for null and for a stencil that is not in the list.
int32_t CTZ3FrisketManager::IndexOf(const CFrisketWidget* stencil) const
{
    if (!stencil) return -1;
    for (int32_t i = 0; i < stencils.Count(); ++i)
        if (stencils[i] == stencil) return i;
    return -1;
}

CFrisketWidget* CTZ3FrisketManager::FindBySerial(int32_t serial) const
{
    for (CFrisketWidget* stencil : stencils)
        if (stencil && stencil->serial == serial) return stencil;
    return nullptr;
}

int64_t CTZ3FrisketManager::MaskPixelsHeld() const
{
    // Only image stencils hold a source image, so a ruler adds nothing to this sum of width ×
    // height. The 64-bit product cannot overflow for int32 sides.
    int64_t pixels = 0;
    for (const CFrisketWidget* stencil : stencils)
        if (const CImage8* source = stencil ? stencil->GetSourceImage() : nullptr)
            pixels += int64_t(source->width) * int64_t(source->height);
    return pixels;
}

int64_t CTZ3FrisketManager::RefusalText(int64_t pixels) const
{
    // The count is checked first, so a full list is refused for its count whatever the picture's
    // size. A pixel count of 0 (a ruler) skips the pixel budget.
    if (stencils.Count() >= kMaxStencils) return kTextTooManyStencils;
    if (pixels > 0 && MaskPixelsHeld() + pixels > kMaxMaskPixels) return kTextStencilPicturesTooLarge;
    return 0;
}

bool CTZ3FrisketManager::RefusePicture(int32_t width, int32_t height, const gCString& file) const
{
    int64_t text = RefusalText(int64_t(width) * int64_t(height));
    // The side limit replaces the budget refusal but not the count refusal. A picture that is both
    // too wide and over budget is told it is too large in itself.
    if (text != kTextTooManyStencils &&
        (width > CFrisketWidget::kMaxImageSide || height > CFrisketWidget::kMaxImageSide))
        text = kTextStencilPictureTooLarge;
    if (text == 0) return false;
    CTZ2PanelHost::ShowSizeRefusal(text, width, height, file);
    return true;
}

CFrisketWidget* CTZ3FrisketManager::Listed(const void* pointer) const
{
    // Senders pass a stencil as the widget or as the undo history's side of it.
    if (!pointer) return nullptr;
    for (CFrisketWidget* stencil : stencils) {
        if (!stencil) continue;
        // The same stencil has different addresses as its CUndoStencil and CWidget base parts
        // under multiple inheritance, so each base view is compared after a static_cast.
        if (static_cast<const void*>(stencil) == pointer ||
            static_cast<const void*>(static_cast<CUndoStencil*>(stencil)) == pointer ||
            static_cast<const void*>(static_cast<CWidget*>(stencil)) == pointer)
            return stencil;
    }
    return nullptr;
}

gCFPoint CTZ3FrisketManager::NewStencilSize(const CFrisketWidget& stencil, float scale) const
{
    // s turns canvas pixels into view pixels. The ruler's minimums and its 65-pixel thickness
    // match what DrawRuler draws.
    const float s = scale * canvas->zoom;
    gCFPoint size{};
    if (stencil.kind == CFrisketWidget::kKindRuler) {
        size = {std::max(10.0f, stencil.rulerLength * s), std::max(2.0f, 65.0f * s)};
    } else if (const CImage8* source = stencil.GetSourceImage()) {
        size = {float(source->width) * s, float(source->height) * s};
    }
    // As the turned view shows it, with the frame's margin and the resting shadow.
    const float a = canvas->rotation * CFrisketWidget::kTwoPi;
    const float c = std::fabs(std::cos(a)), n = std::fabs(std::sin(a));
    constexpr float kFrameAndShadow = 8.0f;
    // This is the bounding box of the turned rectangle. Worked example: 100 by 20 at a canvas
    // rotation of 0.125 turn (c and n both about 0.707) gives about 84.9 + 8 = 92.9 for each side.
    return {size.x * c + size.y * n + kFrameAndShadow, size.x * n + size.y * c + kFrameAndShadow};
}

gCRect CTZ3FrisketManager::VisibleCanvas(const gCRect& viewFrame) const
{
    const float w = float(canvas->width), h = float(canvas->height);
    float left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const gCFPoint corner : {gCFPoint{0, 0}, gCFPoint{w, 0}, gCFPoint{w, h}, gCFPoint{0, h}}) {
        const gCFPoint v = CanvasToView(corner);
        // The first corner seeds all four bounds, and the others widen them.
        left = first ? v.x : std::min(left, v.x);
        top = first ? v.y : std::min(top, v.y);
        right = first ? v.x : std::max(right, v.x);
        bottom = first ? v.y : std::max(bottom, v.y);
        first = false;
    }
    // The bounds are rounded inward (ceil for left and top, floor for right and bottom), so only
    // whole pixels of canvas count. The result is then clipped to the view frame.
    const gCRect canvasFrame{int32_t(std::ceil(left)), int32_t(std::ceil(top)), int32_t(std::floor(right)),
                             int32_t(std::floor(bottom))};
    return canvasFrame & viewFrame;
}

gCFPoint CTZ3FrisketManager::PlaceNewStencil(const CFrisketWidget& stencil, float scale, int32_t x, int32_t y)
{
    CWidget* view = canvas->view;
    gCRect viewFrame{0, 0, view->GetWidth(), view->GetHeight()};
    view->LocalToRootRect(viewFrame);
    const float vw = float(viewFrame.right - viewFrame.left);
    const float vh = float(viewFrame.bottom - viewFrame.top);
    gCFPoint at{float(x), float(y)};
    // The random pick puts the centre at 50–80% of the view's width and height. If the picker is
    // shown, x is redrawn into 10–30% or 70–90%, whichever is on the far side from the picker.
    if (x == kRandomPlace || y == kRandomPlace) {
        const float r1 = random.NextFloat();
        const float r2 = random.NextFloat();
        at = {vw * (0.5f + 0.3f * r2), vh * (0.5f + 0.3f * r1)};
        CWidget* root = host ? host->GetStencilRoot() : nullptr;
        CWidget* picker = root ? root->FindById(kPickerId) : nullptr;
        if (picker && picker->IsShown()) {
            gCRect pickerFrame{0, 0, picker->GetWidth(), picker->GetHeight()};
            picker->LocalToRootRect(pickerFrame);
            const float r = random.NextFloat();
            // Away from the picker's side of the view.
            at.x = pickerFrame.Centre().x > viewFrame.Centre().x ? vw * (0.1f + 0.2f * r) : vw * (0.7f + 0.2f * r);
        }
        at = at + ToFloat(viewFrame.TopLeft());
        // That pick may put the stencil off the canvas or under a pane, where it would have to be
        // fetched before use: the place is kept where it is clear, else drawn from the clear ones.
        gCArray<gCRect> covers;
        if (host) host->GetStencilCovers(covers);
        StencilPlaceRequest request;
        request.area = VisibleCanvas(viewFrame);
        request.size = NewStencilSize(stencil, scale);
        request.preferred = at;
        request.covers = std::span<const gCRect>(covers.begin(), size_t(covers.Count()));
        // gChooseStencilCentre takes the clear area, the turned size and the covering panes, and
        // may move the preferred point.
        at = gChooseStencilCentre(request, random);
    } else if (x == kPointerPlace || y == kPointerPlace) {
        gCPoint pointer{};
        if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&pointer);
        if (hostLayer) hostLayer->ScreenToLocalPoint(pointer);
        at = ToFloat(pointer);
    }
    // The view point is mapped to canvas pixels and returned as an offset from the canvas centre.
    // DrawRuler adds that offset back to the centre.
    const gCFPoint onCanvas = ViewToCanvas(at);
    return {onCanvas.x - float(canvas->width) * 0.5f, onCanvas.y - float(canvas->height) * 0.5f};
}

CWidget* CTZ3FrisketManager::AddStencil(CImage8* image, eStencilKind kind, int32_t mode, int32_t x, int32_t y)
{
    // The image is owned from this call on: it is deleted on every failure path, and on success it
    // goes to the stencil through SetImage.
    if (!canvas || !canvas->view) {
        delete image;
        return nullptr;
    }
    // The limits every stencil on the canvas keeps, so that the undo history can always bring back
    // what it holds.
    if (RefusePicture(image ? image->width : 0, image ? image->height : 0, gCString())) {
        delete image;
        return nullptr;
    }
    auto* stencil = new CFrisketWidget;
    if (!stencil) {
        delete image;
        return nullptr;
    }
    stencil->manager = this;
    if (image) {
        if (stencil->SetImage(image) != kResultSuccess) {
            stencil->manager = nullptr;
            delete stencil;
            delete image;
            return nullptr;
        }
    } else {
        (void)stencil->SetKind(int32_t(kind));
    }
    (void)stencil->SetMode(mode, 0);

    const float zoom = canvas->zoom;
    // base is a sixth of the view's width plus height, in canvas pixels. An image stencil is
    // scaled so that its longer side equals base. Worked example: a 1200 × 800 view at zoom 2
    // gives base 166.7, so a 500-pixel image gets scale 0.333. A side of 0 is treated as 400.
    const float base = float(canvas->view->GetHeight() + canvas->view->GetWidth()) / 6.0f / zoom;
    float scale = 1.0f / zoom;
    if (stencil->kind == CFrisketWidget::kKindImage) {
        const int32_t side = image ? std::max(image->width, image->height) : 0;
        scale = base / (side > 0 ? float(side) : kDefaultStencilSide);
    }
    if (stencil->kind == CFrisketWidget::kKindRuler) {
        const double length = double(base) * double(kRulerLengthFactor);
        // The length is computed in double and capped at 2e9 before the int conversion, so a tiny
        // zoom cannot overflow int32.
        const int32_t clamped = std::clamp(int32_t(std::min(length, 2.0e9)), kMinRulerLength, kMaxRulerLength);
        (void)stencil->SetRulerLength(float(clamped), 1);
        int32_t unit = 1;
        // The second edge takes the backbone's unit, with 0 replaced by 1. If the query fails, the
        // edge keeps whatever unit it already has.
        if (QueryBackbone(kMsgUnit, this, gMessageValue(&unit)) == kResultSuccess)
            stencil->SetSecondEdgeUnit(unit == 0 ? 1 : unit);
    }

    const gCFPoint position = PlaceNewStencil(*stencil, scale, x, y);
    // If InitStencil fails after inserting the stencil, Discard removes it through its parent;
    // otherwise Discard deletes it directly.
    if (InitStencil(stencil, scale, 0.0f, position) != kResultSuccess) {
        Discard(stencil);
        return nullptr;
    }
    StencilAddedNotice notice;
    // InitStencil appended the stencil, so it is the last entry.
    notice.index = stencils.Count() - 1;
    notice.stencil = stencil;
    (void)SendToBackbone(kMsgStencilAdded, this, gMessageValue(&notice));
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    return stencil;
}

int32_t CTZ3FrisketManager::InitStencil(CFrisketWidget* stencil, float scale, float rotation, gCFPoint position)
{
    if (!stencil) return kResultBadParameter;
    (void)CommitWorkingLayer();
    stencil->manager = this;
    (void)stencil->SetScale(scale, 0, 0);
    (void)stencil->SetRotation(rotation, 0, 0);
    (void)stencil->SetPosition(&position, 0);
    stencil->SetOpaqueThreshold(kStencilHitThreshold);
    stencil->SetID(kStencilWidgetId);
    // A stencil read from a block keeps the shown state it was stored with. The flag is then set
    // back to 1, its value when nothing was stored.
    stencil->CWidget::SetShown(stencil->shownOnRead, 0);
    stencil->shownOnRead = 1;
    // A failure here comes before the stencil is listed, so the caller's Discard deletes it and
    // leaves the list untouched.
    if (int32_t rc = CWidgetEffectFrisketShadow::AttachTo(stencil)) return rc;
    stencil->EnableEvents(kStencilEvents, 0);
    // A press the stencil does not take (a brush on it) goes on to the canvas: it claims no focus.
    stencil->takesFocus = 0;
    stencil->SetLButtonDownHandler(&CTZ3FrisketManager::OnWidgetDrag, gMessageValue(this));
    stencil->SetRButtonDownHandler(&CTZ3FrisketManager::OnWidgetRightButton, gMessageValue(this));
    stencil->SetGestureHandler(&CTZ3FrisketManager::OnStencilGesture, gMessageValue(this));

    if (!hostLayer) return kResultCreateFailed;
    // The stencil is listed before it is inserted. If the insert fails, it is unlisted again, so
    // the list and the layer agree.
    if (int32_t rc = stencils.Add(stencil)) return rc;
    if (int32_t rc = hostLayer->InsertChild(stencil, 0)) {
        stencils.RemoveAt(stencils.Count() - 1);
        return rc;
    }
    // The pivot handle is optional: if it cannot be made or inserted, the stencil simply has none.
    if (CImWidget* handle = CImWidget::CreateByID(CFrisketWidget::kPivotHandleResource, nullptr, nullptr)) {
        handle->CWidget::SetShown(stencil->CWidget::IsShown(), 0);
        if (hostLayer->InsertChild(handle, 0) == kResultSuccess) stencil->SetPivotHandle(handle);
        else delete handle;
    }
    // From here on a failure leaves the stencil listed and inserted. Discard then removes it
    // through its parent.
    if (int32_t rc = stencil->UpdateGeometry(1)) return rc;
    if (int32_t rc = RefreshStencilArea(stencil)) return rc;
    stencil->ResetAnimation(0);
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::RemoveStencil(CFrisketWidget* stencil)
{
    const int32_t index = IndexOf(stencil);
    if (index < 0) return kResultSuccess;
    // It is hidden before the refresh, so its area is redrawn without it. The stencil is unlisted
    // but not deleted here.
    stencil->CWidget::SetShown(0, 0);
    const int32_t rc = RefreshStencilArea(stencil);
    // The refresh may have reordered nothing, but look again: it runs stencil code.
    const int32_t at = IndexOf(stencil);
    if (at >= 0) stencils.RemoveAt(at);
    return rc;
}

int32_t CTZ3FrisketManager::OnCanvasResized(const CanvasResizeNotice* record)
{
    if (!record || !canvas || canvas->width <= 0 || canvas->height <= 0) return kResultSuccess;
    // rx and ry are the new size over the current one. Worked example: a width going from 1000 to
    // 500 gives rx = 0.5.
    const float rx = float(record->width) / float(canvas->width);
    const float ry = float(record->height) / float(canvas->height);
    for (CFrisketWidget* stencil : stencils) {
        if (!stencil) continue;
        if (record->scale) {
            (void)stencil->SetScale(stencil->scale * rx, 0, 0);
            const gCFPoint pivot = stencil->pivotOffset * rx;
            (void)stencil->SetPivotOffset(&pivot, 0);
            const gCFPoint at = stencil->position.MulComponents({rx, ry});
            (void)stencil->SetPosition(&at, 0);
        } else {
            // Worked example: a width going from 1000 to 1200 with offsetX 0 gives shift.x = 100,
            // so every stencil's x drops by 100.
            const gCFPoint shift{float(record->width - canvas->width) / 2.0f - float(record->offsetX),
                                 float(record->height - canvas->height) / 2.0f - float(record->offsetY)};
            const gCFPoint at = stencil->position - shift;
            (void)stencil->SetPosition(&at, 0);
        }
    }
    return kResultSuccess;
}

// ---- Canvas mapping ----

bool CTZ3FrisketManager::GetCanvasView(CFrisketWidget::CanvasView* out) const
{
    if (!canvas || !canvas->view) return false;
    // out may be null, which only tests whether a canvas with a view exists.
    if (out) {
        out->width = canvas->width;
        out->height = canvas->height;
        out->zoom = canvas->zoom;
        out->rotation = canvas->rotation;
        gCRect frame{0, 0, canvas->view->GetWidth(), canvas->view->GetHeight()};
        canvas->view->LocalToRootRect(frame);
        out->viewFrame = frame;
    }
    return true;
}

gCFPoint CTZ3FrisketManager::CanvasToView(gCFPoint p) const
{
    if (!canvas) return p;
    // The canvas maps into its view widget; the host's pixels are the main window's.
    canvas->CanvasToView(p);
    // The canvas's own mapping gives view-local pixels. Adding the view's root origin puts the
    // result in root (main window) pixels, as DrawRuler expects when it subtracts its frame's
    // corner.
    if (canvas->view) {
        gCPoint origin{0, 0};
        canvas->view->LocalToRootPoint(origin);
        p = p + ToFloat(origin);
    }
    return p;
}

gCFPoint CTZ3FrisketManager::ViewToCanvas(gCFPoint p) const
{
    if (canvas) canvas->ViewToCanvas(p);
    return p;
}

void CTZ3FrisketManager::FlushView()
{
    if (canvas && canvas->view) canvas->view->Flush();
}

// ---- Messages ----

int32_t CTZ3FrisketManager::HideOrRestore(int32_t restore)
{
    if (restore) {
        // A restore without its hide has nothing to bring back; an inner one waits for the outer.
        if (hideDepth == 0 || --hideDepth > 0) return kResultSuccess;
    } else if (hideDepth++ > 0) {
        return kResultSuccess;
    }
    // Nothing to hide or show: the view is left alone (no flush).
    if (stencils.Count() == 0) return kResultSuccess;
    for (int32_t i = 0; i < stencils.Count(); ++i) {
        CFrisketWidget* stencil = stencils[i];
        if (!stencil) continue;
        if (restore) {
            stencil->UpdateImage(0);
            if (stencil->shownOnRead) stencil->CWidget::SetShown(1, 0);
            // Its pin comes back with it while its fade lasts, in this very frame.
            if (stencil->shownOnRead && stencil->HandleFadeValue() > 0) stencil->ShowPivotHandle(1, 0);
        } else {
            // The shown state is remembered so that a restore shows again only the stencils that
            // were shown.
            stencil->shownOnRead = stencil->CWidget::IsShown();
            stencil->CWidget::SetShown(0, 0);
            stencil->ShowPivotHandle(0, 0);
        }
        if (stencil->GuidesStrokes()) {
            const gCRect frame = stencil->frameRect;
            // Stroke-guiding stencils need the view mask rebuilt over their frame whenever they
            // appear or vanish.
            if (int32_t rc = RebuildViewMask(frame, frame)) return rc;
        }
    }
    FlushView();
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::ModeCommand(int64_t value, int32_t isCommand)
{
    auto* record = gMessagePointer<StencilModeRecord>(value);
    if (!record) return kResultSuccess;
    // A stencil field that is not one of ours leaves named null.
    CFrisketWidget* named = record->stencil ? Listed(record->stencil) : nullptr;
    if (!isCommand) {
        // For a query the record's mode is filled from the named stencil. With no stencil named,
        // the record is left as it is.
        if (named) record->mode = named->mode;
        FlushView();
        return kResultSuccess;
    }
    // A stencil that is not listed is no stencil of ours.
    if (record->stencil && !named) return kResultSuccess;
    (void)SendToBackbone(kMsgRecordStencils, this, named ? gMessageValue(static_cast<CUndoStencil*>(named)) : 0);
    for (int32_t i = 0; i < stencils.Count(); ++i) {
        CFrisketWidget* stencil = stencils[i];
        // With no stencil named, every stencil takes the mode. Stencils already in the mode are
        // skipped, so their masks are not rebuilt.
        if (!stencil || (named && stencil != named) || stencil->mode == record->mode) continue;
        // Both masks over the stencil's place: it may leave one and join the other.
        (void)stencil->SetMode(record->mode, 0);
        gCRect bounds{};
        (void)stencil->GetCanvasBounds(&bounds);
        if (int32_t rc = RebuildCanvasMask(bounds, bounds)) return rc;
        const gCRect frame = stencil->frameRect;
        if (int32_t rc = RebuildViewMask(frame, frame)) return rc;
    }
    FlushView();
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::RemoveCommand(CFrisketWidget* stencil)
{
    if (stencils.Count() > 0) {
        (void)SendToBackbone(kMsgRecordStencilsRemoved, this,
                             stencil ? gMessageValue(static_cast<CUndoStencil*>(stencil)) : 0);
        if (!stencil) {
            // The loop runs from the back with a bounds check each time, because removing a
            // stencil can unlist it and shrink the list while the loop runs.
            for (int32_t i = stencils.Count() - 1; i >= 0; --i)
                if (i < stencils.Count() && stencils[i]) stencils[i]->RemoveFromParent(0);
        } else {
            stencil->RemoveFromParent(0);
        }
        (void)SendToBackbone(kMsgMarkModified, this, 0);
    }
    FlushView();
    // A stencil outside the widget tree cannot be deleted from it: it is still listed.
    if (stencil && IndexOf(stencil) >= 0) return kResultInvalidObject;
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::RemoveBySerial(int64_t serial)
{
    // A serial outside int32 cannot match any stencil, so nothing is done.
    if (serial < INT32_MIN || serial > INT32_MAX) return kResultSuccess;
    CFrisketWidget* stencil = FindBySerial(int32_t(serial));
    if (!stencil) return kResultSuccess;
    const int32_t rc = RemoveCommand(stencil);
    // rc is passed on together with the failure text.
    CFrisketWidget::ReportFailure(rc, kTextStencilNotRemoved);
    return rc;
}

int32_t CTZ3FrisketManager::RotationCommand(int64_t value, int32_t isCommand)
{
    auto* record = gMessagePointer<CFrisketWidget::RotationRecord>(value);
    CFrisketWidget* stencil = record ? Listed(record->stencil) : nullptr;
    if (!stencil) return kResultSuccess;
    if (!isCommand) {
        record->turns = stencil->rotation;
        return kResultSuccess;
    }
    // The turn is wrapped into [0, 1). Worked examples: -0.25 becomes 0.75 and 1.5 becomes 0.5. An
    // equal turn records no undo and redraws nothing.
    float r = std::fmod(record->turns, 1.0f);
    if (r < 0.0f) r += 1.0f;
    if (r >= 1.0f) r = 0.0f; // a tiny negative turn rounds up to a whole one
    if (r == stencil->rotation) return kResultSuccess;
    (void)SendToBackbone(kMsgRecordStencils, this, gMessageValue(static_cast<CUndoStencil*>(stencil)));
    const gCRect oldFrame = stencil->frameRect;
    gCRect oldBounds{};
    (void)stencil->GetCanvasBounds(&oldBounds);
    (void)stencil->SetRotation(r, 1, 1);
    gCRect newBounds{};
    (void)stencil->GetCanvasBounds(&newBounds);
    // Masks are rebuilt over both the old and the new bounds, so the area the stencil left is
    // cleared too.
    if (stencil->MasksPaint())
        if (int32_t rc = RebuildCanvasMask(oldBounds, newBounds)) return rc;
    if (stencil->GuidesStrokes())
        if (int32_t rc = RebuildViewMask(oldFrame, stencil->frameRect)) return rc;
    FlushView();
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::ResetPivot(CFrisketWidget* stencil)
{
    if (!stencil) return kResultSuccess;
    // An undo record is made only when there is an offset to clear. The animation starts either
    // way.
    if (stencil->pivotOffset.x != 0.0f || stencil->pivotOffset.y != 0.0f) {
        (void)SendToBackbone(kMsgRecordStencils, this, gMessageValue(static_cast<CUndoStencil*>(stencil)));
        const gCFPoint centre{};
        (void)stencil->SetPivotOffset(&centre, 1);
    }
    stencil->StartAnimation();
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::AddFromBlock(int64_t value)
{
    auto* block = gMessagePointer<StreamBlockRecord>(value);
    const int32_t rc = ReadBlock(block);
    // A block past the limits and a damaged one are both left out, and the reader tells so; one with
    // a picture the program never stores there damages the read it came with.
    if (rc != kResultSuccess && block && !block->damaged) block->leftOut = 1;
    return rc;
}

int32_t CTZ3FrisketManager::ReadBlock(StreamBlockRecord* block)
{
    if (!block || !block->stream) return kResultBadParameter;
    if (block->length < kChunkHead) return kResultInvalidFile;
    // The history's own blocks are of stencils the program made within the limits: they come back
    // whole, so that undo and redo never lose one.
    const bool limited = !block->fromHistory;
    // The count limit is checked before anything is read. Blocks from the history bypass it.
    if (limited && stencils.Count() >= kMaxStencils) return kResultOutOfRange;
    auto* stencil = new CFrisketWidget;
    if (!stencil) return kResultNoMemory;
    // The stencil may bring in at most the pixels left under the total. A block from the history
    // gets no budget set here.
    if (limited) stencil->maskPixelBudget = std::max<int64_t>(0, kMaxMaskPixels - MaskPixelsHeld());
    stencil->maskDecodeLeft = block->maskPixelsLeft;
    int32_t rc = stencil->Read(block->stream, block->length);
    // A mask that is not PNG marks the whole block as damaged, whatever rc is.
    if (stencil->maskNotPng) block->damaged = 1;
    // An image stencil whose mask was dropped for the budget is refused as out of range. A ruler
    // does not need its mask.
    if (rc == kResultSuccess && stencil->maskLeftOut && stencil->kind != CFrisketWidget::kKindRuler)
        rc = kResultOutOfRange;
    // Only a ruler, or an image stencil that brought its image, is a stencil.
    if (rc == kResultSuccess && stencil->kind != CFrisketWidget::kKindRuler &&
        !(stencil->kind == CFrisketWidget::kKindImage && stencil->GetSourceImage()))
        rc = kResultInvalidFile;
    if (rc == kResultSuccess && (!canvas || !canvas->view)) rc = kResultCreateFailed;
    if (rc != kResultSuccess) {
        delete stencil;
        return rc;
    }
    // The stored scale, turn and position are used, so the stencil comes back where it was.
    if ((rc = InitStencil(stencil, stencil->scale, stencil->rotation, stencil->position)) != kResultSuccess) {
        Discard(stencil);
        return rc;
    }
    return kResultSuccess;
}

int32_t CTZ3FrisketManager::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    switch (message) {
    case kMsgCanvasCreated:
        // The dynamic_cast leaves canvas null when the sender's canvas is not a CCanvas.
        canvas = dynamic_cast<CCanvas*>(gMessagePointer<CCursorCanvas>(value));
        return kResultSuccess;
    case kMsgQueryCursor:
        // Each stencil may answer the cursor query; their results are ignored.
        for (int32_t i = 0; i < stencils.Count(); ++i)
            if (stencils[i]) (void)stencils[i]->OnMessage(message, sender, value, isCommand);
        return kResultSuccess;
    case kMsgResolution:
    case kMsgUnit:
        if (isCommand)
            for (int32_t i = 0; i < stencils.Count(); ++i)
                if (stencils[i]) (void)stencils[i]->OnMessage(message, sender, value, isCommand);
        return kResultSuccess;
    case kMsgUndoBegins:
    case kMsgCommitStencilWork:
        return CommitWorkingLayer();
    case kMsgAddDefaultRuler:
        // A default ruler is added only to an empty list, in mode 1 at a random clear place.
        if (stencils.Count() == 0) (void)AddStencil(nullptr, eStencilKind::kRuler, 1, kRandomPlace, kRandomPlace);
        return kResultSuccess;
    case kMsgViewChange:
        // A value of 1 restores; any other value hides.
        return HideOrRestore(value == 1 ? 1 : 0);
    case kMsgStencilMode:
        return ModeCommand(value, isCommand);
    case kMsgRemoveAllStencils:
        if (!isCommand) return kResultSuccess;
        // A non-null value that is not one of ours only flushes. A null value reaches
        // RemoveCommand as null and removes all stencils.
        if (value && !Listed(gMessagePointer<void>(value))) {
            FlushView();
            return kResultSuccess;
        }
        return RemoveCommand(Listed(gMessagePointer<void>(value)));
    case kMsgRemoveStencilLater:
        return isCommand ? RemoveBySerial(value) : kResultSuccess;
    case kMsgRemoveStencilsFromView:
        if (!isCommand) return kResultSuccess;
        // The loop runs from the back with a bounds check each time, because removal can shrink
        // the list during the loop.
        for (int32_t i = stencils.Count() - 1; i >= 0; --i)
            if (i < stencils.Count() && stencils[i]) stencils[i]->RemoveFromParent(0);
        return kResultSuccess;
    case kMsgCanvasResizing:
        return OnCanvasResized(gMessagePointer<const CanvasResizeNotice>(value));
    case kMsgStencilCount:
        if (!isCommand)
            if (int32_t* count = gMessagePointer<int32_t>(value)) *count = stencils.Count();
        return kResultSuccess;
    case kMsgStencilAtIndex:
    case kMsgStencilWithId:
        if (!isCommand)
            if (auto* query = gMessagePointer<StencilQuery>(value)) {
                // For a query, key is a list index with kMsgStencilAtIndex and a serial with
                // kMsgStencilWithId.
                CFrisketWidget* found = message == kMsgStencilAtIndex ? GetStencil(query->key) : FindBySerial(query->key);
                query->stencil = found;
            }
        return kResultSuccess;
    case kMsgStencilChanged:
        // A null value refreshes every stencil and stops at the first failure.
        if (!value) {
            for (int32_t i = 0; i < stencils.Count(); ++i)
                if (int32_t rc = RefreshStencilArea(stencils[i])) return rc;
            return kResultSuccess;
        }
        if (CFrisketWidget* stencil = Listed(gMessagePointer<void>(value))) return RefreshStencilArea(stencil);
        return kResultSuccess;
    case kMsgStencilBlock:
        return isCommand ? AddFromBlock(value) : kResultSuccess;
    case kMsgResetStencilPivot:
        return isCommand ? ResetPivot(Listed(gMessagePointer<void>(value))) : kResultSuccess;
    case kMsgStencilRotation:
        return RotationCommand(value, isCommand);
    default:
        return kResultSuccess;
    }
}
