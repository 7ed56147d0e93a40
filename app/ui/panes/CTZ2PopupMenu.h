#pragma once
// CTZ2PopupMenu: one level of a popup menu. It builds a panel of rows from a text list (items with a
// label, an optional shortcut and an optional submenu, and separators) on the popup layer, reports
// the chosen item to its manager, asks the manager to open and close submenus, and follows the
// keyboard when it is the top open menu. Only CTZ2PopupManager creates, shows, hides and deletes
// popup menus.
#include <cstdint>

#include "app/ui/panes/CTZ2PopupManager.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"

class CTextList;
class CTZ2Control;
class CWidget;

// Widget resources of the menus.
constexpr int32_t kPopupRootId = 6001;
constexpr int32_t kPopupBackgroundImageId = 6002;
constexpr int32_t kPopupRowId = 6010;
constexpr int32_t kPopupLabelId = 6011;
constexpr int32_t kPopupShortcutId = 6012;
constexpr int32_t kPopupArrowRightId = 6013;
constexpr int32_t kPopupArrowLeftId = 6015;
constexpr int32_t kPopupCheckId = 6017;
constexpr int32_t kPopupSeparatorId = 6030;

// Keys the menus follow.
constexpr int32_t kPopupKeyEnter = 13;
constexpr int32_t kPopupKeyEscape = 27;
constexpr int32_t kPopupKeyLeft = int32_t(0xFFFFFF00u);
constexpr int32_t kPopupKeyRight = int32_t(0xFFFFFF01u);
constexpr int32_t kPopupKeyUp = int32_t(0xFFFFFF02u);
constexpr int32_t kPopupKeyDown = int32_t(0xFFFFFF03u);

// What a menu row's text makes.
enum ePopupRowKind : int32_t {
    kPopupRowSkipped = 0, // empty, or beginning with "%"
    kPopupRowSeparator = 1,
    kPopupRowItem = 2,
};

// A row read by the grammar "label~shortcut>submenu"; a marker in the first position is label text.
struct CPopupRow {
    ePopupRowKind kind = kPopupRowSkipped;
    gCString label;
    bool hasShortcut = false;
    gCString shortcutSpec;
    gCString submenu;      // "" without a submenu
};

class CTZ2PopupMenu : public gCCmdTarget {
public:
    CTZ2PopupMenu();
    ~CTZ2PopupMenu() override;
    CTZ2PopupMenu(const CTZ2PopupMenu&) = delete;
    CTZ2PopupMenu& operator=(const CTZ2PopupMenu&) = delete;

    // ---- The row grammar ----
    static CPopupRow ParseRow(const gCString& text, const gCString& separatorText);
    // The text after the first ">" at position 1 or more ("" when there is none).
    static gCString SubmenuNameOf(const gCString& text);
    // The shortcut column's text for a spec: the modifier letters "C", "S" and "A" (in that order,
    // each at most once) and a key give each modifier's name (texts 3000000084 to 3000000086), " + "
    // and the key; a one-character spec shows itself; "$" and a text id shows that text (keys whose
    // names differ between languages).
    static gCString ShortcutText(const gCString& spec);

    gCString GetName() const { return name; }
    void SetName(const gCString& newName) { name = newName; }
    int32_t GetResourceId() const { return resourceId; }
    void SetResourceId(int32_t id) { resourceId = id; }
    int32_t GetIndex() const { return index; }
    CWidget* GetRoot() const { return root; }
    int32_t GetItemCount() const { return items.Count(); }
    CTZ2Control* GetItem(int32_t i) const { return items.GetAt(i); }
    // The submenu name of an item ("" for a leaf).
    gCString GetSubmenuName(const CTZ2Control* item) const;
    CTZ2Control* GetOpenSubmenuItem() const { return openSubmenuItem; }
    void SetOpenSubmenuItem(CTZ2Control* item) { openSubmenuItem = item; }

    // Builds the menu on the layer: 24 without manager or layer, 22 without the root widget, the
    // insertion's code, or BuildItems' result.
    [[nodiscard]] int32_t Init(CTZ2PopupManager* popupManager, int32_t menuIndex, CWidget* layer, CTextList* list,
                               int32_t menuDirection, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds);
    // The rows of the list: 6 without a list, 24 for a row widget or controller that cannot be made
    // or inserted, 22 for a row without its label.
    [[nodiscard]] int32_t BuildItems(CTextList* list, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds);
    // Deletes the root and the item controllers; the submenu names stay.
    void Clear();
    // Shows the menu with its anchor at point (popup layer coordinates) as the direction says.
    int32_t ShowAt(gCPoint point, int32_t menuDirection, int32_t flush);
    void Hide();
    // The keyboard-current item, else the item of the open submenu, else the item under the pointer.
    CTZ2Control* GetCurrentItem();
    void ClearCurrentItem();
    void SetItemEnabled(CWidget* row, int32_t enabled, int32_t flush);
    void SetItemChecked(CWidget* row, int32_t checked, int32_t flush);
    // A click or Enter on an item: a leaf goes to the manager as the popup's answer (the menu may be
    // deleted before this returns); an item with a submenu opens it.
    [[nodiscard]] int32_t ChooseItem(CTZ2Control* item);
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // Enter and the arrow keys while this is the top open menu.
    [[nodiscard]] int32_t OnKey(int32_t key);

    // Handlers of the root; the user value is the menu.
    static int32_t OnRootMessage(int64_t user, CWidget* w, uint32_t message, int64_t a, int64_t b);
    static int32_t OnRootHeartbeat(int64_t user, CWidget* w);
    static int32_t OnRootMouseMove(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);

private:
    // Makes one row widget of that id in front of the root's children: 24 when it cannot be made or
    // inserted (the menu is then cleared).
    [[nodiscard]] int32_t AddRow(int32_t widgetId, CWidget** row);
    // Opens the item's submenu, closing the one open from this menu first.
    [[nodiscard]] int32_t OpenItemSubmenu(CTZ2Control* item, const gCString& submenu);
    // Steps the keyboard-current item (Up: -1, Down: +1), wrapping.
    void StepCurrentItem(int32_t step);
    int32_t ItemIndexOf(const CTZ2Control* item) const;

    int32_t index = -1;
    int32_t resourceId = -1;
    gCString name;
    CWidget* root = nullptr;
    CTZ2PopupManager* manager = nullptr;
    gCArray<CTZ2Control*> items;
    int32_t direction = kPopupRightDown;
    gCArray<gCString> submenuNames;
    CTZ2Control* openSubmenuItem = nullptr;
    CTZ2Control* currentItem = nullptr;
};
