#include "app/ui/panes/CTZ2MenuBarDropDown.h"

#include "app/paint/CLayerManager.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PaneHost.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The drop-down opens this far below its title.
constexpr int32_t kDropDownGap = 5;

// The tools rows of the tools whose strokes change no cell: paint tube, glitter gun, airbrush and
// paint roller. A painter is not offered a tool that does nothing.
constexpr int64_t kToolsLayingNoPaint[] = {4908, 4913, 4914, 4915};

} // namespace

int32_t CTZ2MenuBar::BuildDropDown(CTZ2Control* title)
{
    if (!title) return 0;
    // The pressed look comes first, so a title that opens nothing looks pressed too.
    for (int32_t i = 0; i < titles.Count(); ++i) {
        CTZ2Control* each = titles[i];
        if (each == title) (void)each->AnimatePress(1, 1, 0);
        else if (each) (void)each->ClearPress();
    }
    CTZ2MenuBarDropDown dropDown(this);
    if (dropDown.Prepare(title) != kResultSuccess || !popups) return 0;
    // The manager builds every menu of the popup during the call, so the lists may go afterwards;
    // what it answers changes nothing here.
    (void)popups->OpenMenu(dropDown.request);
    return 2;
}

int32_t CTZ2MenuBarDropDown::Prepare(CTZ2Control* title)
{
    if (!title || !bar) return kResultBadParameter;
    const int32_t id = title->GetControlId();
    const CTZ2PaneHost* host = CTZ2PaneHost::Of(bar->GetBackdrop());
    bool passDisabled = true;
    bool passChecked = true;
    switch (id) {
    case kMenuFile:
        FileStates();
        passChecked = false;
        break;
    case kMenuEdit:
        EditStates(host);
        break;
    case kMenuView:
        ViewStates(host);
        break;
    case kMenuHelp:
        HelpStates();
        passDisabled = false;
        break;
    default:
        return kResultBadParameter;
    }

    // The menu's top left lies under the title's bottom left corner.
    gCPoint corner{};
    if (const CWidget* widget = title->GetWidget()) {
        corner = widget->frameRect.BottomLeft();
        if (widget->parent) widget->parent->LocalToRootPoint(corner);
    }
    request.owner = bar;
    request.resourceId = id;
    request.openerId = id;
    request.x = corner.x;
    request.y = corner.y + kDropDownGap;
    request.direction = kPopupRightDown;
    request.disabledIds = passDisabled ? &disabledIds : nullptr;
    request.checkedIds = passChecked ? &checkedIds : nullptr;
    return kResultSuccess;
}

void CTZ2MenuBarDropDown::FileStates()
{
    if (bar->BuildRecentFilesList() < 1) Disable(320);
}

void CTZ2MenuBarDropDown::EditStates(const CTZ2PaneHost* host)
{
    if (host && host->AreInterfaceSoundsOn()) Check(gMenuItemId(111));
    if (host && host->ArePaneAnimationsOn()) Check(gMenuItemId(112));
    if (host && host->IsWholeMonitorOn()) Check(gMenuItemId(115));
    if (AskBackdrop(kMsgPlainPointer)) Check(gMenuItemId(113));
    if (AskBackdrop(kMsgAlternatePointer)) Check(gMenuItemId(114));
    // Checked while pen positions follow the tablet rather than the system pointer.
    if (!AskBackbone(kMsgPenPositionSource)) Check(gMenuItemId(314));
    if (host && host->DoesWheelScroll()) Check(gMenuItemId(517));
    // Linux gives no ink strokes and no gesture events: the two switches would change nothing, so
    // they are offered neither on nor off. Their flags stay in the preferences file.
    Disable(516);
    Disable(518);
    if (!AskBackbone(kMsgCanUndo)) Disable(106);
    if (!AskBackbone(kMsgCanRedo)) Disable(107);
    if (!AskBackbone(kMsgLayerClipboardAvailable)) Disable(364);
}

