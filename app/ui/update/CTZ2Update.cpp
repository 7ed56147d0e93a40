/*
 * Runs the modal update-check pane. On showing, it either draws the results passed in or, once on
 * screen, asks the backbone to check. HandleMessage redraws the pane when the reply or a failure
 * notice arrives. ShowState builds one of three states (checking, failed, or a reply with
 * headline, version and a limited number of news items), then resizes and recentres the pane
 * around that content and repaints the status tint. The flags replyArrived, closing and
 * shownWithResults are shared by the message handler, the show and hide hooks and the button
 * handler. The close button glows through a tween stored on it and stepped by its heartbeat.
 */
#include "app/ui/update/CTZ2Update.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/ui/panes/CTZ2Checkbox.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/gPromptLayout.h"
#include "app/ui/update/gUpdatePaneKit.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/CTimer.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/core/gWebAddress.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

// Text id of the message shown when a reply carries only its two head entries and no news items.
constexpr int64_t kTextNoNews = 107012;

// Starting width of the content column; a wider headline widens it, and the pane is this width
// plus 102.
constexpr int32_t kMinimumWidth = 380;
// Smallest content bottom, and also the floor of MaxContentBottom when the window is short.
constexpr int32_t kMinimumBottom = 92;
constexpr int32_t kNewsGap = 10;
// The status tint leaves the sheet clear from the label's band down to below the texts, at least to
// the foot of a message of one line.
constexpr int32_t kTintBandTop = 26;
constexpr int32_t kTintClearBottom = 58;
constexpr int32_t kTintGapBelowText = 6;
// Overlay slots of the content widget: slot 1 holds the status tint and slot 2 the glow that
// follows the close button.
constexpr int32_t kTintSlot = 1;
constexpr int32_t kSecondSlot = 2;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyQuit = 17; // Ctrl+Q

const gCString kBlanks(u"\t \n\r");

CTxWidget* TextWidget(CWidget* parent, int32_t id)
{
    // A null parent, or an id that is not a text widget, gives null, so callers test the result
    // before use.
    return dynamic_cast<CTxWidget*>(parent ? parent->FindById(id) : nullptr);
}

// Word wrap on, the text, and the size of the text wrapped at width.
void SetWrapped(CTxWidget* widget, const gCString& text, int32_t width)
{
    if (!widget) return;
    (void)widget->SetWrap(1, 0, 0);
    (void)widget->SetText(text, 0, 0);
    (void)widget->SetSize(width, widget->GetRenderer()->GetTextHeight(text, width), 0);
}

// The longest start of text (cut by CTZ2Update::Shortened) whose wrapped height at width is at most
// room; at least the ellipsis.
gCString FittedToHeight(CTxWidget* widget, const gCString& text, int32_t width, int32_t room)
{
    // A start of k units fits when its Shortened form, wrapped at width, is no taller than room;
    // the search covers at least one unit, so even an empty text yields a result.
    const size_t n = gLongestFittingStart(size_t(std::max(text.Length(), 1)), [&](size_t k) {
        return widget->GetRenderer()->GetTextHeight(CTZ2Update::Shortened(text, int32_t(k)), width) <= room;
    });
    return CTZ2Update::Shortened(text, int32_t(n));
}

// Bottom edge in the parent's coordinates: position plus height.
int32_t Bottom(CWidget* widget) { return widget->GetPosition().y + widget->GetHeight(); }

// Recolours the tint's first two points and shows it.
void Tint(CWidgetEffectGradient* tint, uint32_t colour)
{
    if (!tint) return;
    CGradient& gradient = tint->GetGradient();
    // Only the first two gradient points take the colour; later points keep theirs, and a gradient
    // with fewer points recolours what it has.
    const int32_t n = std::min(gradient.GetPoints().Count(), 2);
    for (int32_t i = 0; i < n; ++i) gradient.RecolourPoint(i, colour);
    // The owner re-prepares the effect before the opacity is set, so the new colours are the ones
    // drawn.
    if (tint->owner) (void)tint->owner->PrepareEffect(tint, 0);
    (void)tint->SetOpacity(CTZ2Update::kTintOpacity, 0);
}

void SetBlendAndPrepare(CWidgetEffectBase* effect)
{
    // The blend flag is set only on gradient effects; effects of any other kind are only
    // re-prepared.
    if (auto* gradient = dynamic_cast<CWidgetEffectGradient*>(effect)) gradient->blend = 1;
    if (effect->owner) (void)effect->owner->PrepareEffect(effect, 0);
}

} // namespace

