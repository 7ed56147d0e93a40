// The shared paper pane's building: the panel frames, the paper settings controls and the paper box's
// buttons, the confirm bar with its hover lights, the preview canvases and the frosted background.
#include <memory>

#include "app/canvas/CCanvasHost.h"
#include "app/canvas/CProxyCanvas.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/paper/CTZ2PaperPane.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2FreeButton.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "app/ui/panes/gDialLayout.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gFrostImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

constexpr int32_t kLeftLight = 1;  // overlay 1: lit over the right half
constexpr int32_t kRightLight = 2; // overlay 2: lit over the left half
// Each confirm-bar CTimeStep gets this as its interval, with start and target 0 and a step of 1.
constexpr float kTweenInterval = 2.0f;
// The invert button is placed this many pixels left of the grain amount dial's x position.
constexpr int32_t kInvertButtonLeft = 8;

// Gets back the pane from the user value the confirm bar's handlers were registered with, which is
// gMessageValue(this) in SetUpConfirmBar.
CTZ2PaperPane* PaneOf(int64_t user) { return gMessagePointer<CTZ2PaperPane>(user); }

CTimeStep* BarTween(CWidget* bar, uint32_t index)
{
    // Slot 0 holds the right half's tween and slot 1 the left half's, as SetUpConfirmBar stores
    // them. The answer is null for a missing bar or for an object of another type.
    return bar ? dynamic_cast<CTimeStep*>(bar->GetUserObject(index)) : nullptr;
}

// A new preview canvas of w x h painting with the document's renderer; null when it cannot be made.
int32_t MakeCanvas(CTZ2Pane* pane, int32_t w, int32_t h, CProxyCanvas** out)
{
    // The unique_ptr owns the canvas until both steps succeed. A failing Init or painting message
    // therefore frees it and leaves *out untouched.
    auto canvas = std::make_unique<CProxyCanvas>();
    canvas->SetHost(dynamic_cast<CCanvasHost*>(gGetBackboneTarget()));
    if (int32_t rc = canvas->Init()) return rc;
    // The painting is described as w x h with empty texts. It is made by sending the new-painting
    // command to the canvas itself, with the pane as sender.
    CProjectInfo record(w, h, gCString(), gCString(), nullptr);
    if (int32_t rc = canvas->OnMessage(kMsgNewPainting, pane, gMessageValue(&record), kMessageCommand)) return rc;
    *out = canvas.release();
    return kResultSuccess;
}

} // namespace

int32_t gDrawFrostedImage(const CImage* windowImage, CImage* target)
{
    // The frost works pixel for pixel, so the window picture and the target must have equal sizes.
    // DrawFrostedBackground sizes the root picture to the backdrop before calling this.
    if (!windowImage || !target || windowImage->width != target->width || windowImage->height != target->height)
        return kResultBadParameter;
    return gFrostImage(windowImage, target, CTZ2PaperPane::kFrostRadius);
}

// ---- Panels and controls ----

int32_t CTZ2PaperPane::DrawPanel(CWidget* panel)
{
    // The shared panel texture is drawn over the widget's whole picture as a nine-slice, so the
    // corners keep their size at any panel size.
    CImage* texture = gGetImageResource(kPanelTextureId, nullptr, nullptr);
    if (!texture) return kResultCreateFailed;
    auto* image = dynamic_cast<CImWidget*>(panel);
    if (!image) return kResultResourceNotFound;
    (void)image->DecompressImage();
    if (int32_t rc = image->Prepare()) return rc;
    if (int32_t rc = gDrawNineSlice(image->GetImage(), texture, true)) return rc;
    (void)image->CompressImage();
    (void)image->RefreshEffects(0);
    return kResultSuccess;
}

