/*
 * Runs the modal tracing pane: a miniature of the tracing image, an opacity dial, a mode menu
 * button, an open button, and move and scale buttons. The move and scale buttons choose what a
 * press outside the pane does on the canvas. OnCreate binds the controls and adds up sideColumn.
 * OnShowing sizes the preview to the layer thumbnail, redraws the background when the width
 * changes, resets the looks, loads the dial and hides the other panes; OnHidingVeto restores those
 * panes. The image, mode, scale, offset and opacity all live in the backbone. Each change is sent
 * there, and the returning message redraws the preview; dragKind is the pane's only state.
 */
#include "app/ui/layers/CTZ2TraceControls.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayer.h"
#include "app/paint/CProjectInfo.h"
#include "app/tools/cursor/CCursorCanvas.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/layers/gLayerPaneControls.h"
#include "app/ui/layers/CTZ2TraceMiniature.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2FreeButton.h"
#include "app/ui/panes/CTZ2PaneHost.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

// The root message handler starts a canvas drag only on this message.
constexpr uint32_t kMsgPressOutsideLeft = 0xF0000005u;
// Stock pointers shown over the canvas while a drag would move or scale the image.
constexpr int32_t kMoveCursor = 36;
constexpr int32_t kScaleCursor = 38;
// The close area's highlight: its opacity over the pointer, and milliseconds per step either way.
constexpr float kCloseHover = 80.0f;
constexpr float kCloseInStep = 2.6f;
constexpr float kCloseOutStep = 3.6f;
constexpr int32_t kOverlayHighlight = 1; // the background's second overlay effect
constexpr int32_t kBlendMultiply = 1;

// Only these two modes have an offset and a scale to drag, so only they enable the move and scale
// buttons and their cursors.
bool IsPlacedMode(int32_t mode) { return mode == kTracingPlaced || mode == kTracingTiled; }

} // namespace

CTZ2TraceControls::CTZ2TraceControls()
{
    resourceId = kResourceId;
    tabId = -1;
    widgetKind = kPaneWidget;
    modal = 1;
}

CTZ2TraceControls::~CTZ2TraceControls()
{
    gDeletePaneControls(controls);
}

CTZ2Control* CTZ2TraceControls::FindControl(int32_t id) const { return gFindPaneControl(controls, id); }