CTZ2Update::CTZ2Update()
{
    // Only names the resource and widget kind and marks the pane modal; the widgets are bound
    // later, in OnCreate.
    resourceId = kResourceId;
    widgetKind = kPaneRoRectWidget;
    modal = 1;
}

// optionCheckbox is owned by the pane and freed here; the glow tween is kept on the close button
// as its user object.
CTZ2Update::~CTZ2Update() { delete optionCheckbox; }

int32_t CTZ2Update::OnCreate()
{
    (void)root->SetKeyDownHandler(&CTZ2Update::OnKeyDown, gMessageValue(this));
    messageWidget = TextWidget(root, kMessageId);
    CWidget* close = root->FindById(kCloseButtonId);
    // A missing close button fails creation; a missing message widget does not, but ShowState then
    // fails.
    if (!close) return kResultResourceNotFound;
    // The glow tween starts at 0 and is stored as user object 0; the heartbeat handler and
    // ResetGlow find it again by dynamic_cast.
    auto* glow = new CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, 1);
    if (!glow) return kResultCreateFailed;
    (void)close->SetUserObject(0, glow);
    (void)close->SetHeartbeatHandler(&CTZ2Update::OnCloseButtonHeartbeat, gMessageValue(this));
    (void)close->SetLButtonDownHandler(&CTZ2Update::OnButtonDown, gMessageValue(this));
    if (CWidget* page = root->FindById(kUpdatePageButtonId))
        (void)page->SetLButtonDownHandler(&CTZ2Update::OnButtonDown, gMessageValue(this));
    // The checkbox is created only once; a failed Attach leaves none, while the option is still
    // dimmed to opacity 128 and made inactive.
    if (CWidget* option = root->FindById(kOptionId); option && !optionCheckbox) {
        optionCheckbox = new CTZ2Checkbox;
        if (optionCheckbox && optionCheckbox->Attach(option, this, nullptr, -1) != kResultSuccess) {
            delete optionCheckbox;
            optionCheckbox = nullptr;
        }
        option->SetOpacity(128, 0);
        (void)option->SetActive(0);
    }
    return kResultSuccess;
}

// ---- Showing and hiding ----

int32_t CTZ2Update::OnShowing(int32_t, int32_t, int64_t param)
{
    // Each showing starts with no update known and no reply; param is either a pointer to the
    // results array or 0.
    updateAvailable = 0;
    replyArrived = 0;
    ResetGlow();
    // With results in hand, OnShown skips the check request.
    shownWithResults = param != 0 ? 1 : 0;
    return ShowState(gMessagePointer<const gCArray<gCString>>(param), 1, 0);
}

int32_t CTZ2Update::OnShown()
{
    // The check is asked for only after the pane is on screen, and only when no results came with
    // the showing.
    if (!shownWithResults) (void)SendToBackbone(kMsgCheckForUpdate, this, 0);
    return kResultSuccess;
}

int32_t CTZ2Update::OnHidingVeto(int32_t, int32_t, int64_t)
{
    // closing keeps a late failure notice from redrawing the pane while it hides; returning
    // success lets the hide go on.
    closing = 1;
    (void)SendToBackbone(kMsgCancelUpdateCheck, this, 0);
    return kResultSuccess;
}

int32_t CTZ2Update::OnHiding(int64_t)
{
    closing = 0;
    return kResultSuccess;
}

void CTZ2Update::ResetGlow()
{
    // Jumps the tween to 0 without animating and clears the glow overlay, so a reopened pane does
    // not start lit.
    if (CWidget* close = root ? root->FindById(kCloseButtonId) : nullptr)
        if (auto* glow = dynamic_cast<CTimeStep*>(close->GetUserObject(0))) glow->JumpTo(0.0f);
    if (CWidget* content = root ? root->FindById(kContentId) : nullptr)
        if (CWidgetEffectBase* second = content->GetEffectOverlay(kSecondSlot)) (void)second->SetOpacity(0, 0);
}

// ---- Messages ----

void CTZ2Update::PauseForReply()
{
    CAppBase* app = CAppBase::Get();
    CTimer timer;
    // Unsigned milliseconds: the clock's wrap-around is counted.
    while (app && timer.ElapsedMilliseconds() < kReplyPause) (void)app->RunHeartbeatTick();
}

