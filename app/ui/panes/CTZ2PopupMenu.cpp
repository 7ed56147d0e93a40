/*
 * Builds and runs one panel of a popup. Init creates the panel widget inside the manager's layer,
 * and BuildItems parses each text-list row by the row grammar into a separator or an item row with
 * a CTZ2Button, label, optional shortcut, check mark and submenu arrow, then gives every row the
 * widest width. The manager shows and hides panels with ShowAt and Hide; buttons report releases
 * and hovers through OnMessage, which chooses an item or asks the manager to open its submenu.
 * currentItem is the keyboard cursor shared by Enter and the arrow keys, and openSubmenuItem ties
 * this menu to the submenu its heartbeat may close.
 */
#include "app/ui/panes/CTZ2PopupMenu.h"

#include <algorithm>
#include <string_view>

#include "app/ui/panes/CTZ2Button.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"

namespace {

// Row widgets carry the item id and the item's index.
constexpr uint32_t kItemIdValue = 0;
// User-value slots on each row widget: slot 0 holds the item id, slot 1 the row's entry in
// submenuNames.
constexpr uint32_t kItemIndexValue = 1;

// The layout of the panel.
constexpr int32_t kMargin = 10;          // above the first row and below the last
constexpr int32_t kLabelAllowance = 30;  // a row is its label's width and this
constexpr int32_t kShortcutGap = 15;     // between the labels and the shortcut column
constexpr int32_t kMinimumWidth = 100;
constexpr float kHoverOpacity = 90.0f;
// Opacity of each child of a row: 180 when the item is enabled, 80 when disabled.
constexpr int32_t kEnabledOpacity = 180;
constexpr int32_t kDisabledOpacity = 80;

CTZ2PopupMenu* MenuOf(int64_t user) { return gMessagePointer<CTZ2PopupMenu>(user); }

// The part-0 text of an id; fallback when the string table has none.
gCString TextOr(int32_t id, const char16_t* fallback)
{
    // Without an application or with a missing text the fallback is used, so labels never depend
    // on the string table being loaded.
    CAppBase* app = CAppBase::Get();
    gCString text = app ? app->GetString(id, 0) : gCString();
    if (!app || gIsMissingText(text)) return gCString(fallback);
    return text;
}

// The position of the first marker when it lies at 1 or more, else npos: a marker in the first
// position is part of the label.
size_t MarkerAt(const gCString& text, char16_t marker)
{
    // Example: "Open>Sub" gives 4; ">Sub" gives npos, so the whole text stays the label.
    const size_t at = text.View().find(marker);
    return at == 0 ? std::u16string_view::npos : at;
}

gCString Tail(const gCString& text, size_t marker)
{
    // Example: "Open>Sub" with the marker at 4 and length 8 keeps the last 3 characters, "Sub".
    return text.Right(text.Length() - int32_t(marker) - 1);
}

// Text lists hold ids as 32 bits; menu ids are text ids above 2^31, so they are read unsigned. A
// row without an id (-1) keeps -1.
int64_t ItemIdOf(const CTextList* list, int32_t row)
{
    const int32_t id = list->GetID(row);
    // Example: an id stored as -1294967296 is read as 3000000000, while -1 itself stays -1.
    return id == -1 ? -1 : int64_t(uint32_t(id));
}

bool Lists(const CMenuIdList* ids, int64_t id)
{
    // A null list lists nothing.
    if (!ids) return false;
    return std::find(ids->begin(), ids->end(), id) != ids->end();
}

bool Contains(const gCRect& r, const gCPoint& p)
{
    // The edges count as inside.
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

CBackdrop* BackdropOf(CWidget* w) { return w ? dynamic_cast<CBackdrop*>(w->GetRoot()) : nullptr; }

} // namespace

// ---- The row grammar ----

CPopupRow CTZ2PopupMenu::ParseRow(const gCString& text, const gCString& separatorText)
{
    // Empty rows and rows starting with '%' are skipped. The submenu is split off first, so
    // "A~Cx>Sub" has label A, shortcut spec Cx and submenu Sub, while "A>B~C" has label A and
    // submenu "B~C".
    CPopupRow row;
    if (text.IsEmpty() || text.At(0) == u'%') return row;
    if (text.View() == separatorText.View()) {
        row.kind = kPopupRowSeparator;
        return row;
    }
    row.kind = kPopupRowItem;
    gCString head = text;
    if (const size_t gt = MarkerAt(text, u'>'); gt != std::u16string_view::npos) {
        row.submenu = Tail(text, gt);
        head = text.Left(int32_t(gt));
    }
    if (const size_t tilde = MarkerAt(head, u'~'); tilde != std::u16string_view::npos) {
        row.hasShortcut = true;
        row.shortcutSpec = Tail(head, tilde);
        row.label = head.Left(int32_t(tilde));
    } else {
        row.label = head;
    }
    return row;
}

gCString CTZ2PopupMenu::SubmenuNameOf(const gCString& text)
{
    // The same first '>' rule as ParseRow, applied to the raw text.
    const size_t gt = MarkerAt(text, u'>');
    return gt == std::u16string_view::npos ? gCString() : Tail(text, gt);
}

gCString CTZ2PopupMenu::ShortcutText(const gCString& spec)
{
    // A key whose name differs between languages is a text of the string files: "$" and its id.
    if (const int32_t keyText = CTextList::LabelTextId(spec); keyText != -1) return TextOr(keyText, u"");
    // A spec of fewer than 2 characters is shown as it stands.
    if (spec.Length() < 2) return spec;
    struct Modifier {
        char16_t letter;
        int64_t text;
        const char16_t* fallback;
    };
    static constexpr Modifier kModifiers[] = {
        {u'C', kTextKeyCtrl, u"Ctrl"}, {u'S', kTextKeyShift, u"Shift"}, {u'A', kTextKeyAlt, u"Alt"}};
    // The modifier letters lead, in this order and each at most once, as long as a key follows.
    gCString shown;
    int32_t at = 0;
    for (const Modifier& m : kModifiers) {
        // A letter counts as a modifier only when at least one character follows it, so the key
        // itself is never read as a modifier.
        if (at + 1 >= spec.Length() || spec.At(at) != m.letter) continue;
        const gCString name = TextOr(int32_t(uint32_t(m.text)), m.fallback);
        if (name.Length() <= 1) return name;
        shown = shown + name + gCString(u" + ");
        ++at;
    }
    // No modifier: the key alone.
    if (at == 0) return spec.Right(spec.Length() - 1);
    // Example with the fallback names: "CSx" takes C and S, stops at 2, and shows "Ctrl + Shift +
    // x".
    return shown + spec.Right(spec.Length() - at);
}

// ---- Life ----

CTZ2PopupMenu::CTZ2PopupMenu()
{
    items.SetGrowBy(-1);
    submenuNames.SetGrowBy(-1);
}

CTZ2PopupMenu::~CTZ2PopupMenu()
{
    // The panel widget and the item buttons go with Clear, the name list afterwards.
    Clear();
    submenuNames.Release();
}

void CTZ2PopupMenu::Clear()
{
    // A panel still inside the layer is removed through its parent; a detached one is deleted
    // directly.
    if (root) {
        if (root->parent) (void)root->parent->DeleteChild(root, 0);
        else delete root;
        root = nullptr;
    }
    for (CTZ2Control* item : items) delete item;
    items.Release();
    openSubmenuItem = nullptr;
    currentItem = nullptr;
}

gCString CTZ2PopupMenu::GetSubmenuName(const CTZ2Control* item) const
{
    if (!item || !item->GetWidget()) return gCString();
    // The row's slot 1 value indexes submenuNames; a leaf's entry is empty.
    return submenuNames.GetAt(int32_t(item->GetWidget()->GetUserValue(kItemIndexValue)));
}

int32_t CTZ2PopupMenu::ItemIndexOf(const CTZ2Control* item) const
{
    for (int32_t i = 0; i < items.Count(); ++i)
        if (items[i] == item) return i;
    return -1;
}

// ---- Building ----

int32_t CTZ2PopupMenu::Init(CTZ2PopupManager* popupManager, int32_t menuIndex, CWidget* layer, CTextList* list,
                            int32_t menuDirection, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds)
{
    // A missing manager or layer leaves the menu untouched.
    if (!popupManager || !layer) return kResultCreateFailed;
    manager = popupManager;
    index = menuIndex;
    direction = menuDirection;
    // Clear first, so a menu initialised again drops its old panel and buttons.
    Clear();

    CImWidget* made = CImWidget::CreateByID(kPopupRootId, nullptr, nullptr);
    if (!made) return kResultResourceNotFound;
    if (int32_t rc = layer->InsertChild(made, 0)) {
        delete made;
        return rc;
    }
    root = made;
    // The root handlers receive this menu as their user value and convert it back with MenuOf.
    const int64_t self = gMessageValue(this);
    (void)root->SetMessageHandler(OnRootMessage, self);
    (void)root->SetHeartbeatHandler(OnRootHeartbeat, self);
    (void)root->SetMouseMoveHandler(OnRootMouseMove, self);
    return BuildItems(list, disabledIds, checkedIds);
}

// On a failed insertion the whole menu is cleared, not only the new row, so a caller returning the
// error leaves no half-built panel.
int32_t CTZ2PopupMenu::AddRow(int32_t widgetId, CWidget** row)
{
    CCoWidget* made = CCoWidget::CreateByID(widgetId, nullptr, nullptr);
    if (!made) return kResultCreateFailed;
    if (root->InsertChild(made, 0) != kResultSuccess) {
        delete made;
        Clear();
        return kResultCreateFailed;
    }
    *row = made;
    return kResultSuccess;
}

int32_t CTZ2PopupMenu::BuildItems(CTextList* list, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds)
{
    if (!list) return kResultBadParameter;
    if (!root) return kResultCreateFailed;
    // The panel's own width is the lower bound for the widest row.
    int32_t width = root->GetWidth();
    int32_t y = kMargin;
    int32_t shortcutWidth = 0;
    // A row whose whole text equals this string becomes a separator.
    const gCString separator = TextOr(int32_t(uint32_t(kTextMenuSeparator)), u"");
    // Menus that open leftwards show the arrow on the left side of their submenu rows.
    const bool arrowsLeft = direction == kPopupLeftDown || direction == kPopupLeftUp;

    for (int32_t i = 0; i < list->Count(); ++i) {
        const CPopupRow parsed = ParseRow(list->GetText(i), separator);
        if (parsed.kind == kPopupRowSkipped) continue;
        CWidget* row = nullptr;
        if (parsed.kind == kPopupRowSeparator) {
            if (int32_t rc = AddRow(kPopupSeparatorId, &row)) return rc;
        } else {
            if (int32_t rc = AddRow(kPopupRowId, &row)) return rc;
            // Separators carry no id; item rows carry the id unsigned as read by ItemIdOf.
            const int64_t id = ItemIdOf(list, i);
            (void)row->SetUserValue(kItemIdValue, id);
            auto* button = new CTZ2Button;
            if (!button) return kResultCreateFailed;
            (void)button->Attach(row, this, nullptr, -1);
            // Without room in the list the row stays, as a row that takes no clicks.
            if (items.Add(button) != kResultSuccess) {
                delete button;
                (void)row->SetLButtonDownHandler(nullptr, 0);
                (void)row->SetHeartbeatHandler(nullptr, 0);
            } else {
                button->hoverOpacity = kHoverOpacity;
            }

            auto* label = dynamic_cast<CTxWidget*>(row->FindById(kPopupLabelId));
            if (!label) return kResultResourceNotFound;
            // Each item row adds one entry, empty for a leaf, so slot 1 matches its entry;
            // separators add none.
            if (submenuNames.Add(parsed.submenu) == kResultSuccess && !parsed.submenu.IsEmpty()) {
                if (CWidget* arrow = row->FindById(arrowsLeft ? kPopupArrowLeftId : kPopupArrowRightId))
                    arrow->SetShown(1, 0);
            }
            (void)row->SetUserValue(kItemIndexValue, submenuNames.Count() - 1);
            if (parsed.hasShortcut) {
                if (auto* shortcut = dynamic_cast<CTxWidget*>(row->FindById(kPopupShortcutId))) {
                    (void)shortcut->SetText(ShortcutText(parsed.shortcutSpec), 1, 0);
                    shortcutWidth = std::max(shortcutWidth, shortcut->GetWidth());
                }
            }
            (void)label->SetText(parsed.label, 1, 0);
            (void)row->SetWidth(label->GetWidth() + kLabelAllowance, 0);
            width = std::max(width, row->GetWidth());

            if (Lists(disabledIds, id)) SetItemEnabled(row, 0, 0);
            if (Lists(checkedIds, id)) SetItemChecked(row, 1, 0);
        }
        (void)row->SetPosition(0, y, 0);
        y += row->GetHeight();
    }

    // Example: one 24-high row with a 40-wide label and no shortcut, in a panel narrower than 70,
    // gives 10 + 24 + 10 = 44 high and a row of 70, raised to 100 wide.
    y += kMargin;
    if (shortcutWidth > 0) shortcutWidth += kShortcutGap;
    width += shortcutWidth;
    if (width <= kMinimumWidth) width = kMinimumWidth;
    // Every child, separators included, is given the final width.
    for (int32_t i = 0; i < root->GetChildCount(); ++i) (void)root->GetChild(i)->SetWidth(width, 0);
    (void)root->SetSize(width, y, 0);

    if (auto* panel = dynamic_cast<CImWidget*>(root)) {
        // The background image is nine-sliced into the panel's image, so corners keep their size
        // whatever the panel's size.
        CImage* look = gGetCachedImageResource<CImage>(kPopupBackgroundImageId, nullptr, nullptr);
        (void)panel->DecompressImage();
        if (look && panel->GetImage()) (void)gDrawNineSlice(panel->GetImage(), look, true);
        (void)panel->RefreshEffects(0);
    }
    return kResultSuccess;
}

// ---- Showing ----

int32_t CTZ2PopupMenu::ShowAt(gCPoint point, int32_t menuDirection, int32_t flush)
{
    if (!root) return kResultCreateFailed;
    currentItem = nullptr;
    // Every item starts without press or hover and no current item, whatever state the last
    // showing left.
    for (CTZ2Control* item : items) (void)item->ResetState();
    // Example: a left-and-up menu of 120 by 80 shown at (300, 200) gets its top-left corner at
    // (180, 120), so the anchor is its bottom-right corner.
    if (menuDirection == kPopupLeftDown || menuDirection == kPopupLeftUp) point.x -= root->GetWidth();
    if (menuDirection == kPopupRightUp || menuDirection == kPopupLeftUp) point.y -= root->GetHeight();
    (void)root->SetPosition(point.x, point.y, 0);
    (void)root->SetActive(1);
    root->BringToFront(0);
    root->SetShown(1, 0);
    if (flush) root->Flush();
    return kResultSuccess;
}

void CTZ2PopupMenu::Hide()
{
    // Items lose their press as well as their state, so a row marked for an open submenu is
    // unmarked.
    openSubmenuItem = nullptr;
    for (CTZ2Control* item : items) {
        (void)item->ClearPress();
        (void)item->ResetState();
    }
    if (!root) return;
    (void)root->SetActive(0);
    root->SetShown(0, 1);
}

void CTZ2PopupMenu::SetItemEnabled(CWidget* row, int32_t enabled, int32_t flush)
{
    if (!row) return;
    (void)row->SetActive(enabled ? 1 : 0);
    for (int32_t i = 0; i < row->GetChildCount(); ++i)
        row->GetChild(i)->SetOpacity(enabled ? kEnabledOpacity : kDisabledOpacity, 0);
    if (flush && root) root->Flush();
}

void CTZ2PopupMenu::SetItemChecked(CWidget* row, int32_t checked, int32_t flush)
{
    // Only the row's check-mark child is shown or hidden; a row without one is left as it is.
    if (CWidget* mark = row ? row->FindById(kPopupCheckId) : nullptr) mark->SetShown(checked ? 1 : 0, flush);
}

// ---- The current item ----

CTZ2Control* CTZ2PopupMenu::GetCurrentItem()
{
    // The stored current item wins, then the item whose submenu is open (taken over as the current
    // one), then the item under the live pointer.
    if (currentItem) return currentItem;
    if (openSubmenuItem) {
        currentItem = openSubmenuItem;
        openSubmenuItem = nullptr;
        return currentItem;
    }
    CAppBase* app = CAppBase::Get();
    if (!app || !root) return nullptr;
    gCPoint p{};
    app->GetCursorPosition(&p);
    // The cursor is turned into the panel's local coordinates, the ones the rows' frame rects use.
    root->ScreenToLocalPoint(p);
    for (CTZ2Control* item : items) {
        if (item->GetWidget() && Contains(item->GetWidget()->frameRect, p)) {
            currentItem = item;
            break;
        }
    }
    return currentItem;
}

void CTZ2PopupMenu::ClearCurrentItem()
{
    // Without a current item nothing changes.
    if (!currentItem) return;
    (void)currentItem->ClearPress();
    currentItem = nullptr;
}

// ---- Choosing ----

int32_t CTZ2PopupMenu::ChooseItem(CTZ2Control* item)
{
    if (!item || !item->GetWidget() || !manager) return kResultSuccess;
    const gCString submenu = GetSubmenuName(item);
    // A row with a submenu opens it instead of ending the popup.
    if (!submenu.IsEmpty()) return OpenItemSubmenu(item, submenu);

    const int64_t id = item->GetWidget()->GetUserValue(kItemIdValue);
    // The row that holds the focus goes with the menu.
    if (CBackdrop* root = gMainBackdrop()) root->ClaimFocus(0);
    // The manager ends the popup and deletes this menu: nothing of it is touched afterwards.
    return manager->OnMessage(kMsgPopupItemChosen, this, id, kMessageCommand);
}

int32_t CTZ2PopupMenu::OpenItemSubmenu(CTZ2Control* item, const gCString& submenu)
{
    // A submenu already open from this menu is closed before another opens.
    if (openSubmenuItem)
        (void)manager->OnMessage(kMsgCloseSubmenusAbove, this, gMessageValue(openSubmenuItem), kMessageCommand);
    openSubmenuItem = item;
    return manager->OpenSubmenu(item, submenu);
}

int32_t CTZ2PopupMenu::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t, int32_t)
{
    // Only messages from this menu's own buttons are handled.
    auto* item = dynamic_cast<CTZ2Control*>(sender);
    if (!item || ItemIndexOf(item) < 0) return kResultSuccess;
    if (message == kMsgControlReleased) return ChooseItem(item);
    // Hovering a submenu row opens its submenu; hovering a leaf does nothing here.
    if (message == kMsgControlHoverBegin && manager) {
        const gCString submenu = GetSubmenuName(item);
        if (!submenu.IsEmpty()) (void)OpenItemSubmenu(item, submenu);
    }
    return kResultSuccess;
}

