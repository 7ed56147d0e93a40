#include "app/ui/layers/CTZ3Toolbox.h"

#include <algorithm>
#include <cmath>

#include "app/tools/engine/CToolBase.h"
#include "app/ui/layers/gNavigationHighlight.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/layers/gSidePanes.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kNavigationCount = 3;
constexpr int32_t kFeatureCount = 2;
// Layout steps: the first button 5 px in, 5 px between buttons, buttons 8 px above the bottom, 4 px
// after the divider, 5 px after the last panel.
constexpr int32_t kLeftPadding = 5;
constexpr int32_t kButtonGap = 5;
constexpr int32_t kBottomPadding = 8;
constexpr int32_t kDividerGap = 4;
constexpr int32_t kRightPadding = 5;
// A feature panel is at least this wide, and its label's width plus this.
constexpr int32_t kPanelMinimumWidth = 60;
constexpr int32_t kPanelLabelPadding = 10;
// Japanese labels: larger and higher.
constexpr float kJapaneseLabelPoints = 12.0f;
constexpr int32_t kJapaneseLabelTop = -6;
// The rise of a feature button: one pixel per 10 ms, shaped.
constexpr float kRiseInterval = 10.0f;
constexpr float kRiseShape = 0.75f;
// The tab's drag may take the pane this far over the neighbouring panes.
constexpr int32_t kDragOverlap = 15;
// The value of the tracing display command that toggles it.
constexpr int64_t kTracingToggle = 2;
constexpr CNavigationButton kNavigationButtons[] = {{CTZ3Toolbox::kMoveButtonId, kToolMove},
                                                     {CTZ3Toolbox::kRotateButtonId, kToolRotate},
                                                     {CTZ3Toolbox::kZoomButtonId, kToolZoom}};

CTZ3Toolbox* PaneOf(int64_t user) { return gMessagePointer<CTZ3Toolbox>(user); }

int32_t RootWidthOf(const CTZ2Pane* pane) { return pane && pane->root ? pane->root->GetWidth() : 0; }

// The root width of one of the host's panes beside the toolbox (0 without it).
int32_t PanelWidth(const CTZ2Pane& pane, CTZ2PanelHost::ePanel panel)
{
    const CTZ2PanelHost* host = pane.PanelHost();
    return host ? RootWidthOf(host->FindPanel(panel)) : 0;
}

int32_t ToolPickerWidth(const CTZ2Pane& pane) { return PanelWidth(pane, CTZ2PanelHost::ePanel::kToolPicker); }
int32_t ColourPickerWidth(const CTZ2Pane& pane) { return PanelWidth(pane, CTZ2PanelHost::ePanel::kColourPicker); }

// The host's menu bar with its root, or null.
const CTZ2Pane* HangingMenuBar(const CTZ2Pane& pane)
{
    const CTZ2PanelHost* host = pane.PanelHost();
    const CTZ2Pane* menuBar = host ? host->FindPanel(CTZ2PanelHost::ePanel::kMenuBar) : nullptr;
    return menuBar && menuBar->root ? menuBar : nullptr;
}

// The centre the pane hangs from: the menu bar's, whose well takes the collapsed pane, else the
// window's.
int32_t HangingCentre(const CTZ2Pane& pane, const CBackdrop* window)
{
    if (const CTZ2Pane* menuBar = HangingMenuBar(pane)) return menuBar->root->frameRect.Centre().x;
    return window->frameRect.Centre().x;
}

} // namespace

CTZ3Toolbox::CTZ3Toolbox()
{
    // Collapsing moves the pane up only; the x values follow the root wherever it is laid out.
    // Open, it hangs below the menu bar (36 high at y -6); collapsed, its tab stays in the bar's well.
    const float expanded[2] = {0.0f, 30.0f};
    const float collapsed[2] = {0.0f, -48.0f};
    gSetUpSidePane(this, kResourceId, kTabWidgetId, expanded, collapsed, &controls);
}

