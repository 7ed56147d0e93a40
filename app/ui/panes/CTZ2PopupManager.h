#pragma once
// CTZ2PopupManager: runs every popup menu of the main window. It owns the popup layer (widget 6000,
// a plain widget above every pane that catches presses and keys while a popup is open), loads a
// menu and all its submenus, keeps the stack of open menus, routes the keys, closes the popup on a
// press outside the menus and tells the owner what was chosen with kMsgPopupItemChosen.
#include <cstdint>

#include "app/ui/panes/CTZ3ChoiceMenus.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"

class CTextList;
class CTZ2Control;
class CTZ2MenuBar;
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
    int64_t userValue = 0;                  // kept for the owner while it handles the answer
};

class CTZ2PopupManager : public gCCmdTarget, public CTZ3ChoiceMenus {
public:
    // Submenus are followed this many levels deep at most (the first menu is level 1).
    static constexpr int32_t kMaxMenuDepth = 8;

    CTZ2PopupManager();
    ~CTZ2PopupManager() override;
    CTZ2PopupManager(const CTZ2PopupManager&) = delete;
    CTZ2PopupManager& operator=(const CTZ2PopupManager&) = delete;

    // Creates the popup layer inside the main window's root (or root when given, for tools and tests).
    [[nodiscard]] int32_t Init(CWidget* root = nullptr);
    // Opens a popup; returns at once, the answer comes later as a message to the owner. A popup still
    // open is ended first (its owner hears (null, -1)).
    [[nodiscard]] int32_t OpenMenu(const COpenMenuRequest& request) override;
    int32_t MenuIdOf(gCCmdTarget* menu) const override;
    int64_t GetUserValue() const override { return userValue; }
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    // Loads a menu and, depth first, every submenu its rows name. A name already on the way down
    // from the first menu is not followed again, nor is anything below kMaxMenuDepth levels.
    [[nodiscard]] int32_t LoadMenu(CTextList* list, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds);
    [[nodiscard]] int32_t OpenSubmenu(CTZ2Control* item, const gCString& name);
    [[nodiscard]] int32_t CloseMenu(CTZ2PopupMenu* menu);
    [[nodiscard]] int32_t CloseSubmenusAbove(CTZ2PopupMenu* menu, CTZ2Control* item);
    // The keyboard-mode menu, else the deepest open menu (which becomes the keyboard-mode menu).
    CTZ2PopupMenu* GetTopMenu();
    void DeleteAllMenus();
    // Ends the open popup: the owner hears (menu, item id), or (null, -1) without a choice. Returns
    // what FailureOfAnswer makes of the owner's answer.
    [[nodiscard]] int32_t Finish(CTZ2PopupMenu* menu, int64_t itemId);
    // The one rule for every popup owner's answer to kMsgPopupItemChosen. A popup closed without a
    // choice ran nothing that could fail: whatever its owner answers, nothing is reported. A chosen
    // row answers 0 when its command ran (or told its own failure), and 2 when the choice was handled,
    // vetoed or not the owner's, or the user cancelled a dialog on the way (kResultHandled,
    // kMessageNotMine, kPaneVeto and kResultDialogCancelled share the value): neither is a failure.
    // Any other answer is the command's failure, handed back so that the window reports it once, as
    // it reports the failure of any handler. Returns 0 or that failure.
    static int32_t FailureOfAnswer(int32_t answer, bool chosen);
    void OnPointerMoved();

    // Whether a popup is open.
    int32_t IsOpen() const { return openStack.Count() > 0; }
    int32_t GetOpenerId() const { return openerId; }
    CWidget* GetLayer() const { return layer; }
    // The menu bar whose titles a press on the layer may open (the backdrop's); null-safe, not owned.
    void SetMenuBar(CTZ2MenuBar* bar) { menuBar = bar; }
    int32_t GetLoadedCount() const { return loadedMenus.Count(); }
    CTZ2PopupMenu* GetLoadedMenu(int32_t index) const { return loadedMenus.GetAt(index); }
    int32_t GetOpenCount() const { return openStack.Count(); }
    CTZ2PopupMenu* GetOpenMenu(int32_t index) const { return openStack.GetAt(index); }

    // Popup-layer handlers; the user value is the manager.
    static int32_t OnLayerPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
    static int32_t OnLayerKey(int64_t user, CWidget* w, CWidget** handledBy, int32_t key);

private:
    [[nodiscard]] int32_t LoadMenuAt(CTextList* list, const CMenuIdList* disabledIds, const CMenuIdList* checkedIds,
                                     gCArray<gCString>& path);
    int32_t IndexInOpenStack(const CTZ2PopupMenu* menu) const;

    CWidget* layer = nullptr;
    int32_t openerId = -1;
    gCCmdTarget* owner = nullptr;
    gCArray<CTZ2PopupMenu*> loadedMenus;
    int32_t direction = kPopupRightDown;
    CTZ2PopupMenu* keyboardMenu = nullptr;
    gCArray<CTZ2PopupMenu*> openStack;
    CTZ2MenuBar* menuBar = nullptr;
    // The opener's value of the last popup opened; it stays readable until the next one opens, so
    // that the owner still has it while the answer is delivered.
    int64_t userValue = 0;
};
