#include "app/ui/backdrop/CEKXBackdrop.h"

#include <algorithm>
#include <cmath>

#include "app/ui/backdrop/CTZ2About.h"
#include "app/ui/layers/CTZ3LayerInfo.h"
#include "app/ui/layers/CTZ3LayerTransformPanel.h"
#include "app/ui/colour/CTZ2FloatingColour.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/update/CTZ2Download.h"
#include "app/ui/update/CTZ2Update.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/gWhileButtonHeld.h"

namespace {


// The window that full screen gives back: a fixed size on wide screens, else a share of the screen
// no smaller than the smallest useful window.
constexpr int32_t kWideScreen = 1024;
constexpr int32_t kWindowedWidth = 1024;
constexpr int32_t kWindowedHeight = 768;
constexpr double kWindowedShare = 0.9;
constexpr int32_t kMinWindowedWidth = 640;
constexpr int32_t kMinWindowedHeight = 480;

// The download pane shares the update window's report.
constexpr int64_t kTextDownloadPaneFailed = kTextUpdatePaneFailed;

template <class T>
bool Contains(const gCArray<T>& list, T item)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.GetAt(i) == item) return true;
    return false;
}

CTimeStep* NoticeFade(CWidget* notice)
{
    return notice ? dynamic_cast<CTimeStep*>(notice->GetUserObject(0)) : nullptr;
}

// The fade runs again from value down to 0 along its curve, one unit per millisecond.
void RestartNoticeFade(CWidget* notice, float value)
{
    if (CTimeStep* fade = NoticeFade(notice)) {
        fade->JumpTo(value);
        fade->Retarget(0.0f);
    }
}

} // namespace

// ---- Hiding and restoring all panes ----

int32_t CEKXBackdrop::HideOrRestorePanes(int32_t restore, int32_t animate, int32_t flush)
{
    if (restore == 0) {
        for (int32_t i = 0; i < allPanes.Count(); ++i) {
            CTZ2Pane* pane = allPanes.GetAt(i);
            if (!pane || !pane->IsShown()) continue;
            // A pane that vetoes its hiding is remembered too: restoring it does nothing.
            if (pane->HideAnimated(animate, 0, 0) == 0 && !Contains(hiddenPanes, pane)) (void)hiddenPanes.Add(pane);
        }
    } else {
        for (int32_t i = 0; i < hiddenPanes.Count(); ++i)
            (void)hiddenPanes.GetAt(i)->ShowAnimated(animate, 0, 0, nullptr);
        hiddenPanes.Release();
    }
    if (flush) Flush();
    return 0;
}

// ---- Hidden-interface mode ----

int32_t CEKXBackdrop::ToggleHiddenInterface(int32_t flush)
{
    return hiddenInterface ? EndHiddenInterface(flush) : BeginHiddenInterface(flush);
}

int32_t CEKXBackdrop::BeginHiddenInterface(int32_t flush)
{
    // The panes put away by the hide-all command come back through it alone.
    if (hiddenPanes.Count() != 0 || hiddenInterface) return 0;
    hiddenInterface = 1;
    for (int32_t i = 0; i < allPanes.Count(); ++i) {
        CTZ2Pane* pane = allPanes.GetAt(i);
        if (!pane || !pane->IsShown()) continue;
        pane->root->SetShown(0, 0);
        (void)showLater.Add(pane);
    }
    if (interfaceNotice) {
        interfaceNotice->SetShown(1, 0);
        interfaceNotice->SetOpacity(255, 0);
        RestartNoticeFade(interfaceNotice, kInterfaceNoticeStart);
    }
    if (flush) Flush();
    return 0;
}

int32_t CEKXBackdrop::EndHiddenInterface(int32_t flush)
{
    if (hiddenPanes.Count() != 0 || !hiddenInterface) return 0;
    hiddenInterface = 0;
    for (int32_t i = 0; i < showLater.Count(); ++i) {
        CTZ2Pane* pane = showLater.GetAt(i);
        if (pane->CanShow() != 0 && pane->root) pane->root->SetShown(1, 0);
    }
    showLater.Release();
    if (interfaceNotice) {
        interfaceNotice->SetShown(0, 0);
        if (CTimeStep* fade = NoticeFade(interfaceNotice)) {
            fade->JumpTo(0.0f);
            (void)fade->GetValue(); // standing at its end, the fade stops
        }
    }
    if (flush) Flush();
    return 0;
}