CTZ3Toolbox::~CTZ3Toolbox() { gDeleteControls(&controls); }

// ---- Creation and layout ----

bool CTZ3Toolbox::BindButton(CWidget* widget)
{
    auto* button = new CTZ2Button();
    if (!button) return false;
    if (button->Attach(widget, this, nullptr, -1) != kResultSuccess || controls.Add(button) != kResultSuccess) {
        delete button;
        return false;
    }
    return true;
}

void CTZ3Toolbox::KeepX()
{
    expandedX = collapsedX = float(root->GetPosition().x);
}

int32_t CTZ3Toolbox::OnCreate()
{
    if (!root) return kResultResourceNotFound;
    if (tab) (void)tab->SetLButtonDownHandler(&CTZ3Toolbox::OnToolboxTabPress, gMessageValue(this));

    int32_t x = kLeftPadding;
    for (int32_t i = 0; i < kNavigationCount; ++i) {
        CWidget* back = root->FindById(kFirstNavigationBackId + i);
        if (!back) continue;
        const int32_t y = root->GetHeight() - (back->GetHeight() + kBottomPadding);
        (void)back->SetPosition(x, y, 0);
        if (CWidget* button = root->FindById(kMoveButtonId + i)) {
            (void)button->SetPosition(x, y, 0);
            (void)BindButton(button);
        }
        x += kButtonGap + back->GetWidth();
    }
    if (CWidget* divider = root->FindById(kDividerId)) {
        (void)divider->SetX(x, 0);
        x += divider->GetWidth();
    }
    x += kDividerGap;

    CAppBase* app = CAppBase::Get();
    for (int32_t i = 0; i < kFeatureCount; ++i) {
        CWidget* panel = root->FindById(kFirstFeaturePanelId + i);
        if (!panel) continue;
        (void)panel->SetX(x, 0);
        if (auto* label = dynamic_cast<CTxWidget*>(panel->FindById(kPanelLabelId))) {
            const gCString text = app ? app->GetString(panel->GetID(), 0) : gCString(u"%");
            if (text.View().starts_with(u"%")) {
                label->SetShown(0, 1);
            } else {
                if (gInterfaceLanguageTextId() == kTextLanguageJapanese) {
                    (void)label->SetPointSize(kJapaneseLabelPoints, 1, 0);
                    (void)label->SetY(kJapaneseLabelTop, 0);
                }
                (void)label->SetText(text, 1, 0);
                const int32_t width = std::max(kPanelMinimumWidth, label->GetWidth() + kPanelLabelPadding);
                if (width != panel->GetWidth()) (void)panel->SetWidth(width, 0);
            }
        }
        if (CWidget* button = panel->FindById(kStencilButtonId + i)) {
            CWidgetPlacement* placement = button->GetPlacement();
            placement->ypsd = 0;
            placement->ygrd = 0;
            if (BindButton(button)) {
                const float top = float(button->GetPosition().y);
                auto* rise = new CTimeStep(top, top, kRiseInterval, 1.0f, 1);
                // The button rises under a hovering pointer: a press on it or on its panel is a click
                // when released anywhere in the panel, wherever the button has moved meanwhile.
                (void)panel->SetLButtonDownHandler(&CTZ3Toolbox::OnFeaturePanelPress, gMessageValue(this));
                (void)button->SetLButtonDownHandler(&CTZ3Toolbox::OnFeaturePanelPress, gMessageValue(this));
                if (rise) {
                    rise->SetEaseMode(kEaseBias);
                    rise->SetShape(kRiseShape);
                    if (button->SetUserObject(0, rise)) {
                        (void)button->SetHeartbeatHandler(&CTZ3Toolbox::OnFeatureButtonHeartbeat, gMessageValue(this));
                        (void)button->SetUserValue(0, button->GetPosition().y);
                    } else {
                        delete rise;
                    }
                }
            }
        }
        x += panel->GetWidth();
    }
    x += kRightPadding;
    (void)root->SetWidth(x, 0);
    if (CBackdrop* backdrop = GetBackdrop()) (void)root->SetX(HangingCentre(*this, backdrop) - root->GetWidth() / 2, 0);
    KeepX();
    return BuildBackground();
}

