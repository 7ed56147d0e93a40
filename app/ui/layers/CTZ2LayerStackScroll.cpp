// The layer panel's scrolling, its tab and its size and place in the main window.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerManager.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/panes/CTZ2Button.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

constexpr int32_t kTrackInset = 5;
constexpr int32_t kMinThumbHeight = 20;
constexpr int32_t kTabSlack = 4;
constexpr float kCollapsedVisible = 12.0f;

CTZ2LayerStack* PanelOf(int64_t user) { return gMessagePointer<CTZ2LayerStack>(user); }

} // namespace

// ---- Place in the window ----

CWidget* CTZ2LayerStack::ColourPickerRoot() const
{
    // Returns null when the panel has no host or the host has no colour picker panel.
    const CTZ2PanelHost* host = PanelHost();
    const CTZ2Pane* picker = host ? host->FindPanel(CTZ2PanelHost::ePanel::kColourPicker) : nullptr;
    return picker ? picker->root : nullptr;
}

int32_t CTZ2LayerStack::WindowHeight() const
{
    // The parent's height is the window height; without a parent the backdrop's height stands in,
    // and 0 when there is neither.
    if (root && root->parent) return root->parent->GetHeight();
    CBackdrop* backdrop = GetBackdrop();
    return backdrop ? backdrop->GetHeight() : 0;
}

int32_t CTZ2LayerStack::PickerTop() const
{
    CWidget* picker = ColourPickerRoot();
    // Gives the y where the colour picker starts, which is the lowest the panel's bottom may go.
    // For example, a window 800 high and a picker 300 high give 500. With no picker it is the
    // window height.
    return WindowHeight() - (picker ? picker->GetHeight() : 0);
}

// Every move of the panel's top goes through here, from the layout, the fit, the restore and the
// tab drag.
void CTZ2LayerStack::PlaceTop(int32_t y, int32_t flush)
{
    if (!root) return;
    // The pane's layout places the root from its placement: keep the new top there too.
    root->GetPlacement()->ypos = float(y);
    // Both the expanded and the collapsed y take the new top, so sliding the panel in or out keeps
    // it at this height.
    expandedY = collapsedY = float(y);
    (void)root->SetY(y, flush);
}

// ---- Scroll bar ----

int32_t CTZ2LayerStack::ListYForThumb(int32_t thumbY, int32_t trackEnd, int32_t viewHeight, int32_t listHeight,
                                      int32_t listY)
{
    // A thumb that fills the whole track has nowhere to move: the list stays.
    if (trackEnd - kTrackInset <= 0) return listY;
    // Maps the thumb's travel onto the list's scroll range. For example, with inset 5, trackEnd
    // 105 and thumbY 55, the fraction is 0.5. With a view 400 high and a list 600 high this gives
    // 0.5 * -200 = -100, and the list moves 100 px up.
    const float fraction = float(thumbY - kTrackInset) / float(trackEnd - kTrackInset);
    return int32_t(std::lrintf(fraction * float(viewHeight - listHeight)));
}

int32_t CTZ2LayerStack::UpdateScrollThumbSize(int32_t flush)
{
    // Missing pieces are not an error: there is simply no thumb to size.
    if (!scrollThumb || !thumbImage || !list || !list->parent) return kResultSuccess;
    const int32_t viewHeight = list->parent->GetHeight();
    const int32_t listHeight = list->GetHeight();
    if (listHeight > viewHeight) {
        // The thumb's share of the track matches the view's share of the list. For example, view
        // 400, track 300 and list 600 give 200, never less than 20. The product is taken in 64
        // bits so that it cannot overflow.
        const int32_t height = std::max(int32_t(int64_t(viewHeight) * trackLength / listHeight), kMinThumbHeight);
        if (!scrollThumb->IsShown()) scrollThumb->SetShown(1, 0);
        // The thumb image is redrawn only when its height really changes, because the three-slice
        // draw rebuilds the whole image.
        if (height != scrollThumb->GetHeight()) {
            (void)scrollThumb->SetHeight(height, 0);
            if (scrollThumb->Prepare() == kResultSuccess && scrollThumb->GetImage())
                (void)gDrawThreeSlice(scrollThumb->GetImage(), thumbImage, false, true);
            (void)scrollThumb->RefreshEffects(flush);
        }
    } else if (scrollThumb->IsShown()) {
        // A list that fits its view needs no thumb.
        scrollThumb->SetShown(0, flush);
    }
    return kResultSuccess;
}