int32_t CEKXBackdrop::AddHiddenPane(CTZ2Pane* pane)
{
    if (hiddenInterface && pane && !Contains(showLater, pane)) (void)showLater.Add(pane);
    return 0;
}

// ---- Stepping aside under a stroke ----

int32_t CEKXBackdrop::AutoHideWidgetsAt(int32_t x, int32_t y)
{
    if (hiddenInterface) return 0;
    const int32_t count = std::min(autoHideRects.Count(), autoHideWidgets.Count());
    for (int32_t i = count - 1; i >= 0; --i) {
        const gCRect r = autoHideRects.GetAt(i);
        if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
        CWidget* widget = autoHideWidgets.GetAt(i);
        if (!widget || !widget->IsShown()) continue;
        widget->SetShown(0, 0);
        (void)strokeHidden.Add(widget);
    }
    return 0;
}

int32_t CEKXBackdrop::RestoreAutoHiddenWidgets()
{
    for (int32_t i = 0; i < strokeHidden.Count(); ++i) strokeHidden.GetAt(i)->SetShown(1, 0);
    strokeHidden.Release();
    Flush();
    return 0;
}

// ---- Notices ----

int32_t CEKXBackdrop::ShowHiddenLayerNotice()
{
    // A notice still on screen keeps its fade: quick strokes do not keep it alive.
    if (!hiddenLayerNotice || hiddenLayerNotice->IsShown()) return 0;
    hiddenLayerNotice->BringToFront(0);
    hiddenLayerNotice->SetShown(1, 0);
    hiddenLayerNotice->SetOpacity(255, 1);
    RestartNoticeFade(hiddenLayerNotice, kHiddenLayerNoticeStart);
    return 0;
}

int32_t CEKXBackdrop::NoticeFadeHeartbeat(CWidget* notice)
{
    CTimeStep* fade = NoticeFade(notice);
    if (!fade) return 0;
    const float value = fade->IsRunning() ? fade->GetValue() : fade->GetCurrentValue();
    const int32_t v = int32_t(std::lrintf(value));
    if (v != 0) {
        if (uint32_t(v) < 255u && v != notice->GetOpacity()) notice->SetOpacity(v, 1);
    } else if (notice->IsShown()) {
        notice->SetShown(0, 1);
    }
    return 0;
}

// ---- Full screen ----

int32_t CEKXBackdrop::ToggleFullScreen()
{
    CWindowBase* main = CAppBase::GetMainWindow();
    if (!main) return 0;
    if (!main->fullScreen)
        return main->SetFullScreen(kPlaceFullScreen, kPlaceOpen, kPlaceOpen, kPlaceOpen, kPlaceOpen, true);
    int32_t width = kWindowedWidth;
    int32_t height = kWindowedHeight;
    if (GetWidth() <= kWideScreen) {
        width = std::max(int32_t(std::nearbyint(GetWidth() * kWindowedShare)), kMinWindowedWidth);
        height = std::max(int32_t(std::nearbyint(GetHeight() * kWindowedShare)), kMinWindowedHeight);
    }
    return main->SetFullScreen(kPlaceCentreX | kPlaceCentreY, float(width), float(height), kPlaceOpen, kPlaceOpen,
                               true);
}

// ---- Panes made on demand ----
// The layer information, the layer transform panel
// and the stencil picker are not part of the program yet. Those the user reaches from a menu or a
// key report that the pane cannot be made; those only other panes open do nothing.

