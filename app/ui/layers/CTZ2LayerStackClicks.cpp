// The layer panel's clicks, its two popup menus and dragging a group to a new place.
#include <cstdlib>

#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerManager.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The pointer has to move more than 4 pixels up or down from the press before a group drag starts;
// a move of exactly 4 still ends as a plain click.
constexpr int32_t kDragThreshold = 4;
// Autoscroll moves the list at most once every 20 ms, however often the held-button loop calls
// back.
constexpr uint32_t kAutoscrollInterval = 20; // milliseconds
// Each time the ghost leaves the view, autoscroll starts again at 4 pixels a step;
// NextAutoscrollStep adds 2 on every fifth step.
constexpr int32_t kAutoscrollFirstStep = 4;
// The cap is reached after 18 increases (4 + 2 × 18 = 40), that is, on the 90th step.
constexpr int32_t kAutoscrollMaxStep = 40;
// The blend menu opens 7 pixels left of the indicator's left edge.
constexpr int32_t kBlendMenuLeft = 7;

// A widget's point converted to root coordinates through its parent.
gCPoint ToRoot(CWidget* w, gCPoint p)
{
    // frameRect is in the parent's coordinates, so the point is converted through the parent; a
    // widget without a parent returns the point unchanged.
    if (w->parent) w->parent->LocalToRootPoint(p);
    return p;
}

} // namespace

// ---- Clicks ----

int32_t CTZ2LayerStack::OnControlClicked(CTZ2Button* button)
{
    // A null button, or one with no widget, is ignored and still reports success.
    CWidget* w = button ? button->GetWidget() : nullptr;
    if (!w) return kResultSuccess;
    // Entry controls carry their layer as the control id, while group rows keep their index in the
    // kRowIndexSlot user value; each case below uses the one that fits its widget.
    const int32_t layer = button->GetControlId();
    const int32_t row = int32_t(w->GetUserValue(kRowIndexSlot));
    auto* backdrop = PanelHost();
    // Info popups are anchored at the control's left edge and vertical middle, in root
    // coordinates.
    const gCPoint infoPoint = ToRoot(w, {w->frameRect.left, (w->frameRect.top + w->frameRect.bottom) / 2});

    switch (w->GetID()) {
    case kVisibilityId: {
        LayerValueRecord record;
        record.index = layer;
        (void)QueryBackbone(kMsgLayerVisibility, this, gMessageValue(&record));
        // Only a value of exactly 1.0 counts as shown and becomes 0; any other value becomes 1.
        float value = record.floatValue == 1.0f ? 0.0f : 1.0f;
        CAppBase* app = CAppBase::Get();
        // Hiding with Alt held sends -1 in place of 0.
        if (value == 0.0f && app && app->IsAltDown()) value = -1.0f;
        record.floatValue = value;
        (void)SendToBackbone(kMsgLayerVisibility, this, gMessageValue(&record));
        return kResultSuccess;
    }
    case kInfoId:
        if (backdrop) (void)backdrop->ShowLayerInfo(layer, this, infoPoint.x, infoPoint.y);
        return kResultSuccess;
    case kGroupInfoId:
        // The group info list takes the row index, not the control id.
        if (backdrop) (void)backdrop->ShowLayerInfoList(row, this, infoPoint.x, infoPoint.y);
        return kResultSuccess;
    case kGroupPressId:
    case kGroupEndPressId: {
        // A press on a group's end row acts on the group it closes, which is found through the
        // layer's state record; if that lookup fails, the press does nothing.
        int32_t group = row;
        if (w->GetID() == kGroupEndPressId) {
            LayerGroupState state;
            if (LayerState(row, &state) != kResultSuccess) return kResultSuccess;
            group = state.groupStart;
        }
        LayerValueRecord record;
        record.index = group;
        if (QueryBackbone(kMsgLayerGroupOpen, this, gMessageValue(&record)) != kResultSuccess) return kResultSuccess;
        // This toggles between two states: a value of 2 becomes 1, and any other value becomes 2.
        // A failed query sends nothing.
        record.intValue = record.intValue == 2 ? 1 : 2;
        (void)SendToBackbone(kMsgLayerGroupOpen, this, gMessageValue(&record));
        return kResultSuccess;
    }
    case kMenuButtonId: {
        int32_t count = 0;
        (void)Count(&count);
        gCArray<int64_t> disabled;
        // Count's result is ignored, so a failed count leaves 0, and then both Flatten and Merge
        // Down are disabled.
        if (count < 2) (void)disabled.Add(kTextFlatten);
        int32_t current = 0;
        // Merge Down is also disabled when the current layer is unknown or is layer 0, the bottom
        // one, which has nothing below it.
        if (count < 2 || Current(&current) != kResultSuccess || current == 0) (void)disabled.Add(kTextMergeDown);
        const gCPoint at = ToRoot(w, {w->frameRect.right, w->frameRect.bottom});
        // The panel menu is tagged with kMenuHolderId and opens from the button's bottom-right
        // corner.
        return OpenMenu(kPanelMenuId, kMenuHolderId, at, &disabled, nullptr);
    }
    case kBlendIndicatorId: {
        // Layer 0 gets no blend menu.
        if (layer == 0) return kResultSuccess;
        // The current blend mode and the relief-combine value are both put in the ticked list, so
        // each is checked wherever the menu shows it.
        gCArray<int64_t> ticked;
        LayerValueRecord record;
        record.index = layer;
        (void)QueryBackbone(kMsgLayerBlendMode, this, gMessageValue(&record));
        (void)ticked.Add(record.intValue);
        LayerValueRecord setting;
        setting.index = layer;
        (void)QueryBackbone(kMsgLayerReliefCombine, this, gMessageValue(&setting));
        (void)ticked.Add(setting.intValue);
        gCPoint at = ToRoot(w, {w->frameRect.left, w->frameRect.top});
        at.x -= kBlendMenuLeft;
        return OpenMenu(kBlendMenuId, layer, at, nullptr, &ticked);
    }
    default:
        return kResultSuccess;
    }
}