int32_t CTZ2LayerStack::UpdateScrollThumbPosition(int32_t flush)
{
    if (!scrollThumb || !list || !list->parent) return kResultSuccess;
    const int32_t viewHeight = list->parent->GetHeight();
    const int32_t listHeight = list->GetHeight();
    if (listHeight <= viewHeight) return kResultSuccess;
    const int32_t room = trackLength - scrollThumb->GetHeight();
    // The list's top is 0 or negative when scrolled, so its absolute value is the distance
    // scrolled. For example, room 100, list top -100, list 600 and view 400 give 100 * 100 / 200 +
    // 5 = 55. Any result past room is pinned to room + inset.
    int32_t y = int32_t(int64_t(room) * std::abs(list->frameRect.top) / (listHeight - viewHeight)) + kTrackInset;
    if (room < y) y = room + kTrackInset;
    if (y != scrollThumb->frameRect.top) (void)scrollThumb->SetY(y, flush);
    return kResultSuccess;
}

int32_t CTZ2LayerStack::ScrollToLayer(int32_t index, int32_t flush, int32_t reveal)
{
    if (!list || !list->parent) return kResultSuccess;
    LayerGroupStateQuery query;
    query.index = index;
    // Asks whether the layer sits in a group and whether it is listed. The result code decides
    // which branch below applies.
    const int32_t rc = QueryBackbone(kMsgGetLayerGroupState, this, gMessageValue(&query));
    if (reveal) {
        // When revealing, a failed query or a layer inside a group asks the backbone to reveal it.
        // After a successful reveal the entries are laid out again, so the entry exists before it
        // is searched for.
        if (rc != kResultSuccess || query.state.groupStart != -1)
            if (SendToBackbone(kMsgRevealLayer, this, index) == kResultSuccess) (void)LayoutEntries(-1, 0);
    } else if (rc == kResultSuccess && !query.state.listed) {
        // Without a reveal, a layer hidden in a folded group is stood in for by its group's first
        // entry.
        index = query.state.groupStart;
    }
    CWidget* entry = nullptr;
    // Entries carry their layer index as their control id. The first match wins.
    for (int32_t i = 0; i < entryControls.Count() && !entry; ++i)
        if (CTZ2Button* button = entryControls.GetAt(i); button && button->GetControlId() == index)
            entry = button->GetWidget();
    if (!entry) return kResultSuccess;
    gCRect r = entry->frameRect;
    // The entry's rect is put into the view's coordinates, so 0 and viewHeight are the view's
    // edges.
    list->LocalToParentRect(r);
    const int32_t viewHeight = list->parent->GetHeight();
    // Only an entry strictly inside the view stays put. An entry above the view moves the list
    // down by the overshoot: for example, r.top -30 with the list at -100 puts the list at -70. An
    // entry below the view moves the list up by its overshoot.
    if (r.top > 0 && r.bottom < viewHeight) {
        // Fully in view already.
    } else if (r.top < 0) {
        (void)list->SetY(list->frameRect.top - r.top, 0);
    } else if (r.bottom > viewHeight) {
        (void)list->SetY(list->frameRect.top - (r.bottom - viewHeight), 0);
    }
    (void)UpdateScrollThumbPosition(0);
    // The moves above are made without flushing, so that only one repaint happens here.
    if (flush && root) root->Flush();
    return kResultSuccess;
}

// ---- Size ----

