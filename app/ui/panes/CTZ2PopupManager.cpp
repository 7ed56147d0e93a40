/*
 * Runs the main window's popup menus through one layer widget that lies over the window while a
 * popup is open. OpenMenu fetches the first text list, LoadMenu builds a CTZ2PopupMenu for it and,
 * depth first, for every submenu its rows name; the first menu is then shown and pushed on
 * openStack, and submenus are pushed and popped as items open and close them. IsOpen only asks
 * whether openStack has entries, so every path that ends a popup empties it. Finish releases the
 * layer's capture, hides the layer and tells the owner, and the layer's press and key handlers end
 * the popup or pass keys to the keyboard-mode menu.
 */
#include "app/ui/panes/CTZ2PopupManager.h"

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The widget id Init creates the popup layer from.
constexpr int32_t kPopupLayerId = 6000;
// A submenu opens this far beside its item and this far above (below, upwards) its top.
constexpr int32_t kSubmenuGapX = 5;
constexpr int32_t kSubmenuGapY = 10;

// The layer handlers are registered with gMessageValue(this), so the user value they receive
// converts back to this manager.
CTZ2PopupManager* ManagerOf(int64_t user) { return gMessagePointer<CTZ2PopupManager>(user); }

// The root of the widget's tree, only when that root is a CBackdrop; null for a null widget or any
// other root.
CBackdrop* BackdropOf(CWidget* w) { return w ? dynamic_cast<CBackdrop*>(w->GetRoot()) : nullptr; }

// The text list the finder gives from resource pool 0, else the one the loader reads from the
// application's resource file, kept in pool 0 for the rest of the run: 22 when there is none, 24
// when it cannot be pooled.
template <class Find, class Load>
int32_t AcquireList(Find find, Load load, CTextList** out)
{
    CAppBase* app = CAppBase::Get();
    if (!app) return kResultCreateFailed;
    if (auto* pooled = dynamic_cast<CTextList*>(find(app))) {
        *out = pooled;
        return kResultSuccess;
    }
    CTextList* list = load();
    if (!list) return kResultResourceNotFound;
    // Only a list the loader made and the pool refused is deleted here; a list found in the pool
    // is never deleted.
    if (app->AddResource(kPoolTextLists, list) != kResultSuccess) {
        delete list;
        return kResultCreateFailed;
    }
    *out = list;
    return kResultSuccess;
}

// The menu bar's title under a root point, -1 without a bar.
int32_t TitleUnder(const CTZ2MenuBar* bar, gCPoint point)
{
    return bar ? bar->TitleAt(point) : -1;
}

// Names are compared by their text views; LoadMenuAt uses this to skip a submenu already on the
// way down.
bool OnPath(const gCArray<gCString>& path, const gCString& name)
{
    for (const gCString& entry : path)
        if (entry.View() == name.View()) return true;
    return false;
}

} // namespace

CTZ2PopupManager::CTZ2PopupManager()
{
    loadedMenus.SetGrowBy(-1);
    openStack.SetGrowBy(-1);
}

// Every loaded menu is cleared and deleted before the arrays themselves are released.
CTZ2PopupManager::~CTZ2PopupManager()
{
    DeleteAllMenus();
    loadedMenus.Release();
    openStack.Release();
}

int32_t CTZ2PopupManager::Init(CWidget* root)
{
    // A missing root falls back to the main backdrop; with neither, nothing is created.
    if (!root) root = gMainBackdrop();
    if (!root) return kResultCreateFailed;
    CWidget* made = CWidget::CreateByID(kPopupLayerId, nullptr, nullptr);
    if (!made) return kResultCreateFailed;
    // On a failed insertion the new widget is deleted and the layer stays null, so the insertion's
    // code is returned as is.
    if (int32_t rc = root->InsertChild(made, 0)) {
        delete made;
        return rc;
    }
    layer = made;
    const int64_t self = gMessageValue(this);
    (void)layer->SetLButtonDownHandler(OnLayerPress, self);
    (void)layer->SetKeyDownHandler(OnLayerKey, self);
    return kResultSuccess;
}

int32_t CTZ2PopupManager::MenuIdOf(gCCmdTarget* menu) const
{
    auto* popup = dynamic_cast<CTZ2PopupMenu*>(menu);
    return popup ? popup->GetResourceId() : -1;
}

// ---- Opening ----

