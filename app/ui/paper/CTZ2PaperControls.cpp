/*
 * A modal pane that edits one layer's paper in a record of its own and hands the record to that
 * layer only when the user confirms. Creation binds the keys, the confirm bar and the settings
 * controls. Each showing reads the layer's paper into the record, frosts a copy of the window
 * behind it, sizes the paper box to as many cell rows as fit, centres the three panels and
 * captures the pointer. Hiding releases the captures and the large images. Enter or the bar's
 * right half apply and hide; Escape or the left half hide without applying.
 */
#include "app/ui/paper/CTZ2PaperControls.h"

#include <algorithm>

#include "app/canvas/CProxyCanvas.h"
#include "app/paint/CCanvasInfo.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;

// The backbone takes the paper record in the sender argument and the layer index as the value.
gCCmdTarget* PaperAsSender(CCanvasInfo* paper) { return reinterpret_cast<gCCmdTarget*>(paper); }

} // namespace

CTZ2PaperControls::CTZ2PaperControls()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
    swatchStyle = kGrainSwatchGreyLayerFallback;
}

// Runs its steps in order and returns the first failing code. Those steps are the key handler, the
// record, the texture check, the confirm bar, the settings box frame, the controls and the list
// buttons.
int32_t CTZ2PaperControls::OnCreate()
{
    (void)root->SetKeyDownHandler(&CTZ2PaperControls::OnRootKeyDown, gMessageValue(this));
    // The record is made once and kept across showings, which reuse it.
    if (!paper) paper = new CCanvasInfo();
    if (!gGetImageResource(kPanelTextureId, nullptr, nullptr)) return kResultCreateFailed;

    confirmBar = root->FindById(kConfirmBarId);
    if (!confirmBar) return kResultResourceNotFound;
    if (int32_t rc = SetUpConfirmBar()) return rc;

    // The paper box gets its frame when its height is known, on showing.
    paperBox = root->FindById(kPaperBoxId);
    if (!paperBox) return kResultResourceNotFound;
    paperSettingsBox = root->FindById(kSettingsBoxId);
    if (!paperSettingsBox) return kResultResourceNotFound;
    if (int32_t rc = DrawPanel(paperSettingsBox)) return rc;
    paperPreviewWidget = paperBox->FindById(kCellThumbnailId);

    if (int32_t rc = BuildPaperSettingControls()) return rc;
    return BuildPaperListButtons();
}

// Sends control, menu and choice messages to their handlers. Presses, releases, right releases and
// dial changes answer with their handler's code; the rest answer 0.
int32_t CTZ2PaperControls::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
{
    auto* control = dynamic_cast<CTZ2Control*>(sender);
    switch (message) {
    case kMsgControlPressed: return OnControlPress(control, gMessagePointer<const gCPoint>(value));
    case kMsgControlReleased: {
        int32_t handled = 0;
        // Whether the click was handled is not used here.
        return OnPaperControlClick(control, &handled);
    }
    case kMsgControlRightReleased: return OnControlRightClick(control);
    case kMsgControlValueChanged: {
        const float* v = gMessagePointer<const float>(value);
        return v ? OnDialChanged(control, *v) : kResultSuccess;
    }
    case kMsgPopupItemChosen: {
        // The menu tells its resource id through the popup manager.
        CTZ2PanelHost* backdrop = PanelHost();
        // The pane's own menus are preferred; otherwise the host's popup manager is asked. Without
        // either, the menu id is -1.
        CTZ3ChoiceMenus* manager = menus ? menus : (backdrop ? backdrop->GetPopupManager() : nullptr);
        const int32_t menuId = manager && sender ? manager->MenuIdOf(sender) : -1;
        (void)OnPaperMenuItem(menuId, value);
        return kResultSuccess;
    }
    case kMsgFloatingColourChosen:
    case kMsgGrainChosen: (void)OnPaperChoice(message, value); return kResultSuccess;
    default: return kResultSuccess;
    }
}

// param is the layer index. The exchange query fills the record with that layer's paper, and a
// refused query answers kResultBadParameter before anything is drawn or shown.
int32_t CTZ2PaperControls::OnShowing(int32_t, int32_t redraw, int64_t param)
{
    layerIndex = int32_t(param);
    if (!paper) paper = new CCanvasInfo();
    if (QueryBackbone(kMsgExchangePaper, PaperAsSender(paper), param) != kResultSuccess) return kResultBadParameter;

    if (int32_t rc = MakePreviewCanvases()) return rc;
    if (!gGetImageResource(kPanelTextureId, nullptr, nullptr)) return kResultCreateFailed;
    // The root takes the window's size here; the layout below reads the new height.
    if (int32_t rc = DrawFrostedBackground()) return rc;
    if (int32_t rc = LayOutPanels()) return rc;

    (void)LoadPaperList();
    if (int32_t rc = BuildPaperCells()) return rc;
    (void)ShowPaperPage(0);
    (void)ResetHighlights();
    if (int32_t rc = ShowPaperInControls(0)) return rc;

    root->BringToFront(0);
    root->SetShown(1, 0);
    root->ClaimFocus(0);
    if (CBackdrop* backdrop = GetBackdrop()) (void)backdrop->CaptureWidget(root);
    if (redraw) root->Flush();
    return kPaneVeto;
}