int32_t CTZ2LayerStack::FitToContent(int32_t flush)
{
    if (!list) return kResultResourceNotFound;
    if (!root) return kResultSuccess;
    const int32_t window = WindowHeight();
    const int32_t pickerTop = PickerTop();
    // The height is the list's height plus the margin, capped below the window's height less its
    // margin and raised to at least kMinPanelHeight. The cap at the picker's top comes last and
    // wins over that minimum.
    int32_t height = std::min(list->GetHeight() + kListMargin, window - kWindowMargin);
    if (height <= kMinPanelHeight) height = kMinPanelHeight;
    height = std::min(height, pickerTop);

    // The old bottom is read before resizing, so the panel grows and shrinks upward from its
    // bottom edge.
    const int32_t bottom = root->frameRect.bottom;
    (void)root->SetSize(list->GetWidth() + kPanelExtraWidth, height, 0);
    // The view and the track fill the panel between its top and bottom margins.
    const int32_t inner = std::max(height - kListMargin, 0);
    if (list->parent && list->parent != root) (void)list->parent->SetSize(list->GetWidth(), inner, 0);
    if (CWidget* trackWidget = root->FindById(kTrackId)) (void)trackWidget->SetHeight(inner, 0);
    int32_t top = bottom - height;
    // The panel is then pushed up so it stays above the picker, and down so its top stays at 0 or
    // below it.
    if (top + height > pickerTop) top = pickerTop - height;
    if (top < 0) top = 0;
    PlaceTop(top, 0);

    // The panel width may have just changed, so the collapsed x is worked out again: for example,
    // width 200 gives -188. If the panel is collapsed, its slide animator and placement jump
    // straight to the new x.
    collapsedX = -(float(root->GetWidth()) - kCollapsedVisible);
    if (collapsed) {
        if (CTimeStep* slide = SlideAnimator(0)) slide->JumpTo(collapsedX);
        root->GetPlacement()->xpos = collapsedX;
        (void)root->Layout(0);
    }

    (void)PaintBackground();
    CImWidget* track = dynamic_cast<CImWidget*>(root->FindById(kTrackId));
    if (track) {
        if (CImage* picture = gGetImageResource(kTrackImageId, nullptr, nullptr)) {
            if (track->Prepare() == kResultSuccess && track->GetImage())
                (void)gDrawThreeSlice(track->GetImage(), picture, false, true);
            (void)track->RefreshEffects(0);
        }
        // The track length is taken only when the track widget exists; otherwise the earlier value
        // stays. The thumb's size and position below depend on it, so they come after it.
        trackLength = track->GetHeight() - 2 * kTrackInset;
    }
    if (int32_t rc = UpdateScrollThumbSize(0)) return rc;
    if (int32_t rc = UpdateScrollThumbPosition(0)) return rc;
    RefreshOverlayEffect();

    // The list's y is worked out again from where the thumb now sits, so that list and thumb agree
    // after the resize. A list that fits its view goes back to 0.
    if (scrollThumb && scrollThumb->parent && list->parent) {
        const int32_t trackEnd = scrollThumb->parent->GetHeight() - scrollThumb->GetHeight() - kTrackInset;
        const int32_t y = ListYForThumb(scrollThumb->frameRect.top, trackEnd, list->parent->GetHeight(),
                                        list->GetHeight(), list->frameRect.top);
        // A list shorter than its view stays at the top.
        const int32_t listY = list->GetHeight() > list->parent->GetHeight() ? y : 0;
        if (listY != list->frameRect.top) (void)list->SetY(listY, 0);
    }
    if (flush) root->Flush();
    return kResultSuccess;
}

void CTZ2LayerStack::RefreshOverlayEffect()
{
    if (!root) return;
    auto* effect = root->GetEffectOverlay(1);
    if (!effect) return;
    // The overlay effect at index 1 is prepared again and all of it is invalidated, because the
    // root's size may have changed since the effect was last drawn.
    if (auto* gradient = dynamic_cast<CWidgetEffectGradient*>(effect)) (void)gradient->SetBlend(1, 0);
    (void)root->PrepareEffect(effect, 0);
    effect->Invalidate(0);
    (void)effect->InvalidateRect({0, 0, root->GetWidth(), root->GetHeight()}, 0);
}

