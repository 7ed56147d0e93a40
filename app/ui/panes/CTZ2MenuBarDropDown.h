#pragma once
// CTZ2MenuBarDropDown: what the drop-down of one menu-bar title shows as it opens: the items that
// are unavailable and the items that carry a check mark, worked out from the program's answers at
// that moment, and the request that opens the menu just below the title. The states are not
// followed while the menu stays open; every opening starts from empty lists.
#include <cstdint>

#include "app/ui/panes/CTZ2PopupManager.h"

class CTZ2Control;
class CTZ2MenuBar;
class CTZ2PaneHost;

// The menu-bar menus by resource id. A title's drop-down is the list with the title's id; the
// others are reached from a drop-down as submenus.
enum eMenuBarList : int32_t {
    kMenuFile = 8040,
    kMenuEdit = 8041,
    kMenuView = 8042,
    kMenuTools = 8043, // rows carry tool ids
    kMenuHelp = 8045,
    kMenuOptions = 8091,
    kMenuRecent = 9034, // rebuilt by the bar before every opening of the file menu
};

// Menu item n: the text id 3000000000 + n.
constexpr int64_t gMenuItemId(int32_t n) { return 3000000000LL + n; }

class CTZ2MenuBarDropDown {
public:
    explicit CTZ2MenuBarDropDown(CTZ2MenuBar* menuBar) : bar(menuBar) {}
    CTZ2MenuBarDropDown(const CTZ2MenuBarDropDown&) = delete;
    CTZ2MenuBarDropDown& operator=(const CTZ2MenuBarDropDown&) = delete;

    // Fills the lists by the rules of the title and the request that opens its drop-down (the
    // request points at the lists, so it lives as long as this object). 0, or 6 when the title opens
    // no drop-down (null, or not one of the file, edit, view and help titles).
    [[nodiscard]] int32_t Prepare(CTZ2Control* title);

    COpenMenuRequest request;
    CMenuIdList disabledIds;
    CMenuIdList checkedIds;

private:
    void FileStates();
    void EditStates(const CTZ2PaneHost* host);
    void ViewStates(const CTZ2PaneHost* host);
    void HelpStates();
    // Items of the layer entries: removing, merging and leaving a group.
    void LayerStates(int32_t current);

    // The answer of an int32 query to the backbone or the backdrop (0 when nobody answers).
    int32_t AskBackbone(uint32_t message);
    int32_t AskBackdrop(uint32_t message);
    // The group state of the entry at index: its kind and group start (both 0 when nobody
    // answers); the query's result.
    int32_t AskGroupState(int32_t index, int32_t* kind, int32_t* groupStart);
    // The int answer of a layer-value query about the entry at index.
    int64_t AskLayerValue(uint32_t message, int32_t index);

    // A list that cannot grow leaves the item at its default look; id 0 names no item.
    void Disable(int32_t item) { (void)disabledIds.Add(gMenuItemId(item)); }
    void Check(int64_t id)
    {
        if (id != 0) (void)checkedIds.Add(id);
    }

    CTZ2MenuBar* bar = nullptr;
};
