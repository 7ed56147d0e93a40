/*
 * Runs the radial selector. Setup places a segmented disc, hooks press and heartbeat handlers to
 * it and a press handler to the icon area, sizes the control to its name, removes the numeric
 * readout and makes an icon whose image list follows the selection. The selection changes through
 * disc presses and drags (PickAt), vertical drags on the icon (SetFraction), popup-menu choices
 * (OnMenuItem) and kMsgControlValue commands. All but the commands report kMsgControlValueChanged
 * with the index as a float, and all of them call SetIcon to keep the icon in step. The heartbeat
 * fades a hover highlight in and out while the pointer is over the disc.
 */
#include "app/ui/panes/CTZ3RadSelectorControl.h"

#include <algorithm>
#include <cmath>

#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "app/ui/panes/CTZ3RadWidget.h"
#include "app/ui/panes/gDialLayout.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "app/ui/panes/gDiscPixel.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/gCImageList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr float kIconDragStep = 0.01f;
constexpr uint32_t kHighlight = 0xFFA9C240u;

} // namespace

int32_t CTZ3RadSelectorControl::Setup(const void* setup)
{
    if (!setup) return kResultBadParameter;
    const auto& record = *static_cast<const CTZ2DialSetup*>(setup);
    menuId = record.menuId;
    auto* disc = new CTZ3RadWidget;
    if (!disc) return kResultCreateFailed;
    if (int32_t rc = diallayout::PlaceDisc(widget, disc, CTZ2RadialControl::kDiscSide, CTZ2RadialControl::kDiscTop))
        return rc;
    // radWidget is set only after PlaceDisc succeeds. When placement fails the control has no
    // disc, and the handlers and HandleMessage return early.
    radWidget = disc;
    (void)radWidget->SetLButtonDownHandler(OnRadPress, gMessageValue(this));
    (void)radWidget->SetHeartbeatHandler(OnRadHeartbeat, gMessageValue(this));
    // An out-of-range count keeps the default five.
    (void)radWidget->SetCount(record.segmentCount, 0);
    if (int32_t rc = diallayout::DressDisc(radWidget)) return rc;
    if (CWidget* area = widget->FindById(kDialPressAreaId))
        (void)area->SetLButtonDownHandler(OnIconPress, gMessageValue(this));

    // The control's own id serves as the text id of its name.
    nameTextId = id;
    CAppBase* app = CAppBase::Get();
    const gCString name = app ? app->GetString(nameTextId, 0) : gCString(u"%%");
    // A name that gIsMissingText rejects is passed as null, leaving the width to the minimum
    // width.
    diallayout::FitToName(widget, gIsMissingText(name) ? nullptr : &name, CTZ2RadialControl::kMinimumWidth);
    if (CWidget* readout = widget->FindById(kDialReadoutId)) {
        // The readout is removed from its parent. It is hidden only when that parent fails to
        // delete it, and is left as it is when it has no parent.
        if (readout->parent && readout->parent->DeleteChild(readout, 0) != kResultSuccess) readout->SetShown(0, 0);
    }
    // MakeIcon returns success in every case, so a missing icon never fails Setup.
    return MakeIcon(record.iconListId);
}

int32_t CTZ3RadSelectorControl::MakeIcon(int32_t iconListId)
{
    auto* icon = new CImWidget;
    if (!icon) return kResultSuccess;
    CWidgetPlacement* place = icon->GetPlacement();
    place->xsiz = place->ysiz = 1.0f;
    place->xSizeRelative = place->ySizeRelative = 1;
    icon->SetShown(1, 0);
    CWidget* area = widget->FindById(kDialPressAreaId);
    if (!area) {
        delete icon;
        return kResultSuccess;
    }
    // When the image list cannot be made, the icon is still inserted without images, and SetIcon
    // then does nothing for it.
    if (gCImageList* list = gCImageList::CreateByID(iconListId, nullptr, nullptr)) {
        if (icon->SetImageList(list) != kResultSuccess) {
            delete list;
            delete icon;
            return kResultSuccess;
        }
    }
    // The icon becomes child 0 of the press area, which is where SetIcon looks for it.
    if (area->InsertChild(icon, 0) != kResultSuccess) delete icon;
    else SetIcon(radWidget->selected, 0);
    return kResultSuccess;
}