int32_t CTZ2LayerStack::OnLayout(gCPoint oldSize, int32_t flush)
{
    if (!root) return kResultSuccess;
    const int32_t height = root->GetHeight();
    // The panel keeps its centre at the same fraction of the window's height. For example, an old
    // height of 600, top 200 and height 200 give a centre of 300 and a fraction of 0.5. A new
    // height of 800 then gives 400 - 100 = 300.
    const float centre = float(root->frameRect.top) + float(height) / 2.0f;
    const float fraction = oldSize.y > 0 ? centre / float(oldSize.y) : 0.0f;
    int32_t y = int32_t(std::lrintf(float(WindowHeight()) * fraction)) - height / 2;
    // The panel is kept above the picker, then at 0 or below it. The max with 0 comes last, so a
    // panel taller than the room sits at the top.
    y = std::min(y, PickerTop() - height);
    y = std::max(y, 0);
    PlaceTop(y, flush);
    return kResultSuccess;
}

int32_t CTZ2LayerStack::RestorePanelBottom(int32_t bottom)
{
    // The restore waits until the colour picker panel exists, because PickerTop needs it.
    if (!root || !ColourPickerRoot()) return kResultSuccess;
    const int32_t height = root->GetHeight();
    // The edge comes from the preferences file: kept inside the window before it is used.
    bottom = std::clamp(bottom, 0, std::max(WindowHeight(), 0));
    int32_t top = bottom - height;
    // A saved bottom below the picker's top puts the panel just above the picker instead.
    if (bottom > PickerTop()) top = PickerTop() - height;
    if (top < 0) top = 0;
    PlaceTop(top, 0);
    return kResultSuccess;
}

// ---- Press loops ----

int32_t CTZ2LayerStack::OnScrollThumbPressed(int64_t user, CWidget* thumb, CWidget** handledBy, const gCPoint* local)
{
    CTZ2LayerStack* self = PanelOf(user);
    // handledBy is set before any early return, so the press counts as taken even when nothing can
    // scroll.
    if (handledBy) *handledBy = thumb;
    if (!self || !thumb || !thumb->parent || !self->list || !self->list->parent) return kResultSuccess;
    // The grab offset keeps the same point of the thumb under the pointer throughout the drag.
    const int32_t grab = local ? local->y : 0;
    const int32_t trackEnd = thumb->parent->GetHeight() - thumb->GetHeight() - kTrackInset;
    // The thumb follows the pointer up to where the button came up.
    const gCPoint start = gPressOnScreen(thumb, local);
    (void)gFollowHeldPointer({.backdrop = self->GetBackdrop(), .capture = thumb}, start, [&](gCPoint p, gCPoint last) {
        thumb->parent->ScreenToLocalPoint(p);
        thumb->parent->ScreenToLocalPoint(last);
        if (p.y == last.y) return true;
        // The upper bound is never below the inset, so a thumb as tall as its track still gets a
        // valid clamp range.
        const int32_t y = std::clamp(p.y - grab, kTrackInset, std::max(trackEnd, kTrackInset));
        if (y == thumb->frameRect.top) return true;
        (void)thumb->SetY(y, 0);
        const int32_t listY = ListYForThumb(y, trackEnd, self->list->parent->GetHeight(), self->list->GetHeight(),
                                            self->list->frameRect.top);
        (void)self->list->SetY(listY, 1);
        return true;
    });
    return kResultSuccess;
}

int32_t CTZ2LayerStack::OnListRightPressed(int64_t user, CWidget* listWidget, CWidget** handledBy,
                                           const gCPoint* local)
{
    CTZ2LayerStack* self = PanelOf(user);
    if (handledBy) *handledBy = listWidget;
    if (!self || !listWidget || !listWidget->parent) return kResultSuccess;
    const int32_t viewHeight = listWidget->parent->GetHeight();
    // A list that fits its view cannot be dragged.
    if (listWidget->GetHeight() <= viewHeight) return kResultSuccess;
    // From where the button went down to where it came up.
    const gCPoint start = gPressOnScreen(listWidget, local);
    const int32_t y0 = listWidget->frameRect.top;
    // minY is the most the list can move up: for example, view 400 and list 600 give -200. The
    // list's y stays between that and 0 and follows the pointer's distance from where the press
    // began.
    const int32_t minY = viewHeight - listWidget->GetHeight();
    const CHeldLoop loop{.backdrop = self->GetBackdrop(), .capture = listWidget, .button = eHeldButton::kSecondary};
    (void)gFollowHeldPointer(loop, start, [&](gCPoint p, gCPoint last) {
        if (p.y == last.y) return true;
        const int32_t y = std::clamp(p.y - start.y + y0, minY, 0);
        if (y == listWidget->frameRect.top) return true;
        (void)listWidget->SetY(y, 0);
        (void)self->UpdateScrollThumbPosition(1);
        return true;
    });
    return kResultSuccess;
}