int32_t CEKXBackdrop::ShowFloatingColour(CWidget* anchor, int32_t value, CTZ2Pane* owner, const gCPoint* press)
{
    // Where the opening press went down, before making and showing the well take their time.
    const gCPoint pressed = gPressOnScreen(anchor, press);
    if (!floatingColour) {
        auto* made = new CTZ2FloatingColour;
        if (!made) {
            ShowFatalMessage(kResultCreateFailed, kTextFloatingColourFailed);
            return 0;
        }
        floatingColour = made;
        floatingColour->SetPanelHost(this);
        if (const int32_t rc = floatingColour->Create(nullptr, nullptr)) {
            // A half-built root would keep calling into the deleted pane from the tree.
            if (CWidget* root = floatingColour->root; root && root->parent) (void)root->parent->DeleteChild(root, 0);
            delete floatingColour;
            floatingColour = nullptr;
            return rc;
        }
    }
    CWidget* well = floatingColour->root;
    gCRect area{0, 0, GetWidth(), GetHeight()};
    if (anchor) {
        area = {0, 0, anchor->GetWidth(), anchor->GetHeight()};
        anchor->LocalToRootRect(area);
    }
    const int32_t cx = area.left + (area.right - area.left) / 2;
    const int32_t cy = area.top + (area.bottom - area.top) / 2;
    (void)well->SetPosition(cx - well->GetWidth() / 2, cy - well->GetHeight() / 2, 0);
    (void)floatingColour->Show(1, 1, int64_t(uint32_t(value)), owner);
    if (auto* chooser = dynamic_cast<CTZ2FloatingColour*>(floatingColour)) (void)chooser->TrackPress(&pressed);
    return 0;
}

namespace {

// Makes a pane on first use: 0 with it made and built, else the code of the failure (the half-built
// root taken out of the tree, the pane deleted).
template <class TPane>
int32_t MakePaneOnce(CTZ2Pane*& pane)
{
    if (pane) return kResultSuccess;
    auto* made = new TPane;
    if (!made) return kResultNoMemory;
    if (const int32_t rc = made->Create(nullptr, nullptr)) {
        // A half-built root would keep calling into the deleted pane from the tree.
        if (CWidget* root = made->root; root && root->parent) (void)root->parent->DeleteChild(root, 0);
        delete made;
        return rc;
    }
    pane = made;
    return kResultSuccess;
}

} // namespace

int32_t CEKXBackdrop::CreateUpdatePane()
{
    const int32_t rc = MakePaneOnce<CTZ2Update>(updatePane);
    if (rc == kResultSuccess) return 0;
    ShowFatalMessage(kResultCreateFailed, kTextUpdatePaneFailed);
    return rc == kResultNoMemory ? 0 : kResultCreateFailed;
}

int32_t CEKXBackdrop::ShowUpdatePane()
{
    if (!updatePane) (void)CreateUpdatePane();
    if (!updatePane) return 0;
    if (updatePane->Show(1, 1, 0, nullptr) != 0) ShowFatalMessage(kResultCreateFailed, kTextUpdatePaneFailed);
    return 0;
}

int32_t CEKXBackdrop::ShowDownloadPane(int64_t param)
{
    if (const int32_t rc = MakePaneOnce<CTZ2Download>(downloadPane)) {
        ShowFatalMessage(kResultCreateFailed, kTextDownloadPaneFailed);
        return rc;
    }
    const int32_t rc = downloadPane->Show(1, 1, param, nullptr);
    if (rc != 0) ShowFatalMessage(kResultCreateFailed, kTextDownloadPaneFailed);
    return rc;
}