void CTZ3RadSelectorControl::SetIcon(int32_t index, int32_t flush)
{
    CWidget* area = widget ? widget->FindById(kDialPressAreaId) : nullptr;
    auto* icon = area ? dynamic_cast<CImWidget*>(area->GetChild(0)) : nullptr;
    gCImageList* list = icon ? icon->GetImageList() : nullptr;
    if (!list || index < 0 || index >= list->Count()) return;
    (void)icon->SelectListImage(index, 1, flush);
}

int32_t CTZ3RadSelectorControl::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    if (message == kMsgControlValue) {
        auto* number = reinterpret_cast<float*>(value);
        if (!radWidget || !number) return kMessageNotMine;
        // Only kMessageQuery reads the value; any other isCommand value sets it.
        if (isCommand == kMessageQuery) {
            *number = float(radWidget->selected);
            return 0;
        }
        // Rounded, and saturated before the conversion so that any float lands on a segment.
        const float wanted = std::nearbyint(*number);
        // NaN fails wanted == wanted and selects 0. For example, 2.6 rounds to 3, and 1e9 clamps
        // to 1000, after which SetSelected pulls it down to count - 1.
        radWidget->SetSelected(wanted == wanted ? int32_t(std::clamp(wanted, -1.0f, 1000.0f)) : 0, 0);
        SetIcon(radWidget->selected, 0);
        return 0;
    }
    if (message == kMsgPopupItemChosen) {
        // The low 32 bits of the value carry the chosen item's id.
        if (sender && menus) OnMenuItem(menus->MenuIdOf(sender), int32_t(uint32_t(uint64_t(value))));
        return 0;
    }
    return kMessageNotMine;
}

void CTZ3RadSelectorControl::OnMenuItem(int32_t menu, int32_t itemId)
{
    // A menuId of 0 means the control has no menu, and answers from other menus are ignored.
    if (menuId == 0 || menu != menuId || !radWidget) return;
    CTextList* list = CTextList::Acquire(menuId, nullptr, nullptr);
    if (!list) return;
    // The row whose id matches becomes the segment. When no row matches, nothing changes and
    // nothing is reported.
    for (int32_t row = 0; row < list->Count(); ++row) {
        if (list->GetID(row) != itemId) continue;
        radWidget->SetSelected(row, 0);
        SetIcon(row, 0);
        float reported = float(row);
        (void)SendToOwner(kMsgControlValueChanged, &reported);
        return;
    }
}

void CTZ3RadSelectorControl::ReportSelection()
{
    float reported = float(radWidget->selected);
    (void)SendToOwner(kMsgControlValueChanged, &reported);
}

void CTZ3RadSelectorControl::PickAt(const gCPoint& local)
{
    // IndexAtPoint answers count at the very top of the disc, and the clamp folds that into the
    // last segment.
    const int32_t index = std::clamp(radWidget->IndexAtPoint(local), 0, radWidget->count - 1);
    // Staying on the same segment neither redraws nor reports.
    if (index == radWidget->selected) return;
    radWidget->SetSelected(index, 1);
    SetIcon(radWidget->selected, 0);
    ReportSelection();
}

int32_t CTZ3RadSelectorControl::OnRadPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local)
{
    // The press is always claimed by the pressed widget.
    if (handledBy) *handledBy = w;
    auto* self = reinterpret_cast<CTZ3RadSelectorControl*>(user);
    if (!self->radWidget) return 0;
    if (local) self->PickAt(*local);
    gCPoint last = local ? *local : gCPoint{};
    // From the press's own point to where the button came up.
    diallayout::FollowPointer(self->radWidget, gPressOnScreen(self->radWidget, local), false, false, [&](gCPoint p) {
        self->radWidget->ScreenToLocalPoint(p);
        if (p == last) return;
        last = p;
        self->PickAt(p);
    });
    return 0;
}