int32_t CTZ2PopupManager::OpenMenu(const COpenMenuRequest& request)
{
    // Nothing of the current popup is touched when the request has no owner.
    if (!request.owner) return kResultCreateFailed;
    // One popup at a time: the open one ends with its one answer and gives back its capture.
    if (IsOpen()) (void)Finish(nullptr, -1);
    owner = request.owner;
    openerId = request.openerId;
    userValue = request.userValue;
    direction = request.direction;
    // The stack, the keyboard-mode menu and every menu of the last popup are dropped before the
    // new lists are loaded.
    openStack.Release();
    keyboardMenu = nullptr;
    DeleteAllMenus();

    CTextList* list = nullptr;
    const int32_t id = request.resourceId;
    if (int32_t rc = AcquireList([id](CAppBase* app) { return app->FindResourceByID(kPoolTextLists, id); },
                                 [id] { return CTextList::CreateByID(id, nullptr, nullptr); }, &list))
        return rc;
    // A partly loaded tree is deleted, so no menu of a failed load stays in loadedMenus.
    if (int32_t rc = LoadMenu(list, request.disabledIds, request.checkedIds)) {
        DeleteAllMenus();
        return rc;
    }
    // LoadMenuAt adds each menu before recursing into its rows, so index 0 is always the first
    // menu; an empty load returns success with nothing open.
    CTZ2PopupMenu* first = loadedMenus.GetAt(0);
    if (!first) return kResultSuccess;

    // The layer is brought to the front and shown before it takes the capture, so it lies over
    // every pane.
    layer->BringToFront(0);
    layer->SetShown(1, 0);
    // Shared: presses go to the layer only, heartbeats still reach the whole window.
    if (CBackdrop* backdrop = BackdropOf(layer)) (void)backdrop->CaptureWidgetShared(layer);
    gCPoint at{request.x, request.y};
    // The request's anchor is in the root's coordinates; the menu is placed in the layer's.
    layer->RootToLocalPoint(at);
    if (int32_t rc = first->ShowAt(at, direction, 1)) return rc;
    // The menu counts as open, and IsOpen becomes true, only once it has been shown and pushed.
    return openStack.Add(first);
}

int32_t CTZ2PopupManager::LoadMenu(CTextList* list, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds)
{
    gCArray<gCString> path;
    return LoadMenuAt(list, disabledIds, checkedIds, path);
}

// Example: list A has a row naming B and B a row naming A; A is loaded with path [A], B with path
// [A, B], and B's row naming A is skipped because A is on the path.
int32_t CTZ2PopupManager::LoadMenuAt(CTextList* list, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds,
                                     gCArray<gCString>& path)
{
    if (!list) return kResultBadParameter;
    auto* menu = new CTZ2PopupMenu;
    if (!menu) return kResultCreateFailed;
    if (loadedMenus.Add(menu) != kResultSuccess) {
        delete menu;
        return kResultCreateFailed;
    }
    menu->SetName(list->GetName());
    menu->SetResourceId(list->gCResourceObject::GetID());
    // The menu's index is its position in loadedMenus, which was just added.
    if (int32_t rc = menu->Init(this, loadedMenus.Count() - 1, layer, list, direction, disabledIds, checkedIds))
        return rc;

    // A list naming itself or a list above it would be loaded without end: such rows stay leaves.
    if (path.Add(list->GetName()) != kResultSuccess) return kResultNoMemory;
    // With 8 names on the path the rows of this menu are not followed, so the first menu plus
    // seven levels is the deepest tree.
    if (path.Count() >= kMaxMenuDepth) return kResultSuccess;
    for (int32_t row = 0; row < list->Count(); ++row) {
        const gCString name = CTZ2PopupMenu::SubmenuNameOf(list->GetText(row));
        if (name.IsEmpty() || OnPath(path, name)) continue;
        CTextList* submenu = nullptr;
        if (int32_t rc = AcquireList([&name](CAppBase* app) { return app->FindResourceByName(kPoolTextLists, name); },
                                     [&name] { return CTextList::CreateByName(name, nullptr, nullptr); }, &submenu))
            return rc;
        if (int32_t rc = LoadMenuAt(submenu, disabledIds, checkedIds, path)) return rc;
    }
    // Popping this name lets a sibling row name it again in another branch.
    path.RemoveAt(path.Count() - 1);
    return kResultSuccess;
}

// ---- Submenus ----

int32_t CTZ2PopupManager::IndexInOpenStack(const CTZ2PopupMenu* menu) const
{
    for (int32_t i = 0; i < openStack.Count(); ++i)
        if (openStack[i] == menu) return i;
    return -1;
}