int32_t CTZ2Update::HandleMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t)
{
    if (message == kMsgUpdateReply) {
        if (IsShown()) {
            // Set before the pause, so a press that OnButtonDown is tracking sees the change and
            // drops its click.
            replyArrived = 1;
            PauseForReply();
            (void)ShowState(gMessagePointer<const gCArray<gCString>>(value), 1, 0);
        } else {
            // A reply that arrives while the pane is closed opens it with the answer.
            (void)Show(1, 1, value, nullptr);
        }
    } else if (message == kMsgUpdateFailed) {
        // A failure while the pane is hidden or hiding is ignored; only a reply opens a closed
        // pane.
        if (IsShown() && !closing) {
            replyArrived = 1;
            PauseForReply();
            (void)ShowState(nullptr, 1, 1);
        }
    }
    return kResultSuccess;
}

// ---- The states ----

gCString CTZ2Update::NewerHeadline(const gCString& received, const gCString& version, const gCString& before,
                                   const gCString& product, const gCString& after)
{
    gCString headline = before + product;
    // "Tintora 2" and "2.1" make "Tintora 2.1", not "Tintora 2 2.1".
    if (!received.IsEmpty() && !headline.IsEmpty() && received.At(0) == headline.At(headline.Length() - 1))
        headline = headline.Left(std::max(headline.Length() - 2, 0));
    return headline + gCString(u" ") + version + after;
}

void CTZ2Update::SplitNewsItem(const gCString& item, gCString* shown, gCString* link)
{
    const size_t brace = item.View().find(u'{');
    if (brace == std::u16string_view::npos || brace == 0) {
        *shown = item;
        *link = gCString();
        return;
    }
    *shown = item.Left(int32_t(brace));
    // The closing brace is taken to be the last character.
    const int32_t after = int32_t(brace) + 1;
    *link = item.Mid(after, std::max(item.Length() - after - 1, 0));
}

gCString CTZ2Update::Shortened(const gCString& text, int32_t n)
{
    // Example: n=5 and "abcdefg" give "abcd…", five units in all; a text of n units or fewer comes
    // back unchanged.
    if (text.Length() <= n) return text;
    int32_t keep = std::max(n - 1, 0);
    const char16_t last = keep > 0 ? text.At(keep - 1) : 0;
    // A high surrogate at the cut is dropped too, so no half pair precedes the ellipsis; the
    // result is then one unit shorter.
    if (last >= 0xD800 && last <= 0xDBFF) --keep;
    return text.Left(keep) + gCString(u"\u2026");
}

gCString CTZ2Update::FirstLines(const gCString& text, int32_t n)
{
    std::u16string out;
    const std::u16string_view view = text.View();
    // Example: n=2 and "a\r\nb\nc" give "a\nb…". The CR LF counts as the second line, and the next
    // line break would start a third, so the ellipsis replaces it.
    int32_t lines = 1;
    for (size_t i = 0; i < view.size(); ++i) {
        char16_t c = view[i];
        // CR LF and a lone CR both become a single LF in the output.
        if (c == u'\r') {
            if (i + 1 < view.size() && view[i + 1] == u'\n') ++i;
            c = u'\n';
        }
        if (c == u'\n' && ++lines > n) {
            out += u'\u2026';
            break;
        }
        out += c;
    }
    return gCString(out.c_str());
}

int32_t CTZ2Update::MaxContentBottom() const
{
    // The pane is its content's bottom plus 153 high and is placed 25 above the middle.
    const CBackdrop* backdrop = GetBackdrop();
    // Example: a backdrop 800 high gives 800-50-153 = 597; without a backdrop, a fallback height
    // is used.
    const int32_t height = backdrop ? backdrop->GetHeight() : kFallbackWindowHeight;
    return std::max(height - 50 - 153, kMinimumBottom);
}

void CTZ2Update::RemoveNews()
{
    for (int32_t i = 0; i < newsWidgets.Count(); ++i) {
        CWidget* item = newsWidgets.GetAt(i);
        // An attached item is deleted through its parent, a loose one directly; the array is then
        // emptied for the next ShowState.
        if (item->parent) (void)item->parent->DeleteChild(item, 1);
        else delete item;
    }
    newsWidgets.Release();
}