void CTZ2MenuBarDropDown::ViewStates(const CTZ2PaneHost* host)
{
    const int32_t current = AskBackbone(kMsgCurrentLayer);
    LayerStates(current);

    // The canvas answers with the image itself, a pointer.
    CImage* tracing = nullptr;
    (void)bar->QueryBackbone(kMsgGetTracingImage, bar, gMessageValue(&tracing));
    if (!tracing) {
        Disable(146);
        Disable(147);
        Disable(261);
    }
    for (int64_t tool : kToolsLayingNoPaint) (void)disabledIds.Add(tool);
    Check(AskBackbone(kMsgGetToolId));
    if (AskBackbone(kMsgShowTracing)) Check(gMenuItemId(147));
    if (AskBackbone(kMsgTracingPickColour)) Check(gMenuItemId(148));
    const int32_t mode = host ? host->ColourPickerMode() : 0;
    if (mode >= 0 && mode <= 5) Check(gMenuItemId(87 + mode));

    Check(AskLayerValue(kMsgLayerBlendMode, current));
    Check(AskLayerValue(kMsgLayerReliefCombine, current));
    if (AskBackdrop(kMsgStencilCount) < 1) {
        Disable(347);
        Disable(348);
        Disable(352);
    }
}

void CTZ2MenuBarDropDown::LayerStates(int32_t current)
{
    const int32_t count = AskBackbone(kMsgGetLayerCount);
    int32_t kind = 0;
    int32_t groupStart = 0;
    (void)AskGroupState(current, &kind, &groupStart);

    if (count < 2) {
        Disable(200);
        Disable(203);
    } else if (AskLayerValue(kMsgHasOtherPaintLayer, current) == 0 || current == 0) {
        Disable(200);
    }

    // Nothing merges down into a group marker.
    if (current == 0) {
        Disable(202);
        Disable(204);
    } else {
        int32_t belowKind = 0;
        int32_t unused = 0;
        if (AskGroupState(current - 1, &belowKind, &unused) == kMessageHandled && belowKind != kLayerKindPaint)
            Disable(202);
    }

    // A paint layer leaves only a group whose start marker is open; a marker leaves it alone.
    if (kind == kLayerKindPaint) {
        int32_t startKind = 0;
        int32_t unused = 0;
        if (groupStart >= 0) (void)AskGroupState(groupStart, &startKind, &unused);
        if (groupStart < 0 || startKind != kLayerKindGroupOpen) Disable(397);
    }
}

void CTZ2MenuBarDropDown::HelpStates()
{
    const int64_t language = gInterfaceLanguageTextId();
    if (language == kTextLanguageFrench) Check(gMenuItemId(409));
    else if (language == kTextLanguageGerman) Check(gMenuItemId(410));
    else Check(gMenuItemId(408));
}

int32_t CTZ2MenuBarDropDown::AskBackbone(uint32_t message)
{
    int32_t answer = 0;
    (void)bar->QueryBackbone(message, bar, gMessageValue(&answer));
    return answer;
}

int32_t CTZ2MenuBarDropDown::AskBackdrop(uint32_t message)
{
    int32_t answer = 0;
    (void)bar->QueryBackdrop(message, bar, gMessageValue(&answer));
    return answer;
}

int32_t CTZ2MenuBarDropDown::AskGroupState(int32_t index, int32_t* kind, int32_t* groupStart)
{
    LayerGroupStateQuery query;
    query.index = index;
    query.state.kind = 0;
    query.state.groupStart = 0;
    const int32_t rc = bar->QueryBackbone(kMsgGetLayerGroupState, bar, gMessageValue(&query));
    *kind = query.state.kind;
    *groupStart = query.state.groupStart;
    return rc;
}

int64_t CTZ2MenuBarDropDown::AskLayerValue(uint32_t message, int32_t index)
{
    LayerValueRecord record;
    record.index = index;
    (void)bar->QueryBackbone(message, bar, gMessageValue(&record));
    return record.intValue;
}
