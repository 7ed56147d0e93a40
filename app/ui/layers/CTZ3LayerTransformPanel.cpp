#include "app/ui/layers/CTZ3LayerTransformPanel.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CLayerManager.h"
#include "app/tools/engine/CToolBase.h"
#include "app/ui/layers/gNavigationHighlight.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/layers/gSidePanes.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/gPaneTabDrag.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/CTimer.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

// Messages the capture stack sends the root for a press outside the panel.
constexpr uint32_t kMsgPressOutsideLeft = 0xF0000005u;

// Layout: the first button 16 px in, 5 px between and under the navigation buttons, 20 px between
// the panel and the window's bottom edge; a text button at least 60 px wide and 10 px wider than
// its label.
constexpr int32_t kLeftPadding = 16;
constexpr int32_t kButtonGap = 5;
constexpr int32_t kBottomGap = 20;
constexpr int32_t kTextButtonMinimum = 60;
constexpr int32_t kTextButtonPadding = 10;
constexpr float kTextButtonHover = 128.0f;
constexpr int32_t kTextBlendMode = 5;
// The tab may take the panel right until this much of the tab is left inside the window.
constexpr int32_t kTabMargin = 3;

// The more button's highlight (overlay effect 1): its hover tween lives in the root's user object 5.
constexpr int32_t kHoverObject = 5;
constexpr int32_t kHighlightEffect = 1;
constexpr float kHighlightOn = 128.0f;
constexpr float kHoverInterval = 0.5f;
constexpr int32_t kShadeOpacity = 25;
constexpr uint32_t kHighlightColour = 0xFFDEFF00u;

// The undo and redo labels: clear when available, faint when not.
constexpr int32_t kLabelAvailable = 150;
constexpr int32_t kLabelUnavailable = 75;

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyCtrlZ = 26;
constexpr int32_t kKeyCtrlY = 25;

// The text id a control's id holds (text ids pass 2^31 and are kept in 32 bits).
int64_t TextIdOf(const CTZ2Control* control) { return int64_t(uint32_t(control->GetControlId())); }

CTZ3LayerTransformPanel* PanelOf(int64_t user) { return gMessagePointer<CTZ3LayerTransformPanel>(user); }

CEKXBackbone* DocumentController() { return dynamic_cast<CEKXBackbone*>(gGetBackboneTarget()); }

CTimeStep* HoverTween(const CWidget* root) { return root ? dynamic_cast<CTimeStep*>(root->GetUserObject(kHoverObject)) : nullptr; }

gCPoint Cursor()
{
    gCPoint p{};
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    return p;
}

bool ControlHeld()
{
    CAppBase* app = CAppBase::Get();
    return app && app->IsControlDown();
}

constexpr CNavigationButton kNavigationButtons[] = {{CTZ3LayerTransformPanel::kMoveButtonId, kToolMove},
                                                     {CTZ3LayerTransformPanel::kZoomButtonId, kToolZoom},
                                                     {CTZ3LayerTransformPanel::kRotateButtonId, kToolRotate}};

} // namespace

CTZ3LayerTransformPanel::CTZ3LayerTransformPanel()
{
    resourceId = kResourceId;
    tabId = kTabId;
    widgetKind = kPaneImWidget;
    // Held on the capture stack while open (through its fades as well), so that every press outside
    // it comes to the root and from there to the canvas.
    modal = 1;
}

CTZ3LayerTransformPanel::~CTZ3LayerTransformPanel()
{
    gDeleteControls(&controls);
    history.Release();
}

CTZ3Renderer* CTZ3LayerTransformPanel::Renderer() const
{
    CEKXBackbone* backbone = DocumentController();
    return backbone ? backbone->GetRenderer() : nullptr;
}

CCanvas* CTZ3LayerTransformPanel::Canvas() const
{
    CEKXBackbone* backbone = DocumentController();
    return backbone ? backbone->GetCanvas() : nullptr;
}

// ---- Creation and layout ----

CTZ2Button* CTZ3LayerTransformPanel::BindButton(CWidget* widget, int32_t id)
{
    auto* button = new CTZ2Button();
    if (button->Attach(widget, this, nullptr, id) != kResultSuccess || controls.Add(button) != kResultSuccess) {
        delete button;
        return nullptr;
    }
    return button;
}

void CTZ3LayerTransformPanel::AddSeparator(int32_t* x)
{
    CWidget* separator = CImWidget::CreateByID(kSeparatorId, nullptr, nullptr);
    if (!separator) return;
    if (root->InsertChild(separator, 0) != kResultSuccess) {
        delete separator;
        return;
    }
    (void)separator->SetX(*x, 0);
    *x += separator->GetWidth();
}