int32_t CTZ2TraceControls::OnCreate()
{
    (void)root->SetKeyDownHandler(&CTZ2TraceControls::OnRootKeyDown, gMessageValue(this));
    (void)root->SetMessageHandler(&CTZ2TraceControls::OnRootMessage, gMessageValue(this));
    CWidget* preview = root->FindById(kPreviewAreaId);
    if (!preview) return kResultResourceNotFound;
    (void)preview->SetLButtonDownHandler(&CTZ2TraceControls::OnPreviewPress, gMessageValue(this));

    // Index 0 holds the mode button and index 1 the open button; each entry stays null when its
    // widget is missing or binding fails.
    CTZ2Control* freeButtons[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        CWidget* w = root->FindById(i == 0 ? kModeButtonId : kOpenButtonId);
        if (!w) continue;
        auto* button = new CTZ2FreeButton;
        // A button that fails to attach or be added is deleted and skipped; creation goes on
        // without it.
        if (button->Attach(w, this, nullptr, w->GetID()) != 0 || controls.Add(button) != 0) {
            delete button;
            continue;
        }
        freeButtons[i] = button;
        sideColumn = std::max(sideColumn, w->GetWidth());
    }
    // The narrower button is widened to sideColumn and its images rebuilt, for example widths 60
    // and 72 both become 72.
    for (CTZ2Control* button : freeButtons) {
        if (!button || button->GetWidget()->GetWidth() == sideColumn) continue;
        (void)button->GetWidget()->SetWidth(sideColumn, 0);
        (void)button->BuildImages(0);
    }

    if (CWidget* w = root->FindById(kOpacityDialId)) {
        auto* dial = new CTZ2RadialControl;
        CTZ2DialSetup setup;
        setup.nameTextId = kDialNameText;
        // Unlike the buttons, a dial that cannot attach fails the whole creation.
        if (dial->Attach(w, this, &setup, w->GetID()) != 0) {
            delete dial;
            return kResultCreateFailed;
        }
        dial->liveUpdates = 0;
        // The shared dial's name and read-out are dark, made for light panels: on this dark pane they
        // take the colour of the pane's other labels.
        if (auto* label = dynamic_cast<CCoWidget*>(root->FindById(kMoveLabelId))) {
            for (int32_t id : {kDialNameId, kDialReadoutId})
                if (auto* text = dynamic_cast<CCoWidget*>(w->FindById(id))) text->SetColour(label->colour, 0);
        }
        // Gives the dial the backdrop's string prompt, when there is a backdrop.
        if (CTZ2PanelHost* backdrop = PanelHost()) dial->SetPrompt(backdrop->GetStringPrompt());
        if (controls.Add(dial) != 0) {
            delete dial;
            return kResultCreateFailed;
        }
        // sideColumn sums the widest free button, the dial's width less 7, the side item's width
        // plus 4, and 40. For example 72 + 53 + 24 + 40 = 189.
        sideColumn += w->GetWidth() - 7;
    }
    if (CWidget* w = root->FindById(kSideItemId)) sideColumn += w->GetWidth() + 4;
    for (int32_t id : {kMoveButtonId, kScaleButtonId}) {
        CWidget* w = root->FindById(id);
        if (!w) continue;
        auto* button = new CTZ2Button;
        // A failed move or scale button is dropped silently; UpdateDragButtons then returns early.
        if (button->Attach(w, this, nullptr, w->GetID()) != 0 || controls.Add(button) != 0) delete button;
    }
    sideColumn += 40;

    CWidget* close = root->FindById(kCloseAreaId);
    if (!close) return kResultResourceNotFound;
    // The close area's highlight tween is kept as the widget's user object 0, where
    // OnCloseHeartbeat and ResetLooks find it.
    auto* tween = new CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, 1);
    (void)close->SetUserObject(0, tween);
    (void)close->SetHeartbeatHandler(&CTZ2TraceControls::OnCloseHeartbeat, gMessageValue(this));
    (void)close->SetLButtonDownHandler(&CTZ2TraceControls::OnClosePress, gMessageValue(this));
    return kResultSuccess;
}

int32_t CTZ2TraceControls::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
{
    switch (message) {
    case kMsgLoadTracingImage:
    case kMsgClearTracingImage:
    case kMsgTracingFit:
    case kMsgTracingScale:
    case kMsgTracingOffset:
        // Every change to the tracing image's state comes back as one of these messages and
        // redraws the preview with a flush.
        return DrawPreview(1);
    case kMsgControlReleased:
        return OnControlClicked(dynamic_cast<CTZ2Control*>(sender));
    case kMsgControlValueChanged: {
        const float* v = gMessagePointer<const float>(value);
        if (!v) return kResultSuccess;
        // The value is copied so that the resend points to a local float.
        float opacity = *v;
        return SendToBackbone(kMsgTracingOpacity, this, gMessageValue(&opacity));
    }
    case kMsgPopupItemChosen:
        if (!sender) return kResultSuccess;
        return OnPopupChoice(value);
    case kMsgQueryCursor: {
        auto* query = gMessagePointer<CCursorQuery>(value);
        CBackdrop* backdrop = GetBackdrop();
        // The pane's own pointer update asks without a view.
        if (!query || query->view || !root || !root->IsShown() || !backdrop) return kResultSuccess;
        gCPoint at{};
        if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&at);
        backdrop->ScreenToLocalPoint(at);
        CWidget* under = backdrop->FindWidgetAt(&at);
        // The move or scale cursor is offered only while the pointer is over the canvas view.
        if (!under || under->GetID() != CTZ2PanelHost::kCanvasViewId) return kResultSuccess;
        int32_t mode = 0;
        if (int32_t rc = QueryBackbone(kMsgTracingFit, this, gMessageValue(&mode))) return rc;
        if (!IsPlacedMode(mode)) return kResultSuccess;
        // An unset dragKind leaves the cursor unchanged.
        if (dragKind == kTraceDragMove) query->cursor = kMoveCursor;
        else if (dragKind == kTraceDragScale) query->cursor = kScaleCursor;
        return kResultSuccess;
    }
    default:
        return kResultSuccess;
    }
}