// The first loaded menu with the name is used; a menu already on the stack is not opened again,
// which makes a repeated hover harmless.
int32_t CTZ2PopupManager::OpenSubmenu(CTZ2Control* item, const gCString& name)
{
    keyboardMenu = nullptr;
    if (!item) return kResultBadParameter;
    CTZ2PopupMenu* submenu = nullptr;
    for (CTZ2PopupMenu* menu : loadedMenus) {
        if (!name.IsEmpty() && menu->GetName().View() == name.View()) {
            submenu = menu;
            break;
        }
    }
    if (!submenu || IndexInOpenStack(submenu) >= 0) return kResultSuccess;
    CWidget* row = item->GetWidget();
    if (!row || !row->parent) return kResultBadParameter;

    // Example: a row with right 120 and top 40, opening right and down, anchors the submenu at
    // (125, 30) in the row's parent's coordinates.
    const gCRect& r = row->frameRect;
    gCPoint anchor{};
    switch (direction) {
    case kPopupRightDown:
        anchor = {r.right + kSubmenuGapX, r.top - kSubmenuGapY};
        break;
    case kPopupLeftDown:
        anchor = {r.left - kSubmenuGapX, r.top - kSubmenuGapY};
        break;
    case kPopupRightUp:
        anchor = {r.right + kSubmenuGapX, r.bottom + kSubmenuGapY};
        break;
    case kPopupLeftUp:
        anchor = {r.left - kSubmenuGapX, r.bottom + kSubmenuGapY};
        break;
    default:
        return kResultBadParameter;
    }
    // The anchor goes from the menu panel's coordinates through the screen into the layer's, where
    // ShowAt places the submenu.
    row->parent->LocalToScreenPoint(anchor);
    layer->ScreenToLocalPoint(anchor);
    // The item stays marked while its submenu is open, wherever the pointer goes.
    (void)item->AnimatePress(1, 1, 0);
    // For an upward direction ShowAt lifts the menu by its height, so its bottom lands on the
    // anchor below the row.
    if (int32_t rc = submenu->ShowAt(anchor, direction, 1)) return rc;
    return openStack.Add(submenu);
}

// Only this entry is removed, and the menu below it becomes the keyboard-mode menu for the next
// arrow key.
int32_t CTZ2PopupManager::CloseMenu(CTZ2PopupMenu* menu)
{
    const int32_t at = IndexInOpenStack(menu);
    // The first menu closes only with the whole popup.
    if (at <= 0) return kResultSuccess;
    menu->Hide();
    openStack.RemoveAt(at);
    keyboardMenu = openStack.GetAt(at - 1);
    return kResultSuccess;
}

// Menus above the given one are hidden and popped from the top down; the menu forgets its open
// submenu and the item loses the press OpenSubmenu gave it.
int32_t CTZ2PopupManager::CloseSubmenusAbove(CTZ2PopupMenu* menu, CTZ2Control* item)
{
    if (!menu || !item || openStack.Count() < 2) return kResultSuccess;
    const int32_t at = IndexInOpenStack(menu);
    if (at < 0) return kResultSuccess;
    while (openStack.Count() > at + 1) {
        openStack[openStack.Count() - 1]->Hide();
        openStack.RemoveAt(openStack.Count() - 1);
    }
    menu->SetOpenSubmenuItem(nullptr);
    (void)item->ClearPress();
    return kResultSuccess;
}

// Null entries are passed over on the way down from the deepest menu.
CTZ2PopupMenu* CTZ2PopupManager::GetTopMenu()
{
    if (keyboardMenu) return keyboardMenu;
    for (int32_t i = openStack.Count() - 1; i >= 0; --i) {
        if (openStack[i]) {
            keyboardMenu = openStack[i];
            break;
        }
    }
    return keyboardMenu;
}

// Clear takes each menu's widgets out of the layer before the menu is deleted.
void CTZ2PopupManager::DeleteAllMenus()
{
    for (CTZ2PopupMenu* menu : loadedMenus) {
        menu->Clear();
        delete menu;
    }
    loadedMenus.Release();
    openStack.Release();
    keyboardMenu = nullptr;
}

// ---- Ending ----