void CTZ3LayerTransformPanel::AddTextButtons(int32_t* x)
{
    CTextList* list = CTextList::CreateByID(kTextListId, nullptr, nullptr);
    if (!list) return;
    const gCString tilde(u"~");
    for (int32_t row = 0; row < list->Count(); ++row) {
        CWidget* button = CCoWidget::CreateByID(kTextButtonId, nullptr, nullptr);
        if (!button) continue;
        if (root->InsertChild(button, 0) != kResultSuccess) {
            delete button;
            continue;
        }
        // Only the label before "~" shows; what follows names a shortcut.
        gCString label = list->GetText(row);
        gCString head;
        gCString tail;
        if (label.SplitFirst(head, tail, tilde, false) == kResultSuccess && head.Length() < label.Length())
            label = head;
        const int32_t id = list->GetID(row);
        button->SetID(id);
        if (auto* co = dynamic_cast<CCoWidget*>(button)) (void)co->SetBlendMode(kTextBlendMode, 1);
        if (auto* text = dynamic_cast<CTxWidget*>(button->GetChild(0))) {
            (void)text->SetText(label, 1, 1);
            (void)button->SetWidth(std::max(kTextButtonMinimum, text->GetWidth() + kTextButtonPadding), 0);
            (void)text->SetX((button->GetWidth() - text->GetWidth()) / 2, 0);
        }
        (void)button->SetX(*x, 0);
        *x = button->frameRect.right;
        if (CTZ2Button* control = BindButton(button, id)) control->hoverOpacity = kTextButtonHover;
        AddSeparator(x);
    }
    delete list;
}

int32_t CTZ3LayerTransformPanel::OnCreate()
{
    if (!root) return kResultResourceNotFound;
    const int64_t self = gMessageValue(this);
    (void)root->SetKeyDownHandler(&CTZ3LayerTransformPanel::OnKeyDown, self);
    (void)root->SetMessageHandler(&CTZ3LayerTransformPanel::OnOutsideMessage, self);
    (void)root->SetHeartbeatHandler(&CTZ3LayerTransformPanel::OnHeartbeat, self);
    if (tab) (void)tab->SetLButtonDownHandler(&CTZ3LayerTransformPanel::OnTabPress, self);

    int32_t x = kLeftPadding;
    for (int32_t i = 0; i < 3; ++i) {
        CWidget* well = root->FindById(kFirstWellId + i);
        if (!well) continue;
        const gCPoint at{x, root->GetHeight() - (well->GetHeight() + kButtonGap)};
        (void)well->SetPositionPoint(at, 0);
        if (CWidget* button = root->FindById(kMoveButtonId + i)) {
            (void)button->SetPositionPoint(at, 0);
            (void)BindButton(button, -1);
        }
        x += well->GetWidth() + kButtonGap;
    }
    AddSeparator(&x);
    AddTextButtons(&x);

    gCRect besideMore{};
    if (CWidget* more = root->FindById(kMoreButtonId)) {
        moreButton = BindButton(more, -1);
        if (!moreButton) {
            more->SetShown(0, 0);
        } else {
            // The button itself never brightens: the overlay highlight shows the hover.
            moreButton->hoverOpacity = float(more->GetOpacity());
            (void)more->SetX(x, 0);
            besideMore = {0, 0, x, root->GetHeight()};
            x = more->frameRect.right;
            auto* tween = new CTimeStep(0.0f, 0.0f, kHoverInterval, 1.0f, 1);
            if (!root->SetUserObject(kHoverObject, tween)) delete tween;
        }
    }

    (void)root->SetWidth(x, 0);
    if (CWidget* parent = root->parent) {
        (void)root->SetPositionPoint(
            {(parent->GetWidth() - root->GetWidth()) / 2, parent->GetHeight() - (root->GetHeight() + kBottomGap)}, 0);
    }

    CImage* frame = gGetImageResource(kFrameImageId, nullptr, nullptr);
    if (!frame) return kResultResourceNotFound;
    CImWidget* target = nullptr;
    int32_t code = kResultSuccess;
    CImageBase* image = gClearedRootImage(root, &target, &code);
    if (!image) return code;
    if (int32_t rc = gDrawNineSlice(image, frame, true)) return rc;
    (void)target->RefreshEffects(0);

    if (auto* shade = new CWidgetEffectGradient()) {
        (void)shade->SetOpacity(kShadeOpacity, 0);
        (void)shade->gradient.SetPoint(0xFFFFFFFFu, 0.0f);
        (void)shade->gradient.SetPoint(0xFF000000u, 1.0f);
        if (root->AttachEffectOver(shade, 0, 0) != kResultSuccess) delete shade;
    }
    if (auto* highlight = new CWidgetEffectGradient()) {
        (void)highlight->SetBlend(1, 0);
        (void)highlight->SetOpacity(0, 0);
        (void)highlight->gradient.SetPoint(kHighlightColour, 0.0f);
        (void)highlight->gradient.SetPoint(kHighlightColour, 1.0f);
        if (root->AttachEffectOver(highlight, kHighlightEffect, 0) != kResultSuccess) delete highlight;
        else (void)highlight->InvalidateRect(besideMore, 0);
    }
    return kResultSuccess;
}