int32_t CTZ2LayerStack::OpenMenu(int32_t menuId, int64_t tag, gCPoint at, const gCArray<int64_t>* disabled,
                                 const gCArray<int64_t>* ticked)
{
    // The menus field takes priority, which lets tests supply their own; otherwise the backdrop's
    // popup manager is used, and with neither the call quietly succeeds without opening anything.
    CTZ3ChoiceMenus* manager = menus;
    if (!manager)
        if (auto* backdrop = PanelHost()) manager = backdrop->GetPopupManager();
    if (!manager) return kResultSuccess;
    // menuTag is set before opening because OnMenuChoice reads it later; each new menu overwrites
    // the previous tag.
    menuTag = tag;
    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = menuId;
    request.x = at.x;
    request.y = at.y;
    request.direction = kPopupLeftDown;
    request.disabledIds = disabled;
    request.checkedIds = ticked;
    return manager->OpenMenu(request);
}

// ---- Menu choices ----

int32_t CTZ2LayerStack::OnMenuChoice(CTZ2PopupMenu* menu, int64_t item)
{
    // With menus set, the id comes from MenuIdOf; otherwise it is the menu's resource id, or -1
    // for a null menu, which falls through to RunLayerCommand.
    const int32_t menuId = menus ? menus->MenuIdOf(menu) : (menu ? menu->GetResourceId() : -1);
    const int64_t tag = menuTag;
    LayerValueRecord record;
    // The tag is cut to 32 bits as a layer index; for the panel menu it holds kMenuHolderId, but
    // that menu is handled before the tag is used as a layer.
    record.index = int32_t(tag);
    record.intValue = item;
    switch (menuId) {
    case kBlendMenuId:
    case kMoreBlendMenuId:
        (void)SendToBackbone(kMsgLayerBlendMode, this, gMessageValue(&record));
        return kResultSuccess;
    case kReliefMenuId:
        (void)SendToBackbone(kMsgLayerReliefCombine, this, gMessageValue(&record));
        return kResultSuccess;
    case kPanelMenuId:
        if (item == kTextGoToCurrentLayer) {
            int32_t current = -1;
            if (Current(&current) == kResultSuccess) (void)ScrollToLayer(current, 1, 1);
        } else if (item == kTextFlatten) {
            (void)SendToBackbone(kMsgFlattenLayers, this, 0);
            // The flush is done here because this case sends the flatten message directly rather
            // than going through RunLayerCommand, which flushes after it.
            if (root) root->Flush();
        } else if (item == kTextShowCurrentLayer) {
            (void)ShowCurrentLayer(1);
        } else if (item == kTextAddLayer || item == kTextMergeDown) {
            // The panel menu's layer commands act on the current layer.
            int32_t current = -1;
            // Any other panel-menu item, or a failed Current, does nothing and still reports
            // success.
            if (Current(&current) == kResultSuccess) return RunLayerCommand(item, current);
        }
        return kResultSuccess;
    default:
        break;
    }
    // All other menus send their item to RunLayerCommand with the stored tag as the layer.
    return RunLayerCommand(item, tag);
}

