/*
 * Runs the modal update pane: OnCreate binds its widgets and adds a message-driven table for
 * status lines, and OnShowing lays the pane over a frosted copy of the backdrop. The updater's
 * messages reach OnMessage, which appends lines, moves the progress bar and switches the button's
 * step from download to run, or to open when the update cannot be verified. The button has two
 * parts: the left performs the current step while interactive is set, the right closes the pane.
 * Two tweens, stored on the button as user objects 0 and 1, shade the part not under the pointer
 * on each heartbeat.
 */
#include "app/ui/update/CTZ2Download.h"

#include <algorithm>
#include <cmath>

#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/update/gUpdatePaneKit.h"
#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CGradient.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gFrostImage.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"
#include "framework/widgets/tables/CMLTableWidget.h"
#include "framework/widgets/tables/gTableMessages.h"

namespace {

constexpr int64_t kTextProgressCaption = 60502;

constexpr int32_t kKeyEnter = 13;
// The x both the title and the link are centred on: a text 100 pixels wide is moved to x 115.
constexpr int32_t kLinkCentre = 165;
constexpr uint32_t kLeftButtonEvents = 0x10;


// A null parent, a missing id or a widget that is not a text widget all give null.
CTxWidget* TextWidget(CWidget* parent, int32_t id)
{
    return dynamic_cast<CTxWidget*>(parent ? parent->FindById(id) : nullptr);
}

// Fades a tween toward t unless it is already heading there.
void FadeTo(CTimeStep* tween, float t)
{
    // A fade already heading to t is left alone, so the heartbeat can ask for the same target on
    // every tick.
    if (tween->GetTarget() != t) tween->Retarget(t);
}

int32_t TweenOpacity(CTimeStep* tween)
{
    // A running tween reports its moving value, an idle one where it stopped; either is rounded to
    // the nearest whole opacity.
    return int32_t(std::nearbyint(tween->IsRunning() ? tween->GetValue() : tween->GetCurrentValue()));
}

} // namespace

CTZ2Download::CTZ2Download()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
}

// ---- Creation ----

int32_t CTZ2Download::OnCreate()
{
    (void)root->SetKeyDownHandler(&CTZ2Download::OnRootKeyDown, gMessageValue(this));
    // The background, list and link are optional and fail quietly; a missing button, a missing
    // progress bar or shade, or a failed table insertion aborts creation with its code.
    BindBackground();
    BindList();
    if (const int32_t rc = BindButton()) return rc;
    BindLink();
    if (const int32_t rc = BindProgress()) return rc;
    if (const int32_t rc = MakeTable()) return rc;
    // Kept for Escape: OnKeyDown gives the main window back this width and height when they have
    // changed since creation.
    if (CWindowBase* window = CAppBase::GetMainWindow()) window->GetScreenRect(&windowRect);
    return kResultSuccess;
}

void CTZ2Download::BindBackground()
{
    CWidget* background = root->FindById(kBackgroundId);
    if (!background) return;
    auto* effect = new CWidgetEffectGradient;
    const gCString name(u"TZU_BackGrad");
    CGradient* loaded = CGradient::CreateByName(&name, nullptr, nullptr);
    // The effect is deleted here only when it was never attached: no gradient, a failed copy or a
    // failed attach. The loaded gradient is always deleted once its contents are copied.
    if (!loaded || effect->GetGradient().CopyFrom(*loaded) != kResultSuccess ||
        background->AttachEffectOver(effect, 0, 0) != kResultSuccess)
        delete effect;
    delete loaded;
}

void CTZ2Download::BindList()
{
    CWidget* frame = root->FindById(kListFrameId);
    if (!frame) return;
    // A frame that cannot be drawn hides the whole list frame; a missing list image makes the area
    // transparent instead of drawn.
    if (updatepane::DrawFrame(frame, kFrameImageId) != kResultSuccess) frame->SetShown(0, 0);
    if (CWidget* area = frame->FindById(kListAreaId)) {
        if (!gGetImageResource(kListImageId, nullptr, nullptr)) area->SetOpacity(0, 0);
        else (void)updatepane::DrawFrame(area, kListImageId);
    }
    if (CWidget* track = frame->FindById(kTrackId)) {
        (void)updatepane::DrawFrame(track, kTrackImageId, true);
        // thumb is kept; a press on it goes to OnThumbButtonDown.
        thumb = track->FindById(kThumbId);
        if (thumb) (void)thumb->SetLButtonDownHandler(&CTZ2Download::OnThumbButtonDown, gMessageValue(this));
    }
    // Cached now, ready for the thumb.
    (void)gGetImageResource(kThumbImageId, nullptr, nullptr);
}