gCPoint CTZ3LayerTransformPanel::ClampPosition(gCPoint at, int32_t parentWidth, int32_t parentHeight) const
{
    const int32_t tabWidth = tab ? tab->GetWidth() : 0;
    at.x = std::max(std::min(at.x, parentWidth - (tabWidth + kTabMargin)), 0);
    at.y = std::max(std::min(at.y, parentHeight - root->GetHeight()), 0);
    return at;
}

int32_t CTZ3LayerTransformPanel::OnLayout(gCPoint, int32_t flush)
{
    CBackdrop* backdrop = GetBackdrop();
    if (!root || !backdrop) return kResultSuccess;
    const gCPoint at = ClampPosition(root->GetPosition(), backdrop->GetWidth(), backdrop->GetHeight());
    if (at == root->GetPosition()) return kResultSuccess;
    return root->SetPositionPoint(at, flush);
}

// ---- Showing and hiding ----

void CTZ3LayerTransformPanel::ResetHover()
{
    if (CTimeStep* tween = HoverTween(root)) {
        tween->JumpTo(0.0f);
        tween->Retarget(0.0f);
    }
    if (CWidgetEffectBase* highlight = root ? root->GetEffectOverlay(kHighlightEffect) : nullptr)
        (void)highlight->SetOpacity(0, 0);
    for (CTZ2Control* control : controls) (void)control->ResetState();
}

void CTZ3LayerTransformPanel::SetNavigationTarget(float target)
{
    CToolPropertyValue property{kTextTransformTarget, target};
    (void)SendToBackbone(kMsgToolProperty, this, gMessageValue(&property));
}

int32_t CTZ3LayerTransformPanel::OnShowing(int32_t, int32_t, int64_t param)
{
    ResetHover();
    previousTool = 0;
    (void)QueryBackbone(kMsgGetToolId, this, gMessageValue(&previousTool));
    targetLayer = int32_t(param);

    // A hidden layer is shown, so that the user sees what moves (every layer: each as it is).
    LayerValueRecord visible{targetLayer};
    if (targetLayer >= 0 && QueryBackbone(kMsgLayerVisibility, this, gMessageValue(&visible)) == kResultSuccess &&
        visible.floatValue == 0.0f) {
        visible.floatValue = 1.0f;
        (void)SendToBackbone(kMsgLayerVisibility, this, gMessageValue(&visible));
    }

    (void)SendToBackbone(kMsgToolSelected, this, kToolMove);
    SetNavigationTarget(float(targetLayer));
    history.Release();
    historyIndex = -1;
    PushHistory(0);

    int32_t hide = 0;
    if (int32_t rc = SendToBackdrop(kMsgHideOrRestorePanes, this, gMessageValue(&hide))) {
        // The panel does not open: the canvas goes back to how it was.
        SetNavigationTarget(kNavigationTargetView);
        (void)SendToBackbone(kMsgToolSelected, this, previousTool);
        history.Release();
        historyIndex = -1;
        return rc;
    }
    return kResultSuccess;
}

int32_t CTZ3LayerTransformPanel::OnHidingVeto(int32_t, int32_t, int64_t param)
{
    // The pane base lets the capture go once the hide goes on.
    history.Release();
    historyIndex = -1;
    (void)SendToBackbone(kMsgEndLayerTransform, this, param == kTextOk ? 1 : 0);
    SetNavigationTarget(kNavigationTargetView);
    (void)SendToBackbone(kMsgToolSelected, this, previousTool);
    int32_t restore = 1;
    return SendToBackdrop(kMsgHideOrRestorePanes, this, gMessageValue(&restore));
}