// room subtracts the settings box, the bar, two gaps, the margin and the box frame from the window
// height. For example, 900 - (200 + 50 + 20) - 110 - 153 = 367 gives 367 / kCellPitchY rows. A
// negative room still gives 1.
int32_t CTZ2PaperControls::RowsForWindow(int32_t windowHeight, int32_t settingsHeight, int32_t barHeight)
{
    const int32_t room = windowHeight - (settingsHeight + barHeight + 2 * kPanelGap) - kWindowMargin - kPaperBoxFrame;
    // Division truncates toward zero, so a window too small for one row still gets one.
    return std::max(1, room / kCellPitchY);
}

int32_t CTZ2PaperControls::LayOutPanels()
{
    const int32_t H = root->GetHeight();
    const int32_t hs = paperSettingsBox->GetHeight();
    const int32_t hc = confirmBar->GetHeight();
    const int32_t rows = RowsForWindow(H, hs, hc);

    // The box image is unpacked only to be framed at its new height, then packed again.
    auto* box = dynamic_cast<CImWidget*>(paperBox);
    if (box) (void)box->DecompressImage();
    // The height is set while the picture is unpacked. Prepare then readies it so the frame can be
    // drawn at the new height.
    if (int32_t rc = paperBox->SetHeight(PaperBoxHeight(rows), 0)) return rc;
    if (box) {
        if (int32_t rc = box->Prepare()) return rc;
        CImage* texture = gGetImageResource(kPanelTextureId, nullptr, nullptr);
        if (!texture) return kResultCreateFailed;
        if (box->GetImage()) {
            if (int32_t rc = gDrawNineSlice(box->GetImage(), texture, true)) return rc;
        }
        (void)box->CompressImage();
        (void)box->RefreshEffects(0);
    }

    // The box, settings and bar heights plus three gaps are centred on the root. For example, H
    // 900, box 500, settings 200, bar 50 gives a stack of 780 and a box top of 450 - 390 = 60.
    // Each lower panel then sits one gap below the one above it.
    const int32_t stack = paperBox->GetHeight() + hs + hc + 3 * kPanelGap;
    if (int32_t rc = paperBox->SetY(H / 2 - stack / 2, 0)) return rc;
    if (int32_t rc = paperSettingsBox->SetY(paperBox->frameRect.bottom + kPanelGap, 0)) return rc;
    return confirmBar->SetY(paperSettingsBox->frameRect.bottom + kPanelGap, 0);
}

int32_t CTZ2PaperControls::TargetPaperRows()
{
    // This inverts PaperBoxHeight: a box of PaperBoxHeight(3) gives 3 rows. A box shorter than the
    // frame gives 0, never a negative count.
    paperRows = paperBox ? std::max(0, (paperBox->GetHeight() - kPaperBoxFrame) / kCellPitchY) : 0;
    return paperRows;
}

// Drops the paper list and releases every capture the backdrop holds, not only this pane's. Focus
// goes back to the backdrop, the root is hidden and the preview canvas is deleted.
int32_t CTZ2PaperControls::OnHidingVeto(int32_t, int32_t redraw, int64_t)
{
    (void)ClearPaperList();
    if (CBackdrop* backdrop = GetBackdrop()) {
        // The count is read once, and ReleaseCapture is called that many times.
        for (int32_t n = backdrop->captureStack.Count(); n > 0; --n) backdrop->ReleaseCapture();
        backdrop->ClaimFocus(0);
    }
    root->SetShown(0, 0);
    delete previewCanvas;
    previewCanvas = nullptr;
    // The full-window image is given up until the next showing.
    (void)root->SetSize(1, 1, 0);
    if (redraw) root->Flush();
    return kPaneVeto;
}

// Only ApplyToLayer clears grainShared, just before the record is sent. The suspension ends when
// the block closes, also on the early return, which comes before the document is marked changed or
// the owner is told.
int32_t CTZ2PaperControls::ApplyToLayer(int32_t flush)
{
    if (!paper) return kResultSuccess;
    CBackdrop* backdrop = GetBackdrop();
    {
        // The backdrop draws nothing half-applied while the layer takes the paper.
        gCUpdateSuspender guard(backdrop);
        paper->grainShared = 0;
        if (int32_t rc = SendToBackbone(kMsgExchangePaper, PaperAsSender(paper), layerIndex)) return rc;
    }
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    if (owner) (void)owner->OnMessage(kMsgLayerPreviewReady, this, layerIndex, kMessageCommand);
    if (flush && backdrop) backdrop->Flush();
    return kResultSuccess;
}

int32_t CTZ2PaperControls::ConfirmAndHide()
{
    // A layer that refuses the paper keeps the pane open, so the edits are not lost.
    if (int32_t rc = ApplyToLayer(0)) {
        CTZ2PanelHost::ShowFatalMessage(rc, kTextPaperApplyFailed);
        return rc;
    }
    return Hide(1, 1, 0);
}

// The confirm bar's right half applies and hides; the left half hides and drops the edits.
int32_t CTZ2PaperControls::OnConfirmBar(int32_t rightHalf)
{
    if (rightHalf) return ConfirmAndHide();
    return Hide(1, 1, 0);
}

// The root claims every key; only Enter and Escape act.
int32_t CTZ2PaperControls::OnRootKeyDown(int64_t user, CWidget* w, CWidget** handledBy, int32_t key)
{
    auto* self = gMessagePointer<CTZ2PaperControls>(user);
    if (handledBy) *handledBy = w;
    if (key == kKeyEnter) return self->ConfirmAndHide();
    if (key == kKeyEscape) return self->Hide(1, 1, 0);
    return kResultSuccess;
}