int32_t CTZ2Download::BindButton()
{
    button = root->FindById(kButtonId);
    if (!button) return kResultCreateFailed;
    (void)button->SetLButtonDownHandler(&CTZ2Download::OnButtonDown, gMessageValue(this));
    (void)button->SetHeartbeatHandler(&CTZ2Download::OnButtonHeartbeat, gMessageValue(this));
    for (int32_t part = 0; part < 2; ++part) {
        // One tween per part, 0 for the action part and 1 for the close part, starting at and
        // aiming for 0; Tween(part) reads them back from the button's user objects.
        auto* tween = new CTimeStep(0.0f, 0.0f, kShadeInterval, 1.0f, 0);
        if (!tween) return kResultCreateFailed;
        // Answers 1 when stored.
        if (!button->SetUserObject(uint32_t(part), tween)) {
            delete tween;
            return kResultCreateFailed;
        }
    }
    (void)updatepane::DrawFrame(button, kFrameImageId);
    const int32_t w = button->GetWidth();
    const int32_t h = button->GetHeight();
    // Overlays 1 and 2 shade the two parts: the first is drawn only in [0, kPartDivide), the
    // second from kPartDivide to the right edge. Gradient shades get blend set before they are
    // prepared.
    const gCRect parts[] = {{0, 0, kPartDivide, h}, {kPartDivide, 0, w, h}};
    for (int32_t part = 0; part < 2; ++part) {
        CWidgetEffectBase* shade = button->GetEffectOverlay(part + 1);
        // A button without either shade overlay fails creation.
        if (!shade) return kResultResourceNotFound;
        if (auto* gradient = dynamic_cast<CWidgetEffectGradient*>(shade)) gradient->blend = 1;
        (void)button->PrepareEffect(shade, 0);
        updatepane::DrawOnlyIn(shade, parts[part], w, h);
    }

    CWidget* action = button->FindById(kActionPartId);
    buttonLabel = TextWidget(action, kActionLabelId);
    CTxWidget* caption = TextWidget(button, kCaptionId);
    // An empty fontFace keeps the resource's face for both texts.
    if (!fontFace.IsEmpty()) {
        for (CTxWidget* text : {buttonLabel, caption})
            if (text) (void)text->SetFaceName(fontFace, 1, 0);
    }
    // German shrinks only the caption to 18 points; Japanese sets both texts to 14 points and
    // moves them to y 10.
    const int64_t language = gInterfaceLanguageTextId();
    if (language == kTextLanguageGerman && caption) (void)caption->SetPointSize(18.0f, 1, 0);
    if (language == kTextLanguageJapanese) {
        for (CTxWidget* text : {buttonLabel, caption}) {
            if (!text) continue;
            (void)text->SetPointSize(14.0f, 1, 0);
            (void)text->SetY(10, 0);
        }
    }
    return kResultSuccess;
}

void CTZ2Download::BindLink()
{
    for (int32_t id : {kTitleId, kLinkId})
        if (CWidget* text = root->FindById(id)) (void)text->SetX(kLinkCentre - text->GetWidth() / 2, 0);
    CWidget* link = root->FindById(kLinkId);
    if (!link) return;
    (void)link->SetLButtonDownHandler(&CTZ2Download::OnLinkButtonDown, gMessageValue(this));
    // The underline takes the link's width and sits 2 pixels above the link's bottom edge; it is
    // placed after the centring above, so it follows the moved link.
    if (CWidget* line = root->FindById(kLinkLineId)) {
        (void)line->SetWidth(link->GetWidth(), 0);
        (void)line->SetPosition(link->GetPosition().x, link->GetPosition().y + link->GetHeight() - 2, 0);
    }
}

int32_t CTZ2Download::BindProgress()
{
    progressGroup = root->FindById(kProgressGroupId);
    // A pane without a progress group is valid; one with a group but no bar or no shade overlay is
    // not.
    if (!progressGroup) return kResultSuccess;
    if (CTxWidget* caption = TextWidget(root, kProgressCaptionId))
        (void)caption->SetText(updatepane::Text(kTextProgressCaption, 0), 1, 0);
    percentLabel = TextWidget(root, kPercentId);
    progressBar = progressGroup->FindById(kProgressBarId);
    CWidgetEffectBase* shade = progressBar ? progressBar->GetEffectOverlay(0) : nullptr;
    if (!shade) return kResultResourceNotFound;
    if (auto* gradient = dynamic_cast<CWidgetEffectGradient*>(shade)) gradient->blend = 1;
    (void)progressBar->PrepareEffect(shade, 0);
    // Empty: shaded over its whole length.
    shade->Invalidate(0);
    return kResultSuccess;
}