// ---- History ----

void CTZ3LayerTransformPanel::PushHistory(int32_t flush)
{
    CTZ3Renderer* renderer = Renderer();
    if (!renderer) return;
    if (historyIndex < history.Count() - 1) (void)history.SetCount(std::max(historyIndex + 1, 0));
    TransformState state;
    renderer->GetTransform(&state);
    (void)history.Add(state);
    historyIndex = history.Count() - 1;
    UpdateUndoButtons(flush);
}

int32_t CTZ3LayerTransformPanel::ShowTransform(int32_t redraw)
{
    CTZ3Renderer* renderer = Renderer();
    CCanvas* canvas = Canvas();
    gCRect whole{};
    if (canvas->image) whole = {0, 0, canvas->image->width, canvas->image->height};
    if (int32_t rc = renderer->OnTransformChanged(canvas->image, canvas, whole, targetLayer, 0)) return rc;
    InvalidatePainting(redraw);
    return kResultSuccess;
}

void CTZ3LayerTransformPanel::InvalidatePainting(int32_t redraw)
{
    // The whole of the painting's place in the view, wherever it lies and however it is zoomed: the
    // layer may have moved anywhere on it. The canvas takes the rectangle from that place's corner.
    CCanvas* canvas = Canvas();
    if (!canvas) return;
    gCRect view{};
    (void)canvas->GetViewRect(&view);
    canvas->InvalidateRect(view - view.TopLeft(), redraw);
}

int32_t CTZ3LayerTransformPanel::SettleTransform(uint32_t now, bool resting)
{
    CTZ3Renderer* renderer = Renderer();
    CCanvas* canvas = Canvas();
    if (!renderer || !canvas) return kResultSuccess;
    if (renderer->transformPreviewSteps != seenPreviewSteps) {
        seenPreviewSteps = renderer->transformPreviewSteps;
        seenPreviewAt = now;
    }
    if (!renderer->IsTransformPreviewRough()) return kResultSuccess;
    if (resting && now - seenPreviewAt < kRestMilliseconds) {
        // The loops sleep until the rest is long enough for the exact preview.
        if (CBackdrop* backdrop = GetBackdrop()) backdrop->WantHeartbeatAt(seenPreviewAt + kRestMilliseconds);
        return kResultSuccess;
    }
    // At rest a step a tick: the part in view is shown exact before the rest is made. After a drag the
    // whole is made at once, as it is recorded next.
    bool viewChanged = false;
    int32_t rc = renderer->SettleTransformPreview(canvas->image, canvas, &viewChanged);
    if (rc == kResultSuccess && !resting && renderer->IsTransformPreviewRough()) {
        bool restChanged = false;
        rc = renderer->SettleTransformPreview(canvas->image, canvas, &restChanged);
        viewChanged = viewChanged || restChanged;
    }
    // The settle's own steps are no movement of the pointer.
    seenPreviewSteps = renderer->transformPreviewSteps;
    if (rc != kResultSuccess) return rc;
    if (renderer->IsTransformPreviewRough()) {
        if (CBackdrop* backdrop = GetBackdrop()) backdrop->WantHeartbeatAt(now);
    }
    if (viewChanged) InvalidatePainting(1);
    return kResultSuccess;
}

int32_t CTZ3LayerTransformPanel::StepHistory(int32_t back)
{
    CTZ3Renderer* renderer = Renderer();
    if (!renderer || !Canvas()) return kResultSuccess;
    if (back) {
        if (historyIndex < 1) return kResultSuccess;
        --historyIndex;
    } else {
        if (historyIndex >= history.Count() - 1) return kResultSuccess;
        ++historyIndex;
    }
    UpdateUndoButtons(0);
    renderer->SetTransform(history[historyIndex]);
    return ShowTransform(1);
}

int32_t CTZ3LayerTransformPanel::ToggleFlip(int32_t horizontal, int32_t redraw)
{
    CTZ3Renderer* renderer = Renderer();
    if (!renderer || !Canvas()) return kResultSuccess;
    int32_t& flip = horizontal ? renderer->transform.flag0 : renderer->transform.flag1;
    flip = flip ? 0 : 1;
    PushHistory(0);
    return ShowTransform(redraw);
}