int32_t CTZ2LayerStack::RunLayerCommand(int64_t item, int64_t tag)
{
    // Two-index commands send {layer, other layer}; for example, tag 3 with Merge Down sends {3,
    // 2}.
    int32_t pair[2] = {int32_t(tag), 0};
    switch (item) {
    case kTextDeleteLayer:
        (void)SendToBackbone(kMsgDeleteLayer, this, tag);
        break;
    case kTextMoveLayerUp:
        pair[1] = int32_t(tag) + 1;
        (void)SendToBackbone(kMsgMoveLayerUp, this, gMessageValue(pair));
        break;
    case kTextMergeDown:
        // Layer 0 has nothing below it, so both Merge Down and Move Down return without sending.
        if (tag == 0) return kResultSuccess;
        pair[1] = int32_t(tag) - 1;
        (void)SendToBackbone(kMsgMergeLayerDown, this, gMessageValue(pair));
        break;
    case kTextMoveLayerDown:
        if (tag == 0) return kResultSuccess;
        pair[1] = int32_t(tag) - 1;
        (void)SendToBackbone(kMsgMoveLayer, this, gMessageValue(pair));
        break;
    case kTextFlatten:
        (void)SendToBackbone(kMsgFlattenLayers, this, 0);
        break;
    case kTextPaperItem:
        (void)ShowPaperControls(tag);
        return kResultSuccess;
    case kTextAddLayer:
        if (SendToBackbone(kMsgAddLayer, this, 0) != kResultSuccess) {
            // A failed add shows the failure message and skips both the redraw and the flush, yet
            // still reports success.
            CTZ2PanelHost::ShowFatalMessage(kResultCreateFailed, kTextAddLayerFailed);
            return kResultSuccess;
        }
        (void)SendToBackbone(kMsgRedrawAll, this, 0);
        break;
    case kTextClearLayer:
        (void)SendToBackbone(kMsgClearLayer, this, tag);
        // Clear refreshes that layer's preview with a flush and returns, skipping the root flush
        // at the end.
        return CopyLayerPreview(int32_t(tag), 1);
    default:
        return kResultSuccess;
    }
    // The commands that reach here flush the root once after sending.
    if (root) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2LayerStack::ShowPaperControls(int64_t layer)
{
    auto* backdrop = PanelHost();
    // The layer is passed as the panel's show parameter; a missing panel counts as a failure.
    CTZ2Pane* pane = backdrop ? backdrop->FindPanel(CTZ2PanelHost::ePanel::kPaperControls) : nullptr;
    // The tag travels with its sign word, as a 64-bit value.
    const int32_t rc = pane ? pane->Show(1, 1, layer, this) : kResultCreateFailed;
    // Failures are reported to the user, but the caller is always told success.
    if (rc != kResultSuccess) CTZ2PanelHost::ShowFatalMessage(kResultCreateFailed, kTextPaperControlsFailed);
    return kResultSuccess;
}

// ---- Dragging a group ----

int32_t CTZ2LayerStack::FindGroupEnd(int32_t g) const
{
    // Only rows below the header are searched, because a group's end row has a lower index than
    // its header. It returns the first end row whose groupStart is g, and -1 if none is found or
    // any state lookup fails.
    for (int32_t i = 0; i < g; ++i) {
        LayerGroupState state;
        if (LayerState(i, &state) != kResultSuccess) return -1;
        if (state.kind == kLayerKindGroupEnd && state.groupStart == g) return i;
    }
    return -1;
}

int32_t CTZ2LayerStack::MoveTarget(int32_t g, int32_t e, int32_t drop)
{
    // Dropping anywhere inside the group's own span [e, g] is treated as dropping on the header.
    if (drop >= e && drop <= g) drop = g;
    // A drop at g or just above it (g + 1) leaves the group where it is.
    if (drop == g || drop == g + 1) return g;
    // Dropping below the group places the header as far above drop as the group is tall: with g=5,
    // e=3 and drop=1, the result is 3.
    if (drop < g) return drop + (g - e);
    // Dropping above the group gives one less than drop because the group's rows no longer sit
    // below it: with g=5 and drop=8, the result is 7.
    return drop - 1;
}

int32_t CTZ2LayerStack::NextAutoscrollStep(int32_t count, int32_t step)
{
    // For example, with count 5 and step 4 the next step is 6; counts 6 to 9 keep 6.
    if (count % 5 == 0) step += 2;
    return step > kAutoscrollMaxStep ? kAutoscrollMaxStep : step;
}

int32_t CTZ2LayerStack::DropIndexAt(int32_t y, CWidget* ghost, CWidget** out) const
{
    gCPoint p{0, y};
    if (ghost) {
        // When the ghost rests at the top edge of its parent, the probe is y 0; when it rests at
        // the bottom edge, the probe is the ghost's bottom.
        if (ghost->frameRect.top == 0) p = {0, 0};
        else if (ghost->parent && ghost->frameRect.bottom == ghost->parent->GetHeight()) p = {0, ghost->frameRect.bottom};
    }
    if (out) *out = nullptr;
    if (!list) return 0;
    for (int32_t i = 0; i < list->GetChildCount(); ++i) {
        CWidget* child = list->GetChild(i);
        // The drop marker, hidden children and null children are skipped, so the marker cannot
        // catch its own probe.
        if (!child || child->GetID() == kMarkerId || !child->IsShown()) continue;
        const gCRect& r = child->frameRect;
        // The bounds are inclusive, and the probe's x of 0 must also fall inside the child.
        if (p.y < r.top || p.y > r.bottom || p.x < r.left || p.x > r.right) continue;
        if (out) *out = child;
        const int32_t row = int32_t(child->GetUserValue(kRowIndexSlot));
        // Rows run from the top of the stack down, so a probe in a row's upper half means dropping
        // above it (row + 1). For example, a row 4 spanning 100–160 gives 5 at y 120 and 4 at y
        // 140.
        return (r.top + r.bottom) / 2 < p.y ? row : row + 1;
    }
    // A probe that hits no row gives index 0.
    return 0;
}

int32_t CTZ2LayerStack::UpdateDropMarker(CWidget* marker, CWidget* ghost, CWidget* listWidget, int32_t flush,
                                         int32_t g, int32_t e)
{
    if (!marker || !ghost || !listWidget) return kResultSuccess;
    int32_t count = 0;
    (void)Count(&count);
    CWidget* entry = nullptr;
    const int32_t centre = (ghost->frameRect.top + ghost->frameRect.bottom) / 2;
    // The ghost's centre is in view coordinates; adding the absolute value of the list's top (0 or
    // negative when scrolled) turns it into a list coordinate.
    const int32_t drop = DropIndexAt(std::abs(listWidget->frameRect.top) + centre, ghost, &entry);
    const bool inside = drop >= e && drop <= g;
    // The marker is hidden while the drop falls inside the group's own span, because dropping
    // there moves nothing.
    if (g == e || !inside) {
        if (!marker->IsShown()) marker->SetShown(1, flush);
    } else if (marker->IsShown()) {
        marker->SetShown(0, flush);
    }
    int32_t y = 0;
    // A drop equal to the count means above the topmost row, so the marker stays at y 0; otherwise
    // the marker needs the row that was hit.
    if (drop != count) {
        if (!entry) return kResultSuccess;
        // A row that returned its own index was hit in its lower half, so the marker goes at its
        // bottom; for row + 1 it goes at its top.
        y = int32_t(entry->GetUserValue(kRowIndexSlot)) == drop ? entry->frameRect.bottom : entry->frameRect.top;
    }
    // The marker is centred on that line and moved only when its place changes.
    const int32_t top = y - marker->GetHeight() / 2;
    if (marker->frameRect.top != top) (void)marker->SetY(top, flush);
    return kResultSuccess;
}

int32_t CTZ2LayerStack::DragGroup(CTZ2Button* button, const gCPoint& press)
{
    CWidget* header = button ? button->GetWidget() : nullptr;
    CWidget* view = root ? root->FindById(kViewId) : nullptr;
    CWidget* listWidget = view ? view->FindById(kListId) : nullptr;
    CBackdrop* backdrop = GetBackdrop();
    if (!header || !view || !listWidget) return kResultSuccess;
    int32_t count = 0;
    if (Count(&count) != kResultSuccess) return kResultSuccess;
    // This is the lowest top the list can take, with its bottom level with its parent's: a parent
    // 300 high and a list 800 high give -500.
    const int32_t minY = (listWidget->parent ? listWidget->parent->GetHeight() : 0) - listWidget->GetHeight();
    auto inView = [&](gCPoint p) {
        view->ScreenToLocalPoint(p);
        return p;
    };
    // From where the button went down on the header to where it came up.
    const gCPoint pressed = gPressOnScreen(header, &press);
    const gCPoint start = inView(pressed);
    // g is the group header's row index; e, its end row, is looked up only once the drag starts.
    const int32_t g = int32_t(header->GetUserValue(kRowIndexSlot));
    int32_t e = -1;
    CImWidget* ghost = nullptr;
    CMaskWidget* marker = nullptr;
    bool dragging = false;
    int32_t lastY = start.y;

    (void)gFollowHeldPointer({.backdrop = backdrop, .capture = header}, pressed, [&](gCPoint onScreen, gCPoint) {
        const gCPoint p = inView(onScreen);
        if (!dragging) {
            // Until the threshold is passed, each move is ignored, so a release here ends with
            // dragging still false and is treated as a click.
            if (count <= 1 || std::abs(p.y - start.y) <= kDragThreshold) return true;
            e = FindGroupEnd(g);
            if (e < 0) return true;
            CImage* picture = gGetImageResource(kGhostImageId, nullptr, nullptr);
            if (!picture) return true;
            ghost = CImWidget::CreateByID(kGhostId, nullptr, nullptr);
            if (!ghost) return true;
            (void)ghost->SetSize(header->GetWidth(), picture->height, 0);
            if (ghost->Prepare() == kResultSuccess && ghost->GetImage())
                (void)gDrawThreeSlice(ghost->GetImage(), picture, true, true);
            (void)ghost->RefreshEffects(0);
            (void)ghost->SetKeepInParent(1);
            ghost->SetShown(1, 0);
            (void)ghost->SetPosition(header->frameRect.left, p.y - press.y, 0);
            gCString name;
            if (CWidget* row = header->parent)
                if (auto* label = dynamic_cast<CTxWidget*>(row->FindById(kGroupNameId))) (void)label->GetTextString(name);
            if (auto* label = dynamic_cast<CTxWidget*>(ghost->FindById(kGroupNameId))) (void)label->SetText(name, 0, 0);
            marker = CMaskWidget::CreateByID(kMarkerId, nullptr, nullptr);
            // If the marker cannot be made, the ghost, not yet inserted, is deleted and the drag
            // is abandoned.
            if (!marker) {
                delete ghost;
                ghost = nullptr;
                return false;
            }
            // A marker that fails to insert is simply dropped; UpdateDropMarker accepts a null
            // marker, so the drag goes on.
            if (listWidget->InsertChild(marker, 0) != kResultSuccess) {
                delete marker;
                marker = nullptr;
            } else {
                // Inserted children go to the front; the marker is found by id, not by place.
                marker->SetShown(1, 0);
            }
            if (view->InsertChild(ghost, 0) != kResultSuccess) {
                delete ghost;
                ghost = nullptr;
                return false;
            }
            dragging = true;
            lastY = p.y;
        }
        const int32_t ghostY = p.y - press.y;
        // The ghost is moved and flushed only when the pointer's y has changed.
        if (p.y != lastY) {
            (void)ghost->SetY(ghostY, 1);
            lastY = p.y;
        }
        const bool tall = listWidget->GetHeight() > view->GetHeight();
        const bool above = ghostY < 0;
        const bool below = ghostY + ghost->GetHeight() > view->GetHeight();
        // Autoscroll runs only when the list is taller than the view and the ghost has crossed the
        // top or bottom edge; otherwise only the marker follows.
        if (!tall || (!above && !below)) {
            (void)UpdateDropMarker(marker, ghost, listWidget, 1, g, e);
            return true;
        }
        // Autoscroll while the ghost stays beyond the edge.
        int32_t step = kAutoscrollFirstStep, steps = 0;
        uint32_t last = platform::Clock::Get().Milliseconds();
        (void)gWhileButtonHeld({}, [&] {
            // Where the pointer is now: the list scrolls while the ghost stays out there.
            const gCPoint q = inView(PointerPosition());
            const int32_t y = q.y - press.y;
            // The loop ends once the ghost is back inside on the side it left.
            if (above ? y >= 0 : y + ghost->GetHeight() <= view->GetHeight()) return false;
            const uint32_t now = platform::Clock::Get().Milliseconds();
            // The unsigned subtraction stays correct when the millisecond clock wraps around.
            if (uint32_t(now - last) < kAutoscrollInterval) return true;
            last = now;
            ++steps;
            step = NextAutoscrollStep(steps, step);
            const int32_t listY = listWidget->frameRect.top;
            // Above the view the list moves down, toward 0; below it moves up, toward minY. For
            // example, listY -10 with step 4 gives -6.
            const int32_t next = above ? std::min(listY + step, 0) : std::max(listY - step, minY);
            // At either limit nothing is moved or redrawn.
            if (next != listY) {
                (void)listWidget->SetY(next, 0);
                (void)UpdateDropMarker(marker, ghost, listWidget, 0, g, e);
                (void)UpdateScrollThumbPosition(1);
            }
            return true;
        });
        return true;
    });
    // A press that never became a drag, or whose setup failed, returns plain success rather than
    // kResultHandled.
    if (!dragging || !ghost) return kResultSuccess;

    const int32_t centre = (ghost->frameRect.top + ghost->frameRect.bottom) / 2;
    // The final drop is computed the same way as the marker's, and the ghost and marker are then
    // removed before the move is sent.
    const int32_t drop = DropIndexAt(std::abs(listWidget->frameRect.top) + centre, ghost, nullptr);
    (void)view->DeleteChild(ghost, 0);
    if (marker) (void)listWidget->DeleteChild(marker, 0);
    const int32_t to = MoveTarget(g, e, drop);
    // A drop that leaves the group in place still counts as handled.
    if (to == g) return kResultHandled;
    int32_t pair[2] = {g, to};
    int32_t rc = kResultSuccess;
    {
        // Backdrop updates are held back for the duration of the move message and released when
        // the block ends.
        gCUpdateSuspender suspend(backdrop);
        rc = SendToBackbone(kMsgMoveLayer, this, gMessageValue(pair));
    }
    if (rc != kResultSuccess) {
        // On failure the header is shown and flushed, and the list is not rebuilt.
        header->SetShown(1, 1);
        return kResultHandled;
    }
    (void)Rebuild(0);
    (void)ScrollToLayer(to, 0, 1);
    if (root) root->Flush();
    return kResultHandled;
}