int32_t CTZ2Download::MakeTable()
{
    CWidget* area = root->FindById(kListAreaId);
    if (!area) return kResultSuccess;
    // listener with message delivery makes the table's row, scroll and click events arrive in
    // OnMessage as kMsgTable messages.
    auto* made = new CMLTableWidget;
    CWidgetPlacement* place = made->GetPlacement();
    place->xpos = 10.0f;
    place->ypos = 0.0f;
    place->xsiz = 20.0f;
    place->xSizeInset = 1;
    place->ysiz = 1.0f;
    place->ySizeRelative = 1;
    made->SetShown(1, 0);
    made->SetColour(0x00FFFFFFu, 0);
    made->SetEvenRowColour(0x00FFFFFFu, 0);
    (void)made->SetTextShadow(0);
    made->listener = this;
    made->listenerDelivery = kDeliverByMessage;
    // Only an inserted table is kept: on failure it is deleted and table stays as it was.
    if (const int32_t rc = area->InsertChild(made, 0)) {
        delete made;
        return rc;
    }
    table = made;
    (void)table->EnableEvents(kLeftButtonEvents, 1);
    CTextRenderer renderer;
    (void)table->GetTextRenderer(&renderer);
    renderer.pixelSize = 0;
    renderer.size = 12.0f;
    (void)table->SetTextRenderer(&renderer, 0);
    return kResultSuccess;
}

// ---- Showing and hiding ----

int32_t CTZ2Download::OnShowing(int32_t, int32_t redraw, int64_t param)
{
    CBackdrop* backdrop = GetBackdrop();
    (void)ResetHighlights(0);
    // The root takes the backdrop's full size, which OnHidingVeto gives up again with a 1×1 size.
    if (backdrop) (void)root->SetSize(backdrop->GetWidth(), backdrop->GetHeight(), 0);
    // The backdrop's back buffer is frosted into the root's image only when the image is at least
    // 2 wide and 3 high.
    if (auto* face = dynamic_cast<CImWidget*>(root); backdrop && face && face->GetImage() && backdrop->backBuffer) {
        (void)face->DecompressImage();
        // The window's picture is only read: the reduction and the blur work in a scratch image.
        if (auto* target = dynamic_cast<CImage*>(face->GetImage()); target && target->width >= 2 && target->height >= 3)
            (void)gFrostImage(backdrop->backBuffer, target, kBlurRadius);
    }
    // A non-zero param sets noAutoStart: StartDownload then disables the button and adds its line
    // but sends no start request.
    noAutoStart = param != 0 ? 1 : 0;
    // A failed list reset stops the showing with its code.
    if (const int32_t rc = ResetList(1)) return rc;
    SetInteractive(1);
    // The bar's shade is invalidated to show an empty bar again, as in BindProgress.
    if (CWidgetEffectBase* shade = progressBar ? progressBar->GetEffectOverlay(0) : nullptr) shade->Invalidate(0);
    if (percentLabel) {
        if (!percentLabel->IsShown()) percentLabel->SetShown(1, 0);
        (void)percentLabel->SetText(gCString(u"%"), 1, 0);
    }
    root->BringToFront(0);
    root->SetShown(1, 0);
    root->ClaimFocus(0);
    // The backdrop's capture of the root is released again in OnHidingVeto.
    if (backdrop) (void)backdrop->CaptureWidget(root);
    if (redraw) root->Flush();
    return kPaneVeto;
}

int32_t CTZ2Download::OnHidingVeto(int32_t, int32_t redraw, int64_t)
{
    (void)SendToBackbone(kMsgUpdateSessionFinished, this, 0);
    if (CBackdrop* backdrop = GetBackdrop()) {
        backdrop->ReleaseCapture();
        backdrop->ClaimFocus(0);
    }
    root->SetShown(0, 0);
    // The full-window image is given up until the next showing.
    (void)root->SetSize(1, 1, 0);
    if (redraw) root->Flush();
    return kPaneVeto;
}

// ---- Messages ----