void CTZ3LayerTransformPanel::UpdateUndoButtons(int32_t flush)
{
    // A label whose look changes is shown at once: after a key nothing else paints the panel.
    bool changed = false;
    for (CTZ2Control* control : controls) {
        const int64_t id = TextIdOf(control);
        if (id != kTextUndo && id != kTextRedo) continue;
        const bool available = id == kTextUndo ? historyIndex != 0 : historyIndex < history.Count() - 1;
        CWidget* label = control->GetWidget()->GetChild(0);
        const int32_t opacity = available ? kLabelAvailable : kLabelUnavailable;
        if (label && label->GetOpacity() != opacity) {
            label->SetOpacity(opacity, 0);
            changed = true;
        }
        if (available) (void)control->ClearPress();
        else (void)control->AnimatePress(0, 1, 0);
    }
    if ((flush || changed) && root) root->Flush();
}

// ---- Buttons, menu and keys ----

void CTZ3LayerTransformPanel::HighlightNavigationTool(int32_t toolId, int32_t redraw)
{
    // The text buttons keep their own state (undo and redo show whether they are available).
    gHighlightNavigationTool(controls, kNavigationButtons, toolId, redraw, eNavigationClear::kNavigationOnly, root);
}

int32_t CTZ3LayerTransformPanel::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
{
    switch (message) {
    case kMsgToolSelected:
        HighlightNavigationTool(int32_t(value), 1);
        return kResultSuccess;
    case kMsgControlReleased: {
        auto* control = dynamic_cast<CTZ2Control*>(sender);
        if (!control || std::find(controls.begin(), controls.end(), control) == controls.end()) return kResultSuccess;
        return OnButtonClicked(control);
    }
    case kMsgPopupItemChosen: {
        if (!sender) return kResultSuccess;
        CTZ2PanelHost* backdrop = PanelHost();
        if (backdrop && backdrop->GetPopupManager() && backdrop->GetPopupManager()->MenuIdOf(sender) != kMenuId)
            return kResultSuccess;
        // A row that did its work is a handled choice: a non-zero answer makes the popup manager
        // report the choice as failed.
        return OnMenuItem(value);
    }
    default:
        return kResultSuccess;
    }
}

int32_t CTZ3LayerTransformPanel::OnButtonClicked(CTZ2Control* control)
{
    const int64_t id = TextIdOf(control);
    if (const int32_t tool = gNavigationToolOf(kNavigationButtons, control->GetControlId()))
        return SendToBackbone(kMsgToolSelected, this, tool);
    switch (id) {
    case kMoreButtonId: {
        CTZ2PanelHost* backdrop = PanelHost();
        if (!backdrop || !backdrop->GetPopupManager()) return kResultSuccess;
        CWidget* widget = control->GetWidget();
        gCPoint corner = widget->frameRect.BottomRight();
        if (widget->parent) widget->parent->LocalToRootPoint(corner);
        COpenMenuRequest request;
        request.owner = this;
        request.resourceId = kMenuId;
        request.x = corner.x + 5;
        request.y = corner.y;
        request.direction = kPopupRightUp;
        request.userValue = kMoreButtonId;
        (void)backdrop->GetPopupManager()->OpenMenu(request);
        return kResultSuccess;
    }
    case kTextCancel:
    case kTextOk:
        (void)Hide(1, 1, id);
        return kResultSuccess;
    case kTextUndo:
    case kTextRedo:
        (void)StepHistory(id == kTextUndo ? 1 : 0);
        return kResultSuccess;
    default:
        return kResultSuccess;
    }
}

int32_t CTZ3LayerTransformPanel::OnMenuItem(int64_t item)
{
    switch (item) {
    case kTextZoomIn: (void)SendToBackbone(kMsgZoomIn, this, 0); break;
    case kTextZoomOut: (void)SendToBackbone(kMsgZoomOut, this, 0); break;
    case kTextActualSize: {
        // The stencils stay away while the view changes under them.
        float actual = 1.0f;
        (void)SendToBackbone(kMsgViewChange, this, 0);
        (void)SendToBackbone(kMsgZoom, this, gMessageValue(&actual));
        (void)SendToBackbone(kMsgViewChange, this, 1);
        break;
    }
    case kTextFlipHorizontally: (void)ToggleFlip(1, 1); break;
    case kTextFlipVertically: (void)ToggleFlip(0, 1); break;
    default: break;
    }
    return kResultSuccess;
}