int32_t CTZ2PaperPane::BuildPaperSettingControls()
{
    if (!paperSettingsBox) return kResultResourceNotFound;
    // The two buttons are left out when they cannot be bound; a missing widget is an error.
    for (const int32_t id : {kColourButtonId, kGrainButtonId}) {
        CWidget* button = paperSettingsBox->FindById(id);
        if (!button) return kResultResourceNotFound;
        (void)BindControl<CTZ2Button>(button, nullptr);
    }
    for (const auto& [buttonId, labelId] : {std::pair{kColourButtonId, kColourLabelId}, {kGrainButtonId, kGrainLabelId}}) {
        CWidget* button = paperSettingsBox->FindById(buttonId);
        CWidget* label = paperSettingsBox->FindById(labelId);
        if (!label) continue;
        // Each label is centred on its button's horizontal middle. A button from 40 to 100 has
        // centre 70, so a 20-wide label goes to x 60. The first loop already checked that both
        // buttons exist.
        const int32_t centre = (button->frameRect.left + button->frameRect.right) / 2;
        (void)label->SetX(centre - label->GetWidth() / 2, 0);
    }
    for (const int32_t id : {kGrainAmountDialId, kGrainScaleDialId, kOpacityDialId, kSecondMaterialDialId}) {
        CWidget* dial = paperSettingsBox->FindById(id);
        if (!dial) return kResultResourceNotFound;
        CTZ2DialSetup setup;
        // A dial is named by the text of its own id; the opacity dial's id names another pane's
        // dial ("Value"), so it takes the shared opacity text.
        setup.nameTextId = id == kOpacityDialId ? int32_t(uint32_t(kTextOpacity)) : id;
        // Unlike the two buttons, a dial that cannot be bound fails the whole build.
        if (BindControl<CTZ2RadialControl>(dial, &setup)) return kResultCreateFailed;
    }
    // The dial loop above already found the amount dial, so it is not null here.
    CWidget* amount = paperSettingsBox->FindById(kGrainAmountDialId);
    CWidget* invert = paperSettingsBox->FindById(kInvertButtonId);
    if (!invert) return kResultCreateFailed;
    (void)invert->SetX(amount->GetPosition().x - kInvertButtonLeft, 0);
    const CTZ2FreeButtonImages looks{kInvertLookNormal, kInvertLookLit};
    if (BindControl<CTZ2FreeButton>(invert, &looks)) return kResultCreateFailed;
    return kResultSuccess;
}

int32_t CTZ2PaperPane::BuildPaperListButtons()
{
    if (!paperBox) return kResultResourceNotFound;
    // Missing list buttons are skipped and binding results are ignored, so this build fails only
    // when the paper box is missing.
    for (const int32_t id : {kPreviousPageId, kNextPageId, kSavePaperId}) {
        CWidget* button = paperBox->FindById(id);
        if (!button) continue;
        // The buttons are text fields: their captions stand in the middle, as on the other buttons.
        if (auto* field = dynamic_cast<CTxEdWidget*>(button)) (void)field->SetAlignment(kEditAlignCentre, 1, 0);
        (void)BindControl<CTZ2FreeButton>(button, nullptr);
    }
    return kResultSuccess;
}

// ---- The confirm bar ----