namespace {

// The space between the layer information pane and the layer panel it belongs to.
constexpr int32_t kLayerInfoGap = 4;

// The layer information pane of one mode: made and built on first use, placed beside the entry at
// (x, y) and shown for the layer. Every failure is reported.
void ShowLayerInfoPane(CEKXBackdrop& backdrop, CTZ2Pane*& pane, int32_t mode, int32_t layer, CTZ2Pane* owner,
                       int32_t x, int32_t y)
{
    if (!pane) {
        auto* made = new CTZ3LayerInfo;
        made->mode = mode;
        made->SetPanelHost(&backdrop);
        if (made->Create(&backdrop, nullptr) != 0) {
            delete made;
            CEKXBackdrop::ReportError(kResultCreateFailed, kTextLayerInfoFailed);
            return;
        }
        pane = made;
    }
    // Beside the layer panel, never under it, and with every field inside the window.
    if (owner && owner->root && owner->root->IsShown()) {
        gCPoint panelLeft{owner->root->frameRect.left, 0};
        if (owner->root->parent) owner->root->parent->LocalToRootPoint(panelLeft);
        x = std::min(x, panelLeft.x - kLayerInfoGap);
    }
    if (auto* info = dynamic_cast<CTZ3LayerInfo*>(pane)) {
        (void)info->PlacePane(x, y, false);
        CWidget* r = info->root;
        const int32_t top = std::clamp(r->frameRect.top, 0, std::max(0, backdrop.GetHeight() - r->GetHeight()));
        const int32_t left = std::max(r->frameRect.left, 0);
        if (top != r->frameRect.top || left != r->frameRect.left) (void)r->SetPositionPoint({left, top}, 0);
    }
    if (pane->Show(0, 1, int64_t(layer), owner) != 0) CEKXBackdrop::ReportError(kResultCreateFailed, kTextLayerInfoFailed);
}

} // namespace

int32_t CEKXBackdrop::ShowLayerInfo(int32_t layer, CTZ2Pane* owner, int32_t x, int32_t y)
{
    ShowLayerInfoPane(*this, layerInfo, kLayerInfoPaintLayer, layer, owner, x, y);
    return 0;
}

int32_t CEKXBackdrop::ShowLayerInfoList(int32_t layer, CTZ2Pane* owner, int32_t x, int32_t y)
{
    ShowLayerInfoPane(*this, layerInfoList, kLayerInfoGroup, layer, owner, x, y);
    return 0;
}

int32_t CEKXBackdrop::ShowLayerTransformPanel(int32_t layer)
{
    if (!layerTransformPanel) {
        auto* made = new CTZ3LayerTransformPanel;
        if (!made) {
            ReportError(kResultCreateFailed, kTextTransformNoMemory);
            return 0;
        }
        made->SetPanelHost(this);
        if (made->Create(this, nullptr) != 0) {
            delete made;
            ReportError(kResultCreateFailed, kTextPaneFailed);
            return 0;
        }
        layerTransformPanel = made;
    }
    if (layerTransformPanel->Show(1, 1, int64_t(layer), nullptr) != 0)
        ReportError(kResultCreateFailed, kTextPaneFailed);
    return 0;
}

int32_t CEKXBackdrop::ShowFrisketPicker()
{
    if (!stencilPicker) {
        auto* made = new CTZ3FrisketPicker;
        if (!made) {
            ReportError(kResultCreateFailed, kTextPaneFailed);
            return 0;
        }
        made->SetPanelHost(this);
        if (made->Create(this, nullptr) != 0) {
            delete made;
            ReportError(kResultCreateFailed, kTextPaneFailed);
            return 0;
        }
        stencilPicker = made;
        ListPane(made);
    }
    if (stencilPicker->IsShown())
        (void)stencilPicker->Hide(1, 1, 0);
    else if (stencilPicker->Show(1, 1, 0, nullptr) != 0)
        ReportError(kResultCreateFailed, kTextPaneFailed);
    return 0;
}

int32_t CEKXBackdrop::ShowAbout()
{
    if (!aboutPane) {
        auto* made = new CTZ2About;
        if (!made) {
            ShowFatalMessage(kResultCreateFailed, kTextAboutFailed);
            return 0;
        }
        aboutPane = made;
        if (aboutPane->Create(nullptr, nullptr) != 0) {
            delete aboutPane;
            aboutPane = nullptr;
            ShowFatalMessage(kResultCreateFailed, kTextAboutFailed);
            return 0;
        }
    }
    if (aboutPane->Show(1, 1, 0, nullptr) != 0) ShowFatalMessage(kResultCreateFailed, kTextAboutFailed);
    return 0;
}