int32_t CTZ2Download::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
{
    switch (message) {
    case kMsgUpdateStatusLine:
        // Status lines are dropped while the pane is hidden; closing lines fall through and are
        // added even then.
        if (!IsShown()) return kResultSuccess;
        [[fallthrough]];
    case kMsgUpdateClosingLine:
        if (const auto* line = gMessagePointer<const UpdateStatusLine>(value); line && line->text)
            (void)AddEntry(*line->text, line->colour, 1);
        return kResultSuccess;
    case kMsgUpdateProgress:
        // value arrives in percent: 45 becomes the fraction 0.45.
        SetProgress(float(double(value) / 100.0), 1);
        return kResultSuccess;
    case kMsgUpdateDownloaded: {
        const int32_t rc = OnDownloadFinished();
        if (rc) return rc;
        root->Flush();
        return kResultSuccess;
    }
    case kMsgUpdateClosePane:
        return Hide(1, 0, 0);
    case kMsgUpdateRefused:
    case kMsgUpdateBroken:
        // A server message of type 2 leaves the decision with the painter: the button stays idle.
        if (value != 2) SetInteractive(1);
        return kResultSuccess;
    case kMsgUpdateNotice:
        if (IsShown()) (void)AddEntry(updatepane::Text(kTextServerBusy, 0), kBusyColour, 1);
        return kResultSuccess;
    case kMsgUpdateNotVerified:
        return ShowFailureLink();
    case kMsgUpdateButtonInteractive:
        SetInteractive(value != 0 ? 1 : 0);
        return kResultSuccess;
    case kMsgRunUpdateAfterSave:
        // Only a run that RunUpdate started, with runPending set, is carried on after the save.
        if (runPending) (void)SendToBackbone(kMsgRunUpdateCommand, this, 0);
        return kResultSuccess;
    case kMsgTableRowsChanged:
        // Table messages count only when they come from this pane's own table.
        if (sender == table) return SizeScrollThumb(int32_t(value));
        return kResultSuccess;
    case kMsgTableScrolled:
        if (sender == table) return PlaceScrollThumb(int32_t(value));
        return kResultSuccess;
    case kMsgTableClickBegins:
        if (const auto* hit = gMessagePointer<const CTableCellHit>(value); sender == table && hit)
            return OnRowClick(hit->column, hit->row);
        return kResultSuccess;
    default:
        return kResultSuccess;
    }
}

// ---- The button ----

CTimeStep* CTZ2Download::Tween(int32_t part) const
{
    // Null when there is no button or the stored object is not a CTimeStep.
    return button ? dynamic_cast<CTimeStep*>(button->GetUserObject(uint32_t(part))) : nullptr;
}

void CTZ2Download::SetInteractive(int32_t on)
{
    interactive = on;
    (void)ResetHighlights(0);
    // The action part, the label's parent, is dimmed to opacity 100 while clicks are not taken.
    if (buttonLabel && buttonLabel->parent) buttonLabel->parent->SetOpacity(on ? 255 : 100, 0);
}

int32_t CTZ2Download::ResetHighlights(int32_t flush)
{
    if (button) {
        for (int32_t part = 0; part < 2; ++part) {
            if (CTimeStep* tween = Tween(part)) {
                // Jumping and retargeting to 0 stops any fade, and the overlays are cleared
                // directly so no shade lingers until the next heartbeat.
                tween->JumpTo(0.0f);
                tween->Retarget(0.0f);
            }
            if (CWidgetEffectBase* shade = button->GetEffectOverlay(part + 1)) shade->opacity = 0;
        }
    }
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2Download::OnButtonHeartbeat(int64_t user, CWidget* widget)
{
    auto* pane = gMessagePointer<CTZ2Download>(user);
    CTimeStep* left = pane ? pane->Tween(0) : nullptr;
    CTimeStep* right = pane ? pane->Tween(1) : nullptr;
    if (!left || !right) return kResultSuccess;
    auto* backdrop = dynamic_cast<CBackdrop*>(widget->GetRoot());
    // Shading follows the pointer only while this button is the backdrop's rollover widget;
    // otherwise both parts fade out.
    if (backdrop && backdrop->GetRolloverWidget() == widget) {
        gCPoint at{};
        if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&at);
        // The cursor's screen position is brought into button coordinates before it is compared
        // with kPartDivide.
        widget->ScreenToLocalPoint(at);
        // The part not under the pointer is shaded; the action part only while it takes clicks.
        if (at.x > kPartDivide) {
            FadeTo(right, 0.0f);
            FadeTo(left, kShade);
        } else {
            FadeTo(left, 0.0f);
            if (pane->interactive) FadeTo(right, kShade);
        }
    } else {
        FadeTo(left, 0.0f);
        FadeTo(right, 0.0f);
    }
    bool changed = false;
    CTimeStep* tweens[] = {left, right};
    // Each overlay takes its tween's rounded opacity, and the widget is flushed only when one of
    // them actually changed.
    for (int32_t part = 0; part < 2; ++part) {
        CWidgetEffectBase* shade = widget->GetEffectOverlay(part + 1);
        if (!shade) continue;
        const int32_t opacity = TweenOpacity(tweens[part]);
        if (opacity == shade->GetOpacity()) continue;
        (void)shade->SetOpacity(opacity, 0);
        changed = true;
    }
    if (changed) widget->Flush();
    return kResultSuccess;
}