int32_t CTZ3Toolbox::BuildBackground()
{
    if (!root) return kResultSuccess;
    CImage* left = gGetCachedImageResource<CImage>(kLeftImageId, nullptr, nullptr);
    CImage* right = gGetCachedImageResource<CImage>(kRightImageId, nullptr, nullptr);
    CImage* middle = gGetCachedImageResource<CImage>(kMiddleImageId, nullptr, nullptr);
    if (!left || !right || !middle) return kResultResourceNotFound;
    CImWidget* target = nullptr;
    int32_t code = kResultSuccess;
    CImageBase* image = gClearedRootImage(root, &target, &code);
    if (!image) return code;
    const int32_t w = image->width;
    const int32_t h = image->height;
    const struct {
        CImage* source;
        gCRect area;
        bool tiled;
    } pieces[] = {
        {left, {0, h - left->height, left->width, h}, false},
        {right, {w - right->width, h - right->height, w, h}, false},
        {middle, {left->width, h - middle->height, w - right->width, h}, true},
    };
    for (const auto& piece : pieces) {
        if (piece.area.right <= piece.area.left || piece.area.bottom <= piece.area.top) continue;
        CImNav to(image, &piece.area);
        CImNav from(piece.source, nullptr);
        if (!to.pixels || !from.pixels) return kResultCreateFailed;
        const int32_t rc = piece.tiled ? gTileNav(&to, &from, 0) : gCopyNav(&to, &from);
        if (rc != kResultSuccess) return rc;
    }
    (void)target->CompressImage();
    return target->RefreshEffects(0);
}

int32_t CTZ3Toolbox::OnLayout(gCPoint oldSize, int32_t flush)
{
    CBackdrop* backdrop = GetBackdrop();
    if (!root || !backdrop || oldSize.x <= 0) return kResultSuccess;
    const int32_t width = backdrop->GetWidth();
    const int32_t leftBound = ToolPickerWidth(*this);
    const int32_t rightBound = width - ColourPickerWidth(*this) - root->GetWidth();
    const float fraction = float(root->frameRect.Centre().x) / float(oldSize.x);
    const bool hanging = HangingMenuBar(*this) != nullptr;
    const int32_t centre = hanging ? HangingCentre(*this, backdrop) : int32_t(std::nearbyint(float(width) * fraction));
    int32_t x = centre - root->GetWidth() / 2;
    // The left bound wins when the window is too narrow for both.
    x = std::max(std::min(x, rightBound), leftBound);
    const int32_t rc = root->SetX(x, flush);
    KeepX();
    return rc;
}

// ---- Messages ----

int32_t CTZ3Toolbox::NavigationButtonOf(int32_t toolId) { return gNavigationButtonOf(kNavigationButtons, toolId); }

void CTZ3Toolbox::HighlightNavigationTool(int32_t toolId, int32_t redraw)
{
    // The feature buttons lose their press too.
    gHighlightNavigationTool(controls, kNavigationButtons, toolId, redraw, eNavigationClear::kEveryControl, root);
}

int32_t CTZ3Toolbox::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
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
    case kMsgPopupItemChosen:
        return OnTracingMenuItem(sender, value);
    default:
        return kResultSuccess;
    }
}

int32_t CTZ3Toolbox::OnButtonClicked(CTZ2Control* control)
{
    switch (control->GetControlId()) {
    case kMoveButtonId: return SendToBackbone(kMsgToolSelected, this, kToolMove);
    case kZoomButtonId: return SendToBackbone(kMsgToolSelected, this, kToolZoom);
    case kRotateButtonId: return SendToBackbone(kMsgToolSelected, this, kToolRotate);
    case kStencilButtonId:
        if (CTZ2PanelHost* backdrop = PanelHost()) (void)backdrop->ShowFrisketPicker();
        return kResultSuccess;
    case kTracingButtonId:
        if (HasTracingImage()) (void)OpenTracingMenu(control->GetWidget());
        else if (CTZ2PanelHost* backdrop = PanelHost()) (void)backdrop->LoadTracingImage();
        return kResultSuccess;
    default:
        return kResultSuccess;
    }
}