int32_t CTZ2TraceControls::OnShowing(int32_t, int32_t, int64_t)
{
    gCUpdateSuspender guard(GetBackdrop());
    ThumbnailSize size;
    if (int32_t rc = QueryBackbone(kMsgLayerThumbnailSize, this, gMessageValue(&size))) return rc;
    CWidget* preview = root->FindById(kPreviewAreaId);
    if (!preview) return kResultResourceNotFound;
    (void)preview->SetSizePoint({size.width, size.height}, 0);
    for (int32_t id : {kModeButtonId, kOpenButtonId})
        if (CWidget* w = root->FindById(id)) (void)w->SetX(preview->frameRect.right + 10, 0);

    auto* background = dynamic_cast<CImWidget*>(root->FindById(kBackgroundId));
    if (!background) return kResultResourceNotFound;
    // The background is redrawn only when its width no longer matches the thumbnail width plus
    // sideColumn.
    if (background->GetWidth() != size.width + sideColumn) {
        (void)root->SetWidth(size.width + sideColumn + 30, 0);
        CImage* frame = gGetImageResource(kFrameImageId, nullptr, nullptr);
        if (!frame) return kResultResourceNotFound;
        if (background->GetImage()) {
            // The frame image is redrawn as nine slices over the whole background image.
            if (int32_t rc = gDrawNineSlice(background->GetImage(), frame, true)) return rc;
        }
        (void)background->RefreshEffects(0);
        // The highlight overlay is set to multiply and prepared, then invalidated from the top
        // down to the close area's top edge.
        if (auto* highlight = dynamic_cast<CWidgetEffectGradient*>(background->GetEffectOverlay(kOverlayHighlight))) {
            (void)highlight->SetBlend(kBlendMultiply, 0);
            if (highlight->owner) (void)highlight->owner->PrepareEffect(highlight, 0);
            CWidget* close = root->FindById(kCloseAreaId);
            const gCRect above{0, 0, root->GetWidth(), close ? close->frameRect.top : 0};
            (void)highlight->InvalidateRect(above, 0);
        }
    }
    // Every showing starts with the close highlight off and every control reset.
    ResetLooks();

    float opacity = 0.0f;
    (void)QueryBackbone(kMsgTracingOpacity, this, gMessageValue(&opacity));
    // The dial is loaded with the backbone's opacity; the result of that query is ignored, so a
    // failed query shows 0.
    if (CTZ2Control* dial = FindControl(kOpacityDialId)) (void)dial->OnMessage(kMsgControlValue, this, gMessageValue(&opacity), 1);

    int32_t hide = 0;
    // 0 is sent here and 1 in OnHidingVeto, so showing and hiding the pane pair up.
    if (int32_t rc = SendToBackdrop(kMsgHideOrRestorePanes, this, gMessageValue(&hide))) return rc;

    // DrawPreview does nothing while the root is hidden, so the root is shown just long enough to
    // draw, then hidden again for the showing to finish.
    root->SetShown(1, 0);
    const int32_t rc = DrawPreview(0);
    root->SetShown(0, 0);
    return rc;
}

void CTZ2TraceControls::ResetLooks()
{
    if (CWidget* close = root->FindById(kCloseAreaId)) {
        // JumpTo(0) sets the close tween to 0 without running an animation.
        if (auto* tween = dynamic_cast<CTimeStep*>(close->GetUserObject(0))) tween->JumpTo(0.0f);
    }
    if (auto* background = root->FindById(kBackgroundId)) {
        if (CWidgetEffectBase* highlight = background->GetEffectOverlay(kOverlayHighlight))
            (void)highlight->SetOpacity(0, 0);
    }
    for (int32_t i = 0; i < controls.Count(); ++i)
        if (controls[i]) (void)controls[i]->ResetState();
}

int32_t CTZ2TraceControls::OnHidingVeto(int32_t, int32_t, int64_t)
{
    gCUpdateSuspender guard(GetBackdrop());
    int32_t restore = 1;
    return SendToBackdrop(kMsgHideOrRestorePanes, this, gMessageValue(&restore));
}