int32_t CTZ3RadSelectorControl::OnIconPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local)
{
    if (handledBy) *handledBy = w;
    auto* self = reinterpret_cast<CTZ3RadSelectorControl*>(user);
    if (self->radWidget) self->DragIcon(w, local);
    return 0;
}

void CTZ3RadSelectorControl::DragIcon(CWidget* area, const gCPoint* local)
{
    // Example: with five segments and segment 2 selected, the start is 0.5. After 10 steps up it
    // is 0.6, and SetFraction gives 0.6 × 5 = 3.
    const float startFraction = float(radWidget->selected) / float(radWidget->count - 1);
    const bool dragged = diallayout::TrackVerticalDrag(area, local, [&](int32_t up) {
        radWidget->SetFraction(std::clamp(startFraction + float(up) * kIconDragStep, 0.0f, 1.0f));
        SetIcon(radWidget->selected, 1);
        ReportSelection();
    });
    // A press that never turned into a drag opens the choices menu instead.
    if (!dragged) OpenChoices(area);
}

void CTZ3RadSelectorControl::OpenChoices(CWidget* area)
{
    if (menuId == 0 || !menus) return;
    CTextList* list = CTextList::Acquire(menuId, nullptr, nullptr);
    if (!list) return;
    CMenuIdList ticked;
    // Only the current row is ticked, and only when the list has that many rows. Its id goes
    // through uint32_t so it stays non-negative as an int64_t.
    if (radWidget->selected < list->Count()) (void)ticked.Add(int64_t(uint32_t(list->GetID(radWidget->selected))));
    gCPoint centre = area->frameRect.Centre();
    // The menu is placed at the area's centre, converted into root coordinates.
    if (area->parent) area->parent->LocalToRootPoint(centre);
    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = menuId;
    request.x = centre.x;
    request.y = centre.y;
    request.checkedIds = &ticked;
    (void)menus->OpenMenu(request);
}

int32_t CTZ3RadSelectorControl::OnRadHeartbeat(int64_t user, CWidget* w)
{
    auto* self = reinterpret_cast<CTZ3RadSelectorControl*>(user);
    // The fade is driven by a CTimeStep kept as the widget's user object 0; without it the
    // heartbeat does nothing.
    auto* tween = dynamic_cast<CTimeStep*>(w->GetUserObject(0));
    CTZ3RadWidget* disc = self->radWidget;
    if (!tween || !disc) return 0;
    auto* root = dynamic_cast<CBackdrop*>(w->GetRoot());
    const bool over = root && root->GetRolloverWidget() == w;
    if (over) {
        gCPoint p{};
        if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
        disc->ScreenToLocalPoint(p);
        // Only the upper end needs folding here, because SetHoverIndex clamps low values to -1.
        const int32_t index = std::min(disc->IndexAtPoint(p), disc->count - 1);
        if (index != disc->hover) disc->SetHoverIndex(index, 1);
    }
    // The tween moves toward 255 while the pointer is over the disc and toward 0 otherwise. Its
    // value scales the highlight's alpha.
    const int32_t a = diallayout::FollowTween(tween, over ? 255.0f : 0.0f);
    const uint32_t colour = discpixel::ScaleAlpha(kHighlight, a);
    if (colour != disc->highlightColour) disc->SetHighlightColour(colour, 1);
    // The hover is cleared only when the fade-out has fully finished, so the tint fades out on the
    // segment it was on.
    if (a == 0 && tween->GetTarget() == 0.0f && disc->hover != -1) disc->SetHoverIndex(-1, 1);
    return 0;
}