int32_t CTZ2PaperPane::SetUpConfirmBar()
{
    // The bar is looked up under root only when it is not already set. It is then drawn with the
    // panel texture before its overlays are set up.
    if (!confirmBar && root) confirmBar = root->FindById(kConfirmBarId);
    if (!confirmBar) return kResultResourceNotFound;
    if (int32_t rc = DrawPanel(confirmBar)) return rc;

    // Each light is kept out of the other half: overlay 1 lights the right half, overlay 2 the left.
    const int32_t w = confirmBar->GetWidth(), h = confirmBar->GetHeight();
    // Index kLeftLight - 1 = 0 picks the left-half rect for overlay 1, and index 1 picks the
    // right-half rect for overlay 2. With w = 200, overlay 1 gets {0,0,100,h} and overlay 2 gets
    // {100,0,200,h}.
    const gCRect maskedOut[] = {{0, 0, w / 2, h}, {w / 2, 0, w, h}};
    for (const int32_t index : {kLeftLight, kRightLight}) {
        auto* light = dynamic_cast<CWidgetEffectGradient*>(confirmBar->GetEffectOverlay(index));
        if (!light) return kResultResourceNotFound;
        light->blend = 1;
        (void)confirmBar->PrepareEffect(light, 0);
        (void)light->InvalidateRect(maskedOut[index - kLeftLight], 0);
    }
    (void)confirmBar->SetHeartbeatHandler(&CTZ2PaperPane::OnConfirmBarHeartbeat, gMessageValue(this));
    (void)confirmBar->SetLButtonDownHandler(&CTZ2PaperPane::OnConfirmBarPress, gMessageValue(this));
    // Two tweens are attached to the bar, one per half: slot 0 drives the right light and slot 1
    // the left one in OnConfirmBarHeartbeat. If the bar refuses the object it answers 0, and the
    // tween is deleted here; otherwise it stays with the bar.
    for (const uint32_t slot : {0u, 1u}) {
        auto* tween = new CTimeStep(0.0f, 0.0f, kTweenInterval, 1.0f, 0);
        if (!tween) return kResultCreateFailed;
        if (confirmBar->SetUserObject(slot, tween) == 0) {
            delete tween;
            return kResultCreateFailed;
        }
    }
    // With the Japanese interface language, both captions are moved vertically by kJapaneseShift.
    // A caption that is missing is skipped.
    if (gInterfaceLanguageTextId() == kTextLanguageJapanese) {
        for (const int32_t id : {kConfirmCancelTextId, kConfirmOkTextId})
            if (CWidget* text = confirmBar->FindById(id)) (void)text->SetY(text->GetPosition().y + kJapaneseShift, 0);
    }
    return kResultSuccess;
}

int32_t CTZ2PaperPane::ResetHighlights()
{
    // The tweens jump straight to 0 instead of following down, so both lights go out at once. The
    // overlays are also set to opacity 0 directly, so the bar looks unlit before the next
    // heartbeat.
    if (confirmBar) {
        for (const uint32_t slot : {0u, 1u})
            if (CTimeStep* tween = BarTween(confirmBar, slot)) tween->JumpTo(0.0f);
        for (const int32_t index : {kLeftLight, kRightLight})
            if (CWidgetEffectBase* light = confirmBar->GetEffectOverlay(index)) (void)light->SetOpacity(0, 0);
    }
    // Every bound control has its pending press cleared and its state reset.
    for (int32_t i = 0; i < controls.Count(); ++i) {
        CTZ2Control* control = controls.GetAt(i);
        (void)control->ClearPress();
        (void)control->ResetState();
    }
    return kResultSuccess;
}

int32_t CTZ2PaperPane::OnConfirmBarPress(int64_t user, CWidget* bar, CWidget** handledBy, const gCPoint*)
{
    // The bar claims the press and holds until the button is released. The rollover check below
    // then decides by where the pointer is at that point.
    if (handledBy) *handledBy = bar;
    diallayout::HoldUntilReleased(bar);
    CTZ2PaperPane* pane = PaneOf(user);
    CBackdrop* backdrop = pane->GetBackdrop();
    // Released elsewhere, the press does nothing.
    if (!backdrop || backdrop->GetRolloverWidget() != bar) return kResultSuccess;
    gCPoint p{};
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    // The screen cursor is turned into bar coordinates. With a bar 200 wide, x 101 confirms (1)
    // and x 100 cancels (0). Without an application, the point 0,0 is converted instead.
    bar->ScreenToLocalPoint(p);
    // The exact middle belongs to the left (cancelling) half.
    (void)pane->OnConfirmBar(p.x > bar->GetWidth() / 2 ? 1 : 0);
    return kResultSuccess;
}