int32_t CTZ2TraceControls::QueryMode()
{
    int32_t mode = 0;
    // -1 when the query fails; UpdateDragButtons also reads -1 as "ask the backbone".
    return QueryBackbone(kMsgTracingFit, this, gMessageValue(&mode)) == 0 ? mode : -1;
}

int32_t CTZ2TraceControls::DrawPreview(int32_t flush)
{
    // A hidden pane draws nothing and reports success.
    if (!root || !root->IsShown()) return kResultSuccess;
    const int32_t rc = DrawPreviewImage();
    if (flush) root->Flush();
    return rc;
}

int32_t CTZ2TraceControls::DrawPreviewImage()
{
    CImage* image = nullptr;
    // A failed image query draws nothing and still reports success.
    if (QueryBackbone(kMsgGetTracingImage, this, gMessageValue(&image)) != 0) return kResultSuccess;
    CProjectInfo* document = nullptr;
    int32_t mode = 0;
    float scale = 0.5f;
    int32_t offset[2] = {0, 0};
    if (int32_t rc = QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&document))) return rc;
    if (int32_t rc = QueryBackbone(kMsgTracingFit, this, gMessageValue(&mode))) return rc;
    if (int32_t rc = QueryBackbone(kMsgTracingScale, this, gMessageValue(&scale))) return rc;
    if (int32_t rc = QueryBackbone(kMsgTracingOffset, this, gMessageValue(offset))) return rc;
    // The scale queried from the backbone becomes the factor that Place uses for the placed and
    // tiled drawings.
    const float factor = CTZ2TraceMiniature::ScaleFactor(scale);
    CWidget* area = root->FindById(kPreviewAreaId);
    auto* mini = area ? dynamic_cast<CImWidget*>(area->FindById(kPreviewImageId)) : nullptr;
    if (!area || !mini) return kResultSuccess;

    const int32_t pw = area->GetWidth();
    const int32_t ph = area->GetHeight();
    // With no image, or an image with no size, the miniature is hidden but the drag buttons still
    // follow the mode.
    if (!image || image->width <= 0 || image->height <= 0) {
        mini->SetShown(0, 0);
        UpdateDragButtons(mode);
        return kResultSuccess;
    }
    mini->SetShown(1, 0);
    int32_t rc = kResultSuccess;
    // In placed and tiled modes the miniature covers the whole area. When Place fails, the image
    // is left as rebuilt and no placed or tiled drawing is made.
    if (mode == kTracingPlaced || mode == kTracingTiled) {
        (void)mini->SetSize(pw, ph, 0);
        (void)mini->SetPosition(0, 0, 0);
        (void)mini->Prepare();
        (void)mini->RebuildImage();
        CTZ2TraceMiniature::CPlacement at;
        // A missing document record gives a canvas width of 0.
        const int32_t canvasWidth = document ? document->width : 0;
        auto* dst = dynamic_cast<CImage*>(mini->GetImage());
        if (dst && CTZ2TraceMiniature::Place(canvasWidth, pw, ph, image->width, image->height, factor,
                                             {offset[0], offset[1]}, &at)) {
            rc = mode == kTracingPlaced ? CTZ2TraceMiniature::DrawPlaced(dst, image, at)
                                        : CTZ2TraceMiniature::DrawTiled(dst, image, at);
        }
    } else {
        // The other modes size and position the miniature to FitRect, then scale the image into
        // it.
        const gCRect place = CTZ2TraceMiniature::FitRect(mode, pw, ph, image->width, image->height);
        (void)mini->SetSize(place.right - place.left, place.bottom - place.top, 0);
        (void)mini->SetPosition(place.left, place.top, 0);
        (void)mini->Prepare();
        if (mini->GetImage()) rc = gScaleImage(mini->GetImage(), image, true);
    }
    mini->Redraw(0);
    UpdateDragButtons(mode);
    return rc;
}