// ---- Keys ----

void CTZ2PopupMenu::StepCurrentItem(int32_t step)
{
    // With no items there is no cursor to move.
    if (items.Count() == 0) return;
    CTZ2Control* cur = GetCurrentItem();
    CBackdrop* backdrop = BackdropOf(root);
    // The backdrop's guard value is set to 1 while the old item's press is undone and restored
    // afterwards.
    const int32_t guard = backdrop ? backdrop->GetGuardValue() : 0;
    if (backdrop) backdrop->SetGuardValue(1);
    // Without a current item Up starts at the last item and Down at the first.
    int32_t next = step < 0 ? items.Count() - 1 : 0;
    if (cur) {
        (void)cur->AnimatePress(0, 1, 0);
        (void)cur->ClearPress();
        // The step wraps: with 5 items, Up from index 0 gives (0 - 1 + 5) % 5 = 4.
        next = (ItemIndexOf(cur) + step + items.Count()) % items.Count();
    }
    if (backdrop) backdrop->SetGuardValue(guard);
    currentItem = items[next];
    (void)currentItem->AnimatePress(1, 1, 1);
}

int32_t CTZ2PopupMenu::OnKey(int32_t key)
{
    switch (key) {
    case kPopupKeyEnter: {
        CTZ2Control* cur = GetCurrentItem();
        // A disabled item is not chosen by Enter.
        if (cur && cur->IsEnabled()) return ChooseItem(cur);
        return kResultSuccess;
    }
    case kPopupKeyUp:
    case kPopupKeyDown:
        StepCurrentItem(key == kPopupKeyUp ? -1 : 1);
        return kResultSuccess;
    case kPopupKeyLeft:
    case kPopupKeyRight: {
        CTZ2Control* cur = GetCurrentItem();
        if (!cur || !manager) return kResultSuccess;
        // The key pointing the way this menu opens enters a submenu; the other key closes this
        // menu, which CloseMenu ignores for the first menu.
        const bool opensRightwards = direction == kPopupRightDown || direction == kPopupRightUp;
        const int32_t opening = opensRightwards ? kPopupKeyRight : kPopupKeyLeft;
        if (key != opening) return manager->CloseMenu(this);
        const gCString submenu = GetSubmenuName(cur);
        if (submenu.IsEmpty() || !cur->IsEnabled()) return kResultSuccess;
        // The item is kept as the submenu's item, so a later GetCurrentItem returns it.
        openSubmenuItem = cur;
        return manager->OpenSubmenu(cur, submenu);
    }
    default:
        return kResultSuccess;
    }
}