int32_t CTZ2Update::ShowState(const gCArray<gCString>* results, int32_t redraw, int32_t failed)
{
    CWidget* content = root->FindById(kContentId);
    if (!content) return kResultCreateFailed;
    auto* tint = dynamic_cast<CWidgetEffectGradient*>(content->GetEffectOverlay(kTintSlot));
    int32_t width = kMinimumWidth;
    int32_t bottom = kMinimumBottom;
    RemoveNews();

    updateUrl = gCString();
    CWidget* pageButton = root->FindById(kUpdatePageButtonId);
    auto* headline = TextWidget(root, kHeadlineId);
    CTxWidget* message = messageWidget;
    if (!message) return kResultCreateFailed;
    auto* label = TextWidget(content, kStatusLabelId);
    bool markerFound = false;

    // The reply state needs at least two entries; one entry or null falls through to the failed or
    // checking state.
    if (results && results->Count() >= 2) {
        gCString version, upToDate;
        // Example: "2.1, no" gives version "2.1" and flag "NO", so an update is available; a flag
        // of "yes" in any case, or an empty one, means up to date. With no comma, the whole entry
        // is the version and the flag is empty.
        if (results->GetAt(0).SplitFirst(version, upToDate, gCString(u","), false) != kResultSuccess) {
            version = results->GetAt(0);
            upToDate = gCString();
        }
        version.Trim(kBlanks);
        version = Shortened(version, kMaxVersionCharacters);
        upToDate.Trim(kBlanks);
        upToDate.MakeUpper();
        updateAvailable = !upToDate.IsEmpty() && upToDate.View() != u"YES" ? 1 : 0;
        if (updateAvailable) {
            const gCString text = NewerHeadline(results->GetAt(0), version, updatepane::Text(kTextNewerHeadline, 0),
                                                updatepane::Text(kTextProductName, 0),
                                                updatepane::Text(kTextNewerHeadline, 1));
            if (headline) (void)headline->SetText(text, 1, 0);
            Tint(tint, kNewerTint);
            if (headline) width = std::max(width, headline->GetWidth());
        } else {
            if (headline) (void)headline->SetText(updatepane::Text(kTextUpToDateHeadline, 0), 1, 0);
            if (tint) (void)tint->SetOpacity(0, 0);
            if (headline) width = std::max(width, headline->GetWidth());
        }
        // Entry 1 is the update page's address; when it is empty, the default page text is used,
        // so the page button stays offered.
        updateUrl = results->GetAt(1);
        if (updateUrl.IsEmpty()) updateUrl = updatepane::Text(kTextUpdatePage, 0);

        // Exactly two entries means no news, and the fixed message takes the items' place.
        if (results->Count() == 2) {
            SetWrapped(message, updatepane::Text(kTextNoNews, 0), width);
            message->SetShown(1, 0);
            bottom = Bottom(message);
        } else {
            message->SetShown(0, 0);
            int32_t y = message->GetPosition().y;
            const gCString marker = updatepane::Text(kTextDownloadMarker, 0);
            const int32_t maxBottom = MaxContentBottom();
            // News items start at entry 2, and at most kMaxNewsItems are read.
            const int32_t last = std::min(results->Count(), 2 + kMaxNewsItems);
            for (int32_t i = 2; i < last; ++i) {
                gCString shown, link;
                SplitNewsItem(results->GetAt(i), &shown, &link);
                // Each item is cut to kMaxNewsLines lines, then to kMaxNewsCharacters; a link
                // longer than kMaxLinkCharacters is dropped, and the item then shows as plain
                // text.
                shown = Shortened(FirstLines(shown, kMaxNewsLines), kMaxNewsCharacters);
                if (link.Length() > kMaxLinkCharacters) link = gCString();
                // A screenful: the items while they fit; the first one always shows, cut to the room.
                if (message->GetRenderer()->GetTextHeight(shown, width) > maxBottom - y) {
                    if (newsWidgets.Count() > 0) break;
                    shown = FittedToHeight(message, shown, width, maxBottom - y);
                }
                CTxWidget* item = CTxWidget::CreateByID(kMessageId, nullptr, nullptr);
                if (!item) break;
                // An item that cannot be inserted or recorded is discarded and the loop goes on
                // with the next entry.
                if (content->InsertChild(item, 0) != kResultSuccess) {
                    delete item;
                    continue;
                }
                if (newsWidgets.Add(item) != kResultSuccess) {
                    (void)content->DeleteChild(item, 0);
                    continue;
                }
                // The link is kept as the widget's name; OnNewsLinkDown reads it back from there.
                if (!link.IsEmpty()) {
                    (void)item->SetName(link);
                    (void)item->SetLButtonDownHandler(&CTZ2Update::OnNewsLinkDown, gMessageValue(this));
                    item->SetColour(kLinkColour, 0);
                    (void)item->SetActive(1);
                }
                SetWrapped(item, shown, width);
                item->SetShown(1, 0);
                (void)item->SetY(y, 0);
                bottom = std::max(bottom, Bottom(item));
                y = Bottom(item) + kNewsGap;
                gCString upper = shown;
                upper.MakeUpper();
                // The marker is searched in the uppercased item as the text gives it, so only a
                // marker written in capitals can match.
                if (!marker.IsEmpty() && upper.View().find(marker.View()) != std::u16string_view::npos) markerFound = true;
            }
        }
        if (label) (void)label->SetText(updatepane::Text(kTextUpdateNewsLabel, 0), 1, 0);
    } else if (failed) {
        if (headline) (void)headline->SetText(updatepane::Text(kTextCheckFailedHeadline, 0), 1, 0);
        Tint(tint, kFailedTint);
        SetWrapped(message, updatepane::Text(kTextCheckFailedMessage, 0), width);
        message->SetShown(1, 0);
        bottom = Bottom(message);
        if (label) (void)label->SetText(updatepane::Text(kTextUpdateCheck, 0), 1, 0);
    } else {
        if (headline) (void)headline->SetText(updatepane::Text(kTextCheckingHeadline, 0), 1, 0);
        if (tint) (void)tint->SetOpacity(0, 0);
        SetWrapped(message, updatepane::Text(kTextCheckingMessage, 0), width);
        message->SetShown(1, 0);
        bottom = Bottom(message);
        if (label) (void)label->SetText(updatepane::Text(kTextUpdateCheck, 0), 1, 0);
    }

    // Example: width 380 and bottom 92 give a 482×245 pane with 400×155 content at (10,70);
    // resizing and redrawing the frame happen only when the size changes.
    const int32_t paneWidth = width + 102;
    const int32_t paneHeight = bottom + 153;
    if (root->GetWidth() != paneWidth || root->GetHeight() != paneHeight) {
        (void)root->SetSize(paneWidth, paneHeight, 0);
        if (CBackdrop* backdrop = GetBackdrop()) {
            (void)root->SetPosition(backdrop->GetWidth() / 2 + 31 - paneWidth / 2,
                                    backdrop->GetHeight() / 2 - paneHeight / 2 - 25, 0);
        }
        (void)content->SetSize(paneWidth - 82, paneHeight - 90, 0);
        (void)content->SetPosition(10, 70, 0);
        // A frame failure returns its code before the page button, markers and tint are updated.
        if (const int32_t rc = updatepane::DrawFrame(content, kFrameImageId)) return rc;
    }

    // The button opens the update page: while there is none (checking, failed) it is not offered.
    if (pageButton) pageButton->SetShown(updateUrl.IsEmpty() ? 0 : 1, 0);

    CWidget* first = root->FindById(kMarkerFirstId);
    CWidget* second = root->FindById(kMarkerSecondId);
    // The two marker widgets show together only when the marker was found; if only one of them
    // exists, it is always hidden.
    if (first && second) {
        first->SetShown(markerFound ? 1 : 0, 0);
        second->SetShown(markerFound ? 1 : 0, 0);
    } else if (first || second) {
        (first ? first : second)->SetShown(0, 0);
    }

    const int32_t w = content->GetWidth();
    const int32_t h = content->GetHeight();
    if (tint) {
        SetBlendAndPrepare(tint);
        // The tint shows in the band of the label and below the texts: a message or news of more
        // than one line keeps its lower lines on the clear sheet, as the first.
        int32_t textBottom = message->IsShown() ? Bottom(message) : 0;
        for (CWidget* item : newsWidgets) textBottom = std::max(textBottom, Bottom(item));
        updatepane::DrawOnlyIn(tint, {0, 0, w, h}, w, h);
        (void)tint->InvalidateRect({0, kTintBandTop, w, std::max(kTintClearBottom, textBottom + kTintGapBelowText)}, 0);
    }
    if (CWidgetEffectBase* effect = content->GetEffectOverlay(kSecondSlot)) {
        SetBlendAndPrepare(effect);
        // The glow overlay draws only down to 32 above the content's bottom.
        updatepane::DrawOnlyIn(effect, {0, 0, w, h - 32}, w, h);
    }
    if (auto* face = dynamic_cast<CImWidget*>(content)) (void)face->RefreshEffects(0);
    if (redraw) root->Flush();
    return kResultSuccess;
}