int32_t CTZ3LayerTransformPanel::OnKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    CTZ3LayerTransformPanel* panel = PanelOf(user);
    if (handledBy) *handledBy = widget;
    switch (key) {
    case kKeyEnter: return panel->Hide(1, 1, kTextOk);
    case kKeyEscape: return panel->Hide(1, 1, 0);
    case '+': (void)panel->SendToBackbone(kMsgZoomIn, panel, 0); break;
    case '-': (void)panel->SendToBackbone(kMsgZoomOut, panel, 0); break;
    case 'H':
    case 'h': (void)panel->ToggleFlip(1, 1); break;
    case 'V':
    case 'v': (void)panel->ToggleFlip(0, 1); break;
    case 'M':
    case 'm': (void)panel->SendToBackbone(kMsgToolSelected, panel, kToolMove); break;
    case 'R':
    case 'r': (void)panel->SendToBackbone(kMsgToolSelected, panel, kToolRotate); break;
    case 'Z':
    case 'z':
        if (ControlHeld()) (void)panel->StepHistory(1);
        else (void)panel->SendToBackbone(kMsgToolSelected, panel, kToolZoom);
        break;
    case kKeyCtrlZ: (void)panel->StepHistory(1); break;
    case 'Y':
    case 'y':
        if (ControlHeld()) (void)panel->StepHistory(0);
        break;
    case kKeyCtrlY: (void)panel->StepHistory(0); break;
    default: break;
    }
    return kResultSuccess;
}

// ---- Pointer ----

int32_t CTZ3LayerTransformPanel::OnOutsideMessage(int64_t user, CWidget* widget, uint32_t message, int64_t,
                                                  int64_t point)
{
    CTZ3LayerTransformPanel* panel = PanelOf(user);
    // Only a left press drags the layer; the canvas's drag loop sees its own release.
    if (message != kMsgPressOutsideLeft) return kResultSuccess;
    CCanvas* canvas = panel->Canvas();
    if (!canvas || !canvas->view) return kResultSuccess;
    // The drag counts from where the button went down (the press's point, in the captured pane's
    // parent): a press taken late, on a busy moment, keeps the way the pointer went since.
    gCPoint at{};
    if (const gCPoint* pressed = gMessagePointer<const gCPoint>(point)) {
        at = *pressed;
        if (widget && widget->parent) widget->parent->LocalToRootPoint(at);
        canvas->view->RootToLocalPoint(at);
    } else {
        at = Cursor();
        canvas->view->ScreenToLocalPoint(at);
    }
    CWidget* handled = nullptr;
    (void)CCanvas::OnButtonDown(gMessageValue(canvas), canvas->view, &handled, &at);
    // What the drag left is shown whole before it is recorded: the state OK would apply.
    (void)panel->SettleTransform(gGetMilliseconds(), false);
    panel->PushHistory(1);
    return kResultSuccess;
}

int32_t CTZ3LayerTransformPanel::OnHeartbeat(int64_t user, CWidget* widget)
{
    CTZ3LayerTransformPanel* panel = PanelOf(user);
    // Ticks run inside the canvas's drag loop too: a pointer held still gets the exact preview.
    (void)panel->SettleTransform(gGetMilliseconds(), true);
    CTimeStep* tween = HoverTween(widget);
    if (!panel->moreButton || !tween) return kResultSuccess;
    CBackdrop* backdrop = panel->GetBackdrop();
    const bool over = backdrop && backdrop->GetRolloverWidget() == panel->moreButton->GetWidget();
    const float target = over ? kHighlightOn : 0.0f;
    if (tween->GetTarget() != target) tween->Retarget(target);
    const float value = tween->IsRunning() ? tween->GetValue() : tween->GetCurrentValue();
    const int32_t opacity = int32_t(std::nearbyint(value));
    CWidgetEffectBase* highlight = widget->GetEffectOverlay(kHighlightEffect);
    if (highlight && highlight->GetOpacity() != opacity) highlight->SetOpacityForward(opacity, 1);
    return kResultSuccess;
}

int32_t CTZ3LayerTransformPanel::OnTabPress(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ3LayerTransformPanel* panel = PanelOf(user);
    if (handledBy) *handledBy = tabWidget;
    CWidget* root = panel->root;
    if (!root) return kResultSuccess;
    // The panel's own placing: its tab stays reachable at the right edge.
    return gDragPaneByTab(root, tabWidget, panel->GetBackdrop(), local, [panel, root](gCPoint p) {
        const int32_t parentW = root->parent ? root->parent->GetWidth() : p.x;
        const int32_t parentH = root->parent ? root->parent->GetHeight() : p.y;
        (void)root->SetPositionPoint(panel->ClampPosition(p, parentW, parentH), 1);
    });
}