// ---- Root handlers ----

int32_t CTZ2PopupMenu::OnRootMessage(int64_t, CWidget*, uint32_t, int64_t, int64_t) { return kResultSuccess; }

// Closes this menu's open submenu once the pointer rests on another part of this menu than the row
// that opened it.
int32_t CTZ2PopupMenu::OnRootHeartbeat(int64_t user, CWidget*)
{
    CTZ2PopupMenu* self = MenuOf(user);
    CTZ2Control* open = self->openSubmenuItem;
    if (!open || !open->GetWidget() || !self->root || !self->root->parent || !self->manager) return kResultSuccess;
    CBackdrop* backdrop = BackdropOf(self->root);
    CAppBase* app = CAppBase::Get();
    if (!backdrop || !app) return kResultSuccess;
    // Over something outside this menu (its submenu, say) the submenu stays.
    CWidget* over = backdrop->GetRolloverWidget();
    // A rollover widget outside this panel means the pointer is elsewhere, such as the submenu, so
    // nothing closes.
    if (over && over != self->root && !over->IsDescendantOf(self->root)) return kResultSuccess;
    gCPoint p{};
    app->GetCursorPosition(&p);
    self->root->parent->ScreenToLocalPoint(p);
    // The rollover widget follows the moves handled so far, the pointer read here is live: a pointer
    // already past this menu's edge (on its way into the submenu, the move not handled yet) is not
    // over this menu, whatever the rollover widget still says.
    if (over && !Contains(self->root->frameRect, p)) return kResultSuccess;
    gCRect row = open->GetWidget()->frameRect;
    // The row's rect goes into the panel's parent's coordinates, the same ones as the pointer.
    self->root->LocalToParentRect(row);
    if (Contains(row, p)) return kResultSuccess;
    // Example: the pointer rests on the row below the open one; it is inside the panel and outside
    // the opening row, so the submenus above this menu close.
    return self->manager->OnMessage(kMsgCloseSubmenusAbove, self, gMessageValue(open), kMessageCommand);
}

int32_t CTZ2PopupMenu::OnRootMouseMove(int64_t user, CWidget*, CWidget**, const gCPoint*)
{
    // Any pointer move over a panel ends keyboard mode through the manager.
    if (CTZ2PopupManager* manager = MenuOf(user)->manager) manager->OnPointerMoved();
    return kResultSuccess;
}