int32_t CTZ3Toolbox::AskFlag(uint32_t message)
{
    int32_t flag = 0;
    if (QueryBackbone(message, this, gMessageValue(&flag)) != kResultSuccess) return 0;
    return flag;
}

bool CTZ3Toolbox::HasTracingImage()
{
    // The canvas answers with the image itself.
    CImage* tracing = nullptr;
    (void)QueryBackbone(kMsgGetTracingImage, this, gMessageValue(&tracing));
    return tracing != nullptr;
}

int32_t CTZ3Toolbox::OpenTracingMenu(CWidget* widget)
{
    CTZ2PanelHost* backdrop = PanelHost();
    if (!widget || !backdrop || !backdrop->GetPopupManager()) return kResultCreateFailed;
    gCPoint at = widget->frameRect.Centre();
    if (widget->parent) widget->parent->LocalToRootPoint(at);

    CMenuIdList unavailable;
    if (!HasTracingImage()) {
        for (int64_t item :
             {kTextRemoveTracingImage, kTextShowTracingImage, kTextTracingColours, kTextTracingControls, kTextApplyTracing})
            (void)unavailable.Add(item);
    }
    CMenuIdList checked;
    if (AskFlag(kMsgTracingPickColour)) (void)checked.Add(kTextTracingColours);
    if (AskFlag(kMsgShowTracing)) (void)checked.Add(kTextShowTracingImage);

    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = kTracingMenuId;
    request.x = at.x;
    request.y = at.y;
    request.direction = kPopupRightUp;
    request.disabledIds = &unavailable;
    request.checkedIds = &checked;
    return backdrop->GetPopupManager()->OpenMenu(request);
}

int32_t CTZ3Toolbox::OnTracingMenuItem(gCCmdTarget* menu, int64_t item)
{
    if (!menu) return kResultSuccess;
    CTZ2PanelHost* backdrop = PanelHost();
    const int32_t menuId = backdrop && backdrop->GetPopupManager() ? backdrop->GetPopupManager()->MenuIdOf(menu) : -1;
    if (menuId != kTracingMenuId) return kPaneVeto;
    switch (item) {
    case kTextLoadTracingImage:
        (void)backdrop->LoadTracingImage();
        break;
    case kTextRemoveTracingImage:
        if (int32_t rc = SendToBackbone(kMsgClearTracingImage, this, 0)) return rc;
        break;
    case kTextShowTracingImage:
        if (int32_t rc = SendToBackbone(kMsgShowTracing, this, kTracingToggle)) return rc;
        break;
    case kTextTracingColours: {
        // A logical not: any non-zero flag (the canvas may hold -1) clears.
        int32_t flag = AskFlag(kMsgTracingPickColour) != 0 ? 0 : 1;
        if (int32_t rc = SendToBackbone(kMsgTracingPickColour, this, gMessageValue(&flag))) return rc;
        break;
    }
    case kTextTracingControls: {
        CTZ2Pane* pane = backdrop->FindPanel(CTZ2PanelHost::ePanel::kTraceControls);
        const int32_t rc = pane ? pane->Show(1, 1, 0, nullptr) : kResultCreateFailed;
        if (rc != kResultSuccess) CTZ2PanelHost::ShowFatalMessage(rc, kTextTracingControlsFailed);
        break;
    }
    case kTextApplyTracing:
        if (int32_t rc = SendToBackbone(kMsgApplyTracingToLayer, this, 0)) return rc;
        break;
    default:
        break;
    }
    // A row that did its work (or reported its own failure) is a handled choice: a non-zero answer
    // would make the popup manager report the choice as failed.
    return kResultSuccess;
}