int32_t CTZ2PaperPane::OnConfirmBarHeartbeat(int64_t user, CWidget* bar)
{
    // Slot 0 drives the overlay kLeftLight, which is lit over the right half. Slot 1 drives
    // kRightLight.
    CTimeStep* rightTween = BarTween(bar, 0);
    CTimeStep* leftTween = BarTween(bar, 1);
    // A bar whose tweens were never attached keeps its lights as they are.
    if (!rightTween || !leftTween) return kResultSuccess;
    CWidgetEffectBase* rightLight = bar->GetEffectOverlay(kLeftLight);
    CWidgetEffectBase* leftLight = bar->GetEffectOverlay(kRightLight);

    float rightTarget = 0.0f, leftTarget = 0.0f;
    CBackdrop* backdrop = PaneOf(user)->GetBackdrop();
    // While the pointer is over the bar, only the half under it aims at kHighlightOpacity; the
    // other half aims at 0. Once the pointer leaves, both halves aim at 0. A light therefore fades
    // across as the pointer crosses the middle.
    if (backdrop && backdrop->GetRolloverWidget() == bar) {
        gCPoint p{};
        if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
        bar->ScreenToLocalPoint(p);
        if (p.x > bar->GetWidth() / 2) rightTarget = float(kHighlightOpacity);
        else leftTarget = float(kHighlightOpacity);
    }
    // Each tween follows its target, and the resulting value is compared with the overlay's
    // current opacity below.
    const int32_t a = diallayout::FollowTween(rightTween, rightTarget);
    const int32_t b = diallayout::FollowTween(leftTween, leftTarget);
    bool changed = false;
    if (rightLight && a != rightLight->GetOpacity()) {
        rightLight->SetOpacityForward(a, 0);
        changed = true;
    }
    if (leftLight && b != leftLight->GetOpacity()) {
        leftLight->SetOpacityForward(b, 0);
        changed = true;
    }
    // The bar is flushed only when an overlay's opacity actually changed, so an idle bar is not
    // redrawn on every heartbeat.
    if (changed) bar->Flush();
    return kResultSuccess;
}

// ---- Canvases and background ----

int32_t CTZ2PaperPane::MakePreviewCanvases()
{
    // The preview canvas is remade at the preview widget's current size, and the old one is
    // deleted first. Without the widget, the existing preview canvas is kept. A failure returns
    // before the cell canvas is remade and leaves previewCanvas null.
    if (paperPreviewWidget) {
        delete previewCanvas;
        previewCanvas = nullptr;
        if (int32_t rc = MakeCanvas(this, paperPreviewWidget->GetWidth(), paperPreviewWidget->GetHeight(), &previewCanvas))
            return rc;
    }
    // The cell canvas is remade at its fixed kCellCanvasWidth x kCellCanvasHeight. It stays null
    // if MakeCanvas fails.
    delete cellCanvas;
    cellCanvas = nullptr;
    return MakeCanvas(this, kCellCanvasWidth, kCellCanvasHeight, &cellCanvas);
}

int32_t CTZ2PaperPane::DrawFrostedBackground()
{
    // Without a root picture or a backdrop there is nothing to frost, and that counts as success.
    auto* picture = dynamic_cast<CImWidget*>(root);
    CBackdrop* backdrop = GetBackdrop();
    if (!picture || !backdrop) return kResultSuccess;
    // The root takes the backdrop's size first, so its picture can have the size that
    // gDrawFrostedImage requires. The frost's own result is ignored.
    if (int32_t rc = picture->SetSize(backdrop->GetWidth(), backdrop->GetHeight(), 0)) return rc;
    (void)picture->DecompressImage();
    if (int32_t rc = picture->Prepare()) return rc;
    auto* image = dynamic_cast<CImage*>(picture->GetImage());
    // Without a window picture of the root's size the background stays as it was.
    if (!image || !backdrop->backBuffer) return kResultSuccess;
    (void)gDrawFrostedImage(backdrop->backBuffer, image);
    return kResultSuccess;
}