void CTZ2TraceControls::UpdateDragButtons(int32_t mode)
{
    CTZ2Control* move = FindControl(kMoveButtonId);
    CTZ2Control* scale = FindControl(kScaleButtonId);
    if (!move || !scale) return;
    if (mode < 0) mode = QueryMode();
    // Outside the placed modes both buttons are shown released and disabled.
    if (!IsPlacedMode(mode)) {
        for (CTZ2Control* c : {move, scale}) {
            (void)c->AnimatePress(0, 1, 0);
            (void)c->SetEnabled(0, 1, 1);
        }
        return;
    }
    (void)move->SetEnabled(1, 1, 1);
    (void)scale->SetEnabled(1, 1, 1);
    // dragKind starts as move the first time the buttons are enabled.
    if (dragKind == kTraceDragUnset) dragKind = kTraceDragMove;
    CTZ2Control* held = dragKind == kTraceDragMove ? move : scale;
    CTZ2Control* idle = dragKind == kTraceDragMove ? scale : move;
    (void)held->AnimatePress(1, 1, 1);
    (void)idle->ClearPress();
}

int32_t CTZ2TraceControls::OnControlClicked(CTZ2Control* control)
{
    if (!control) return kResultSuccess;
    switch (control->GetControlId()) {
    case kModeButtonId: {
        CTZ2PanelHost* backdrop = PanelHost();
        CTZ2PopupManager* menus = backdrop ? backdrop->GetPopupManager() : nullptr;
        if (!menus) return kResultSuccess;
        const int32_t mode = QueryMode();
        CMenuIdList disabled, ticked;
        // The reset item is disabled in the fit modes. Modes tick kTextTracingModeFirst + mode,
        // for example mode 2 ticks kTextTracingModeFirst + 2.
        if (mode >= 0 && !IsPlacedMode(mode)) (void)disabled.Add(kTextResetTracing);
        if (mode >= 0) (void)ticked.Add(kTextTracingModeFirst + mode);
        // The menu opens leftward and down from the button's bottom-right corner, in root
        // coordinates.
        gCPoint corner = control->GetWidget()->frameRect.BottomRight();
        if (CWidget* parent = control->GetWidget()->parent) parent->LocalToRootPoint(corner);
        COpenMenuRequest request;
        request.owner = this;
        request.resourceId = kModeMenuId;
        request.x = corner.x;
        request.y = corner.y;
        request.direction = kPopupLeftDown;
        request.disabledIds = &disabled;
        request.checkedIds = &ticked;
        (void)menus->OpenMenu(request);
        return kResultSuccess;
    }
    case kOpenButtonId:
        if (CTZ2PanelHost* backdrop = PanelHost()) (void)backdrop->LoadTracingImage();
        return kResultSuccess;
    case kMoveButtonId:
    case kScaleButtonId:
        // The pressed button becomes dragKind, and the buttons are redrawn from it.
        dragKind = control->GetControlId() == kMoveButtonId ? kTraceDragMove : kTraceDragScale;
        UpdateDragButtons(-1);
        return kResultSuccess;
    default:
        return kResultSuccess;
    }
}

int32_t CTZ2TraceControls::OnPopupChoice(int64_t itemId)
{
    // Ids from kTextTracingModeFirst up to, but not including, kTextResetTracing are modes; for
    // example kTextTracingModeFirst + 1 sends mode 1.
    if (itemId >= kTextTracingModeFirst && itemId < kTextResetTracing) {
        int32_t mode = int32_t(itemId - kTextTracingModeFirst);
        return SendToBackbone(kMsgTracingFit, this, gMessageValue(&mode));
    }
    if (itemId == kTextResetTracing) {
        // A reset sets scale 0.5 and offset (0, 0) inside one suspender; a failed scale send skips
        // the offset.
        gCUpdateSuspender guard(GetBackdrop());
        float scale = 0.5f;
        if (int32_t rc = SendToBackbone(kMsgTracingScale, this, gMessageValue(&scale))) return rc;
        int32_t offset[2] = {0, 0};
        return SendToBackbone(kMsgTracingOffset, this, gMessageValue(offset));
    }
    return kResultSuccess;
}

int32_t CTZ2TraceControls::OnRootKeyDown(int64_t user, CWidget* w, CWidget** handledBy, int32_t key)
{
    return gHideOnEnterOrEscape(gMessagePointer<CTZ2TraceControls>(user), w, handledBy, key);
}

