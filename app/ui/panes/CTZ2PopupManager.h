#pragma once
// CTZ2PopupManager: runs every popup menu of the main window. It owns the popup layer (widget 6000,
// a plain widget above every pane that catches presses and keys while a popup is open), loads a
// menu and all its submenus, keeps the stack of open menus, routes the keys, closes the popup on a
// press outside the menus and tells the owner what was chosen with kMsgPopupItemChosen.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"

class CTextList;
class CTZ2Control;
class CTZ2PopupMenu;
class CWidget;

// Where a popup menu extends from its anchor point.
enum ePopupDirection : int32_t {
    kPopupRightDown = 0,
    kPopupLeftDown = 1,
    kPopupRightUp = 2,
    kPopupLeftUp = 3,
};

// Item ids are text ids (3000000000 + n) or tool ids: 64-bit.
using CMenuIdList = gCArray<int64_t>;

// What every caller fills to open a popup.
struct COpenMenuRequest {
    gCCmdTarget* owner = nullptr;           // receives kMsgPopupItemChosen; null is refused (24)
    int32_t resourceId = 0;                 // the CTextList of the first menu
    int32_t openerId = 0;                   // the opening widget's id (menu-bar titles); panels pass 0
    int32_t x = 0;                          // anchor, in the main window root's coordinates
    int32_t y = 0;
    int32_t direction = kPopupRightDown;    // ePopupDirection
    const CMenuIdList* disabledIds = nullptr; // shown disabled in every menu of the popup; may be null
    const CMenuIdList* checkedIds = nullptr;  // shown checked in every menu of the popup; may be null
};

class CTZ2PopupManager : public gCCmdTarget {
public:
    CTZ2PopupManager() = default;
    ~CTZ2PopupManager() override;
    CTZ2PopupManager(const CTZ2PopupManager&) = delete;
    CTZ2PopupManager& operator=(const CTZ2PopupManager&) = delete;

    // Creates the popup layer inside the main window's root (or root when given, for tools and tests).
    [[nodiscard]] int32_t Init(CWidget* root = nullptr);
    // Opens a popup; returns at once, the answer comes later as a message to the owner.
    [[nodiscard]] int32_t OpenMenu(const COpenMenuRequest& request);
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    [[nodiscard]] int32_t LoadMenu(CTextList* list, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds);
    [[nodiscard]] int32_t OpenSubmenu(CTZ2Control* item, const gCString& name);
    [[nodiscard]] int32_t CloseMenu(CTZ2PopupMenu* menu);
    [[nodiscard]] int32_t CloseSubmenusAbove(CTZ2PopupMenu* menu, CTZ2Control* item);
    CTZ2PopupMenu* GetTopMenu() const;
    void DeleteAllMenus();
    [[nodiscard]] int32_t Finish(CTZ2PopupMenu* menu, int64_t itemId);
    void OnPointerMoved();

    // Whether a popup is open.
    int32_t IsOpen() const { return openStack.Count() > 0; }
    int32_t GetOpenerId() const { return openerId; }
    CWidget* GetLayer() const { return layer; }

    // Popup-layer handlers; the user value is the manager.
    static int32_t OnLayerPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
    static int32_t OnLayerKey(int64_t user, CWidget* w, CWidget** handledBy, int32_t key);

private:
    CWidget* layer = nullptr;
    int32_t openerId = -1;
    gCCmdTarget* owner = nullptr;
    gCArray<CTZ2PopupMenu*> loadedMenus;
    int32_t direction = kPopupRightDown;
    CTZ2PopupMenu* keyboardMenu = nullptr;
    gCArray<CTZ2PopupMenu*> openStack;
};