int32_t CTZ2LayerStack::OnThumbnailRightPressed(int64_t user, CWidget* thumbnail, CWidget** handledBy,
                                                const gCPoint*)
{
    CTZ2LayerStack* self = PanelOf(user);
    if (handledBy) *handledBy = thumbnail;
    if (!self || !thumbnail) return kResultSuccess;
    CBackdrop* backdrop = self->GetBackdrop();
    (void)gWhileButtonHeld({.backdrop = backdrop, .capture = thumbnail}, nullptr);
    if (!backdrop || backdrop->GetRolloverWidget() != thumbnail) return kResultSuccess;
    // The thumbnail's centre, in root coordinates, is where the layer info opens.
    gCPoint centre{thumbnail->GetWidth() / 2, thumbnail->GetHeight() / 2};
    thumbnail->LocalToRootPoint(centre);
    if (CTZ2PanelHost* main = self->PanelHost())
        (void)main->ShowLayerInfo(int32_t(thumbnail->GetUserValue(kThumbnailIndexSlot)), self, centre.x, centre.y);
    return kResultSuccess;
}

int32_t CTZ2LayerStack::OnTabPressed(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ2LayerStack* self = PanelOf(user);
    if (handledBy) *handledBy = tabWidget;
    if (!self || !self->root || !tabWidget) return kResultSuccess;
    (void)self->PressNudge();
    // From where the button went down to where it came up, though the pointer went on before the
    // press was taken or after the last look at it.
    const gCPoint start = gPressOnScreen(tabWidget, local);
    int32_t lastY = start.y;
    bool dragging = false;
    (void)gFollowHeldPointer({.backdrop = self->GetBackdrop(), .capture = tabWidget}, start, [&](gCPoint p, gCPoint) {
        if (!dragging) {
            // Moves within kTabSlack of the press are ignored, so a click with a small wobble
            // still counts as a click.
            if (std::abs(p.y - start.y) <= kTabSlack) return true;
            dragging = true;
            // The drag counts from where the pointer left the slack, so the panel does not jump,
            // however far the first move the program saw went.
            lastY = start.y + (p.y > start.y ? kTabSlack + 1 : -(kTabSlack + 1));
        }
        if (p.y == lastY) return true;
        const int32_t dy = p.y - lastY;
        const int32_t y = self->root->frameRect.top;
        // Moving up stops at 0. Moving down stops where the panel's bottom meets the picker, and
        // never above 0.
        int32_t next = dy < 0 ? std::max(0, y + dy)
                              : std::max(0, std::min(y + dy, self->PickerTop() - self->root->GetHeight()));
        self->PlaceTop(next, 1);
        lastY = p.y;
        return true;
    });
    // A drag never toggles the panel.
    if (dragging) return self->ReleaseNudge();
    gCPoint release = gHeldButtonReleasePoint(eHeldButton::kPrimary);
    if (tabWidget->parent) tabWidget->parent->ScreenToLocalPoint(release);
    const gCRect& f = tabWidget->frameRect;
    // The release is tested against the tab's frame widened by kTabSlack on every side, in the
    // parent's coordinates. A release inside it toggles the collapsed state; a release outside
    // only ends the press.
    const bool inside = release.x >= f.left - kTabSlack && release.x < f.right + kTabSlack &&
                        release.y >= f.top - kTabSlack && release.y < f.bottom + kTabSlack;
    if (inside) return self->SetCollapsed(self->collapsed ? 0 : 1, 1);
    return self->ReleaseNudge();
}