int32_t CTZ2Download::OnButtonDown(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local)
{
    // The press is claimed even when it leads to nothing.
    if (handledBy) *handledBy = widget;
    auto* pane = gMessagePointer<CTZ2Download>(user);
    const int32_t x = local ? local->x : 0;
    // ClickButton runs only when TrackPress answers true.
    if (!pane || !updatepane::TrackPress(widget, true, {})) return kResultSuccess;
    return pane->ClickButton(x);
}

int32_t CTZ2Download::ClickButton(int32_t x)
{
    CWidget* action = button ? button->FindById(kActionPartId) : nullptr;
    // The close part starts right of the action part: an action part at x 10 and 120 wide gives
    // 130, so a press at 131 closes the pane, whether or not the button is interactive.
    const int32_t divide = action ? action->GetPosition().x + action->GetWidth() : kPartDivide;
    if (x > divide) {
        if (CBackdrop* backdrop = GetBackdrop()) (void)backdrop->OnMessage(kMsgUpdateClosePane, backdrop, 0, 1);
        return kResultSuccess;
    }
    if (!interactive) return kResultSuccess;
    switch (step) {
    case eDownloadStep::kDownload:
        return StartDownload();
    case eDownloadStep::kRun:
        return RunUpdate();
    case eDownloadStep::kOpen:
        return OpenLink(nullptr);
    }
    return kResultSuccess;
}

// ---- The steps ----

int32_t CTZ2Download::StartDownload()
{
    // The button stays disabled until a message enables it again: kMsgUpdateButtonInteractive, a
    // refusal or failure with a value other than 2, or the finished download.
    SetInteractive(0);
    (void)AddEntry(updatepane::Text(kTextDownloadAsking, 0), kBlack, 1);
    if (!noAutoStart) (void)SendToBackbone(kMsgStartUpdateDownload, this, 0);
    return kResultSuccess;
}

int32_t CTZ2Download::RunUpdate()
{
    SetInteractive(0);
    // runPending is set before the save question so that kMsgRunUpdateAfterSave later sends the
    // run command.
    runPending = 1;
    int32_t modified = 0;
    if (QueryBackbone(kMsgDocumentModified, this, gMessageValue(&modified)) != kResultSuccess) return kResultSuccess;
    // An unmodified painting runs the update at once, with value 1; a modified one is first
    // offered for saving.
    if (!modified) {
        (void)SendToBackbone(kMsgRunUpdateCommand, this, 1);
        return kResultSuccess;
    }
    // The save prompt's answer comes back as 0xFF001072 once the painting is saved or discarded.
    if (SendToBackdrop(kMsgSaveFirst, this, 4) != kResultSuccess) {
        // The error is shown only when the save request itself could not be sent.
        if (CAppBase* app = CAppBase::Get()) (void)app->ShowErrorMessage(kResultBadParameter, updatepane::Text(kTextPaintingNotSaved, 0));
    }
    return kResultSuccess;
}

int32_t CTZ2Download::SetOpenStep(const gCString& title, const gCString& target)
{
    // The open step puts title on the action label, stores target and makes the button clickable
    // again.
    step = eDownloadStep::kOpen;
    openTarget = target;
    if (buttonLabel) (void)buttonLabel->SetText(title, 1, 0);
    SetInteractive(1);
    return kResultSuccess;
}