// ---- Widget handlers ----

int32_t CTZ2Update::OnKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    // The pane claims every key, whatever it is.
    if (handledBy) *handledBy = widget;
    auto* pane = gMessagePointer<CTZ2Update>(user);
    // Enter and Escape hide the pane with animation; the quit key hides it without animation
    // before Quit is called.
    if (pane && (key == kKeyEnter || key == kKeyEscape)) (void)pane->Hide(1, 1, 0);
    // The pane claims every key, so the window's quit key is taken here: it ends the program as it
    // does from the window (a changed painting is still offered for saving), the pane out of the way.
    if (pane && key == kKeyQuit) {
        (void)pane->Hide(0, 1, 0);
        if (CAppBase* app = CAppBase::Get()) (void)app->Quit();
    }
    return kResultSuccess;
}

int32_t CTZ2Update::OnCloseButtonHeartbeat(int64_t, CWidget* button)
{
    auto* glow = dynamic_cast<CTimeStep*>(button->GetUserObject(0));
    CWidgetEffectBase* effect = button->parent ? button->parent->GetEffectOverlay(kSecondSlot) : nullptr;
    if (!glow || !effect) return kResultSuccess;
    auto* backdrop = dynamic_cast<CBackdrop*>(button->GetRoot());
    const bool over = backdrop && backdrop->GetRolloverWidget() == button;
    // The tween is retargeted only when its target changes, so it is not restarted on every beat:
    // it rises at kGlowRise toward kGlowPeak under the pointer and falls at kGlowFall back to 0.
    if (over && glow->GetTarget() != kGlowPeak) {
        glow->SetInterval(kGlowRise);
        glow->Retarget(kGlowPeak);
    } else if (!over && glow->GetTarget() != 0.0f) {
        glow->SetInterval(kGlowFall);
        glow->Retarget(0.0f);
    }
    // A running tween gives its stepped value, an idle one its current value; the rounded result
    // is applied only when it differs from the overlay's opacity.
    const float value = glow->IsRunning() ? glow->GetValue() : glow->GetCurrentValue();
    const int32_t opacity = int32_t(std::nearbyint(value));
    if (opacity != effect->GetOpacity()) effect->SetOpacityForward(opacity, 1);
    return kResultSuccess;
}