int32_t CTZ2PopupManager::Finish(CTZ2PopupMenu* menu, int64_t itemId)
{
    // One answer per popup.
    if (!IsOpen()) return kResultSuccess;
    // The capture is released only while the layer is on top of the capture stack, so a capture
    // taken above it is left alone.
    CBackdrop* backdrop = BackdropOf(layer);
    if (backdrop && backdrop->captureStack.Count() &&
        backdrop->captureStack.GetAt(backdrop->captureStack.Count() - 1) == layer)
        backdrop->ReleaseCapture();
    // The popup is closed before the owner hears of it, so IsOpen is false during the answer and
    // an OpenMenu made from it starts a fresh popup without ending this one again.
    layer->SetShown(0, 1);
    openStack.Release();
    keyboardMenu = nullptr;

    // Example: Escape arrives as (null, -1) and a row without an id arrives with -1; both reach
    // the owner as (null, -1).
    const bool chosen = menu && itemId != -1;
    const int32_t answer = owner ? owner->OnMessage(kMsgPopupItemChosen, chosen ? menu : nullptr,
                                                    chosen ? itemId : -1, kMessageCommand)
                                 : kResultSuccess;
    const int32_t rc = FailureOfAnswer(answer, chosen);
    CAppBase* app = CAppBase::Get();
    const bool quitting = app && app->IsQuitting();
    // The hover refresh is sent even when the owner's answer failed, but never while the
    // application quits.
    if (!quitting) (void)SendToBackbone(kMsgRefreshHover, this, 0);
    if (rc != kResultSuccess) return rc;
    // An owner that opened the next popup from its answer keeps that one.
    if (!quitting && !IsOpen()) DeleteAllMenus();
    return kResultSuccess;
}

int32_t CTZ2PopupManager::FailureOfAnswer(int32_t answer, bool chosen)
{
    static_assert(kResultHandled == kMessageNotMine && kResultHandled == kResultDialogCancelled &&
                  kResultHandled == kPaneVeto);
    // Example: closed without a choice, an answer of 5 gives 0; a chosen row answering 2 gives 0;
    // a chosen row answering 5 gives 5.
    if (!chosen || answer == kResultHandled) return kResultSuccess;
    return answer;
}

int32_t CTZ2PopupManager::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
{
    // Menus send their choices and their close requests through this method as well as through the
    // manager's own calls.
    if (message == kMsgPopupItemChosen) return Finish(dynamic_cast<CTZ2PopupMenu*>(sender), value);
    if (message == kMsgCloseSubmenusAbove)
        return CloseSubmenusAbove(dynamic_cast<CTZ2PopupMenu*>(sender), gMessagePointer<CTZ2Control>(value));
    return kResultSuccess;
}

// ---- The layer's events ----

void CTZ2PopupManager::OnPointerMoved()
{
    // Undoes OnLayerKey's pause of heartbeats; only when a keyboard-mode menu exists is every open
    // menu's current item dropped as well.
    if (layer) (void)layer->EnableEvents(eHeartbeatEvent, 0);
    if (!keyboardMenu) return;
    keyboardMenu = nullptr;
    for (CTZ2PopupMenu* menu : openStack) menu->ClearCurrentItem();
}

int32_t CTZ2PopupManager::OnLayerPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local)
{
    CTZ2PopupManager* self = ManagerOf(user);
    // A press that reaches the layer is taken by the layer and ends the popup without a choice.
    if (handledBy) *handledBy = w;
    gCPoint at = local ? *local : gCPoint{};
    // The press is turned into root coordinates, the ones TitleAt and the window's press handler
    // take.
    w->LocalToRootPoint(at);
    const int32_t title = TitleUnder(self->menuBar, at);
    // The opener is read before Finish, whose owner may open another popup and replace openerId.
    const int32_t opener = self->openerId;
    const int32_t rc = self->Finish(nullptr, -1);
    // A press on another menu-bar title opens that title's menu; on the opener it only closes.
    if (title != -1 && title != opener) {
        // The same root point is replayed on the main window, which opens the title's menu as if
        // the popup had never been open.
        if (CWindowBase* window = CAppBase::GetMainWindow()) window->OnLButtonDown(at);
    }
    return rc;
}

int32_t CTZ2PopupManager::OnLayerKey(int64_t user, CWidget* w, CWidget** handledBy, int32_t key)
{
    CTZ2PopupManager* self = ManagerOf(user);
    // No key reaches the rest of the window while a popup is open.
    if (handledBy) *handledBy = w;
    switch (key) {
    case kPopupKeyEscape:
        return self->Finish(nullptr, -1);
    case kPopupKeyEnter:
    case kPopupKeyLeft:
    case kPopupKeyRight:
    case kPopupKeyUp:
    case kPopupKeyDown: {
        // Keyboard mode: hover tracking and the submenus' auto-close pause until the pointer moves.
        (void)w->DisableEvents(eHeartbeatEvent);
        // The keys go to the keyboard-mode menu, else the deepest open one.
        CTZ2PopupMenu* top = self->GetTopMenu();
        return top ? top->OnKey(key) : kResultSuccess;
    }
    default:
        return kResultSuccess;
    }
}