// ---- Pointer ----

int32_t CTZ3Toolbox::OnFeatureButtonHeartbeat(int64_t, CWidget* button)
{
    auto* rise = dynamic_cast<CTimeStep*>(button->GetUserObject(0));
    if (!rise) return kResultSuccess;
    const int32_t rest = int32_t(button->GetUserValue(0));
    auto* backdrop = dynamic_cast<CBackdrop*>(button->GetRoot());
    // Over the whole panel, not only the button: a button that rose from under the pointer would
    // otherwise fall back under it and rise again, and a press there would miss it.
    const CWidget* hover = backdrop ? backdrop->GetRolloverWidget() : nullptr;
    const CWidget* panel = button->parent;
    const bool over = hover && (hover == button || (panel && (hover == panel || hover->parent == panel)));
    int32_t lift = over ? kFeatureRise : 0;
    // Never out from under the pointer: over the button's lower edge it lifts only so far that the
    // pointer stays on it, so a press there still lands on the button.
    CAppBase* app = CAppBase::Get();
    if (over && app && panel) {
        gCPoint p{};
        app->GetCursorPosition(&p);
        panel->ScreenToLocalPoint(p);
        const int32_t bottom = rest + button->GetHeight() - 1;
        if (p.y <= bottom) lift = std::clamp(bottom - p.y, 0, kFeatureRise);
    }
    const float target = float(rest - lift);
    if (rise->GetTarget() != target) rise->Retarget(target);
    const float value = rise->IsRunning() ? rise->GetValue() : rise->GetCurrentValue();
    const int32_t y = int32_t(std::nearbyint(value));
    if (y != button->GetPosition().y) (void)button->SetY(y, 1);
    return kResultSuccess;
}

int32_t CTZ3Toolbox::OnFeaturePanelPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint*)
{
    CTZ3Toolbox* pane = PaneOf(user);
    if (handledBy) *handledBy = widget;
    if (!pane || !widget) return kResultSuccess;
    CTZ2Control* pressed = nullptr;
    // The widget pressed is the button or its panel.
    for (CTZ2Control* control : pane->controls) {
        const CWidget* button = control->GetWidget();
        if (button && button->parent && (button == widget || button->parent == widget)) pressed = control;
    }
    CWidget* panel = pressed ? pressed->GetWidget()->parent : nullptr;
    if (!pressed || !panel || !pressed->IsEnabled()) return kResultSuccess;
    (void)gWhileButtonHeld({.backdrop = dynamic_cast<CBackdrop*>(panel->GetRoot()), .capture = panel}, nullptr);
    CAppBase* app = CAppBase::Get();
    // Released inside the panel (where the button came up, though the pointer went on since): a click.
    gCPoint at = gHeldButtonReleasePoint(eHeldButton::kPrimary);
    panel->ScreenToLocalPoint(at);
    if (!app || at.x < 0 || at.y < 0 || at.x >= panel->GetWidth() || at.y >= panel->GetHeight()) return kResultSuccess;
    return pane->OnButtonClicked(pressed);
}

int32_t CTZ3Toolbox::OnToolboxTabPress(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ3Toolbox* pane = PaneOf(user);
    if (handledBy) *handledBy = tabWidget;
    if (!pane || !pane->root) return kResultSuccess;
    CBackdrop* backdrop = pane->GetBackdrop();
    CPaneDragLimits limits;
    limits.low = ToolPickerWidth(*pane) - kDragOverlap;
    limits.high = (backdrop ? backdrop->GetWidth() : 0) - ColourPickerWidth(*pane) - pane->root->GetWidth() + kDragOverlap;
    limits.growing = ePaneDragClamp::kUpperOnly;
    const bool dragged = gTrackPaneTabDrag(pane, tabWidget, ePaneDragAxis::kHorizontal, limits, local);
    pane->KeepX();
    if (dragged) return pane->ReleaseNudge();
    return pane->EndTabPress(tabWidget);
}