void CTZ2Update::OpenAddress(const gCString& address)
{
    // An address that is not a web address is ignored without a message.
    if (!gIsWebAddress(address)) return;
    // The desktop's own failures are told on the way; anything else is told here, with the address.
    if (const int32_t rc = CTZ2PanelHost::OpenOnDesktop(address, kTextWebNoOpener))
        CTZ2PanelHost::ShowFatalMessage(rc, address);
}

int32_t CTZ2Update::OnButtonDown(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint*)
{
    if (handledBy) *handledBy = button;
    auto* pane = gMessagePointer<CTZ2Update>(user);
    if (!pane) return kResultSuccess;
    // The press compares replyArrived against this value, taken at the press.
    const int32_t arrived = pane->replyArrived;
    // A reply that arrives during the press redraws the pane under it: the click is dropped.
    if (!updatepane::TrackPress(button, false, [&] { return pane->replyArrived != arrived; })) return kResultSuccess;
    // Close plays the interface sound and then hides the pane with animation; the page button
    // opens updateUrl.
    if (button->GetID() == kCloseButtonId) {
        (void)pane->SendToBackdrop(kMsgPlayInterfaceSound, pane, 0);
        return pane->Hide(1, 1, 0);
    }
    if (button->GetID() == kUpdatePageButtonId) OpenAddress(pane->updateUrl);
    return kResultSuccess;
}

int32_t CTZ2Update::OnNewsLinkDown(int64_t, CWidget* item, CWidget** handledBy, const gCPoint*)
{
    if (handledBy) *handledBy = item;
    // The item's name holds the link set in ShowState; it is opened only when TrackPress reports
    // the press completed.
    if (updatepane::TrackPress(item, false, {})) OpenAddress(item->GetName());
    return kResultSuccess;
}