void CTZ2Download::SetProgress(float fraction, int32_t flush)
{
    if (progressBar) {
        if (!progressBar->IsShown()) {
            progressBar->SetShown(1, 0);
            if (percentLabel) percentLabel->SetShown(1, 0);
        }
        if (CWidgetEffectBase* shade = progressBar->GetEffectOverlay(0)) {
            // A server that sends more than it announced must not turn the bar inside out.
            const float done = std::clamp(std::isnan(fraction) ? 0.0f : fraction, 0.0f, 1.0f);
            const int32_t width = progressBar->GetWidth();
            // The shade covers the part not yet done: 0.3 of a 200-pixel bar shades [60, 200).
            const int32_t w = int32_t(std::nearbyint(done * float(width)));
            updatepane::DrawOnlyIn(shade, {w, 0, width, progressBar->GetHeight()}, width, progressBar->GetHeight());
        }
    }
    if (percentLabel) {
        if (!percentLabel->IsShown()) percentLabel->SetShown(1, 0);
        // The label is not clamped like the bar: 1.2 reads 120%. NaN reads 0, and the rounded
        // value is held within ±1e9 before it becomes an integer.
        const double percent = std::nearbyint(double(fraction) * 100.0);
        const int64_t shown = std::isnan(percent) ? 0 : int64_t(std::clamp(percent, -1e9, 1e9));
        gCString text = gCString::FromUtf8(std::to_string(shown));
        (void)text.Append(gCString(u"%"));
        (void)percentLabel->SetText(text, 1, 0);
    }
    if (flush) root->Flush();
}

int32_t CTZ2Download::OnDownloadFinished()
{
    // A finished download turns the button into the install step; progress is drawn empty without
    // a flush and the percent label is hidden.
    if (buttonLabel) (void)buttonLabel->SetText(updatepane::Text(kTextInstall, 0), 1, 0);
    SetInteractive(1);
    if (IsShown()) (void)AddEntry(updatepane::Text(kTextDownloaded, 0), kBlack, 1);
    step = eDownloadStep::kRun;
    SetProgress(0.0f, 0);
    if (percentLabel) percentLabel->SetShown(0, 0);
    return kResultSuccess;
}

int32_t CTZ2Download::ShowFailureLink()
{
    // Our own texts: the entry and the update page it opens. No server text picks what is opened.
    gCString entry = updatepane::Text(kTextNotVerifiedLink, 0);
    (void)entry.Append(gCString(u"|"));
    (void)entry.Append(updatepane::Text(kTextNotVerifiedLink, 1));
    // The entry is the link text and its target joined by "|"; the open step stores the same
    // target.
    if (const int32_t rc = SetOpenStep(updatepane::Text(kTextUpdatePageLabel, 0), updatepane::Text(kTextNotVerifiedLink, 1)))
        return rc;
    (void)AddEntry(entry, kRed, 1);
    (void)SendToBackbone(kMsgUpdateNotVerifiedShown, this, 0);
    return kResultSuccess;
}

// ---- Keys and the help link ----

int32_t CTZ2Download::OnRootKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    if (handledBy) *handledBy = widget;
    auto* pane = gMessagePointer<CTZ2Download>(user);
    // Enter and Escape on the root both hide the pane.
    if (pane && (key == kKeyEnter || key == kKeyEscape)) (void)pane->Hide(1, 1, 0);
    return kResultSuccess;
}

int32_t CTZ2Download::OnKeyDown(CWidget** handledBy, int32_t key)
{
    // Escape also restores the main window to the size it had at creation, compared by width and
    // height only.
    if (key != kKeyEscape) return kResultSuccess;
    if (CWindowBase* window = CAppBase::GetMainWindow()) {
        gCRect now{};
        window->GetScreenRect(&now);
        const int32_t w = windowRect.right - windowRect.left;
        const int32_t h = windowRect.bottom - windowRect.top;
        if (now.right - now.left != w || now.bottom - now.top != h) (void)window->SetClientSizeForward(w, h, true);
    }
    if (handledBy) *handledBy = root;
    return kResultSuccess;
}

int32_t CTZ2Download::OnLinkButtonDown(int64_t user, CWidget* link, CWidget** handledBy, const gCPoint*)
{
    if (handledBy) *handledBy = link;
    auto* pane = gMessagePointer<CTZ2Download>(user);
    if (!pane) return kResultSuccess;
    // A help page that cannot be opened adds a failure line, but only while the pane is shown.
    const gCString page = updatepane::Text(kTextHelpPage, 0);
    if (pane->OpenLink(&page) != kResultSuccess && pane->IsShown())
        (void)pane->AddEntry(updatepane::Text(kTextHelpPageFailed, 0), kBlack, 1);
    return kResultSuccess;
}