int32_t CTZ2TraceControls::OnRootMessage(int64_t user, CWidget* w, uint32_t message, int64_t, int64_t point)
{
    auto* self = gMessagePointer<CTZ2TraceControls>(user);
    // Only a press outside the shown pane, in a placed mode, starts a drag.
    if (message != kMsgPressOutsideLeft || !w->IsShown()) return 0;
    const int32_t mode = self->QueryMode();
    if (!IsPlacedMode(mode)) return 0;
    // The drag counts from where the button went down (the press's point, in the pane's parent): a
    // press taken late keeps the way the pointer went since.
    const gCPoint pressed = gPressOnScreen(w->parent, gMessagePointer<const gCPoint>(point));
    // An unset dragKind starts nothing.
    if (self->dragKind == kTraceDragMove) (void)self->TrackMoveDrag(&pressed);
    else if (self->dragKind == kTraceDragScale) (void)self->TrackScaleDrag(&pressed);
    return 0;
}

float CTZ2TraceControls::DraggedScale(float value, int32_t dx)
{
    // dx is measured from the press, so returning to the press x restores the starting value.
    return std::clamp(value + float(dx) * kScalePerPixel, kScaleMin, kScaleMax);
}

namespace {

// A screen point taken into the pane root's coordinates and from there to the canvas's.
int32_t OnCanvas(CTZ2Pane* pane, CWidget* root, gCPoint p, gCFPoint* out)
{
    // Screen to root-local, then to the backdrop root's coordinates, which the backbone converts
    // to canvas coordinates in place.
    root->ScreenToLocalPoint(p);
    root->LocalToRootPoint(p);
    gCFPoint f{float(p.x), float(p.y)};
    const int32_t rc = pane->QueryBackbone(kMsgViewToCanvas, pane, gMessageValue(&f));
    *out = f;
    return rc;
}

// Captures the root and hands step each new pointer position (on the screen) from start while the
// primary button is held, up to where it came up (a non-zero answer ends the drag); the drag's own
// capture goes at the end, the modal pane's capture below it stays.
template <typename Step>
int32_t TrackHeld(CWidget* root, gCPoint start, Step step)
{
    // A nonzero result from step is kept and ends the drag, and TrackHeld returns it.
    int32_t rc = kResultSuccess;
    (void)gFollowHeldPointer({.backdrop = dynamic_cast<CBackdrop*>(root->GetRoot()), .capture = root}, start,
                             [&](gCPoint p, gCPoint) { return (rc = step(p)) == kResultSuccess; });
    return rc;
}

} // namespace

int32_t CTZ2TraceControls::TrackMoveDrag(const gCPoint* pressed)
{
    // The move is relative: each point adds its canvas distance from the press to the starting
    // offset.
    int32_t origin[2] = {0, 0};
    if (int32_t rc = QueryBackbone(kMsgTracingOffset, this, gMessageValue(origin))) return rc;
    // With no press point, gPressOnScreen is called with nulls.
    const gCPoint from = pressed ? *pressed : gPressOnScreen(nullptr, nullptr);
    gCFPoint start{};
    if (int32_t rc = OnCanvas(this, root, from, &start)) return rc;
    // Example: origin (10, -4), a press on the canvas at (100.4, 50.6) rounded to (100, 51), and
    // the pointer at (120.2, 40.0) rounded to (120, 40), send the offset (30, -15).
    const int32_t sx = int32_t(std::nearbyint(start.x));
    const int32_t sy = int32_t(std::nearbyint(start.y));
    return TrackHeld(root, from, [&](gCPoint p) -> int32_t {
        gCFPoint now{};
        if (int32_t rc = OnCanvas(this, root, p, &now)) return rc;
        int32_t offset[2] = {origin[0] + int32_t(std::nearbyint(now.x)) - sx,
                             origin[1] + int32_t(std::nearbyint(now.y)) - sy};
        return SendToBackbone(kMsgTracingOffset, this, gMessageValue(offset));
    });
}

int32_t CTZ2TraceControls::TrackScaleDrag(const gCPoint* pressed)
{
    float value = 0.5f;
    if (int32_t rc = QueryBackbone(kMsgTracingScale, this, gMessageValue(&value))) return rc;
    const gCPoint start = pressed ? *pressed : gPressOnScreen(nullptr, nullptr);
    return TrackHeld(root, start, [&](gCPoint p) -> int32_t {
        // Each point recomputes the scale from the starting value and the total x distance, so
        // nothing builds up from step to step.
        float scale = DraggedScale(value, p.x - start.x);
        return SendToBackbone(kMsgTracingScale, this, gMessageValue(&scale));
    });
}

int32_t CTZ2TraceControls::OnPreviewPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint*)
{
    auto* self = gMessagePointer<CTZ2TraceControls>(user);
    // The preview claims every press, even when it then does nothing.
    if (handledBy) *handledBy = w;
    CImage* image = nullptr;
    // Only a preview with no image loaded, and a successful query, offers to load one.
    if (self->QueryBackbone(kMsgGetTracingImage, self, gMessageValue(&image)) != 0 || image) return 0;
    // The image is loaded only when TrackWidgetPress returns true.
    if (CTZ2Control::TrackWidgetPress(w, CTZ2Control::kPrimaryButton)) self->LoadTracingImage();
    return 0;
}

void CTZ2TraceControls::LoadTracingImage()
{
    gCFRef file;
    const int32_t asked = CTZ2PanelHost::AskImageFile(&file);
    // A cancelled file dialog ends quietly; any other failure shows the not-chosen message.
    if (asked == kResultDialogCancelled) return;
    if (asked != 0) {
        CTZ2PanelHost::ShowFatalMessage(asked, kTextTracingNotChosen);
        return;
    }
    // Loading and showing the tracing run inside one update suspender.
    gCUpdateSuspender guard(GetBackdrop());
    if (int32_t rc = SendToBackbone(kMsgLoadTracingImage, this, gMessageValue(&file))) {
        CTZ2PanelHost::ShowTracingNotLoaded(rc, file.GetFullPath());
        return;
    }
    (void)SendToBackbone(kMsgShowTracing, this, 1);
    root->Flush();
}

int32_t CTZ2TraceControls::OnCloseHeartbeat(int64_t user, CWidget* w)
{
    auto* self = gMessagePointer<CTZ2TraceControls>(user);
    auto* backdrop = dynamic_cast<CBackdrop*>(w->GetRoot());
    // Every heartbeat of a shown pane refreshes the pane's pointer.
    if (self->root->IsShown())
        if (auto* host = dynamic_cast<CTZ2PaneHost*>(backdrop)) host->UpdatePaneCursor(self->root);
    auto* tween = dynamic_cast<CTimeStep*>(w->GetUserObject(0));
    if (!tween) return 0;
    const bool over = backdrop && backdrop->GetRolloverWidget() == w;
    const float target = over ? kCloseHover : 0.0f;
    // When hovering starts or ends, the old tween is replaced by a new one that starts from the
    // current value. It runs toward 80 with the in step or toward 0 with the out step, and the old
    // tween is deleted after the swap.
    if (tween->GetTarget() != target) {
        const float from = tween->IsRunning() ? tween->GetValue() : tween->GetCurrentValue();
        auto* turned = new CTimeStep(from, target, over ? kCloseInStep : kCloseOutStep, 1.0f, 1);
        (void)w->SetUserObject(0, turned);
        delete tween;
        tween = turned;
    }
    // The rounded value is written to the parent's overlay only when it differs, for example 79.6
    // becomes 80.
    const int32_t v = int32_t(std::nearbyint(tween->IsRunning() ? tween->GetValue() : tween->GetCurrentValue()));
    CWidget* parent = w->parent;
    CWidgetEffectBase* highlight = parent ? parent->GetEffectOverlay(kOverlayHighlight) : nullptr;
    if (highlight && highlight->GetOpacity() != v) (void)highlight->SetOpacity(v, 1);
    return 0;
}

int32_t CTZ2TraceControls::OnClosePress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint*)
{
    auto* self = gMessagePointer<CTZ2TraceControls>(user);
    if (handledBy) *handledBy = w;
    // The pane hides, with a sound, only when TrackWidgetPress returns true.
    if (!CTZ2Control::TrackWidgetPress(w, CTZ2Control::kPrimaryButton)) return 0;
    (void)self->SendToBackdrop(kMsgPlayInterfaceSound, self, 0);
    (void)self->Hide(1, 1, 0);
    return 0;
}
