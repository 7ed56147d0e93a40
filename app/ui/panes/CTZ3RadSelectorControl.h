#pragma once
// CTZ3RadSelectorControl: the radial selector, which picks one of 2 to 999 choices on a segmented
// disc (CTZ3RadWidget) laid out as the dial. Beside the disc an icon shows the current choice; a
// click on it opens a popup menu naming the choices, and dragging it up or down steps through them.
#include <cstdint>

#include "app/ui/panes/CTZ2DiscControl.h"
#include "app/ui/panes/CTZ3ChoiceMenus.h"
#include "framework/core/gCArray.h"
#include "framework/core/gMessages.h"

class CTZ3RadWidget;

class CTZ3RadSelectorControl : public CTZ2DiscControl {
public:
    CTZ3RadSelectorControl() { kind = kControlRadialSelector; }
    ~CTZ3RadSelectorControl() override = default;

    // Setup: a CTZ2DialSetup (required; 6 without). 24 when the disc or its effect cannot be made.
    [[nodiscard]] int32_t Setup(const void* setup) override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;

    // The icon area's image shows image index of its list, when the list has it.
    void SetIcon(int32_t index, int32_t flush);
    // A choice from the popup menu: the row of menuId's text list whose id is itemId.
    void OnMenuItem(int32_t menu, int32_t itemId);
    // Where a click on the icon opens its menu; not owned.
    void SetMenus(CTZ3ChoiceMenus* popupMenus) { menus = popupMenus; }

    CTZ3RadWidget* radWidget = nullptr;
    int32_t nameTextId = 0;
    int32_t menuId = 0;

private:
    static int32_t OnRadPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
    static int32_t OnRadHeartbeat(int64_t user, CWidget* w);
    static int32_t OnIconPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);

    // Selects the segment under a point of the disc when it is another one, and reports it.
    void PickAt(const gCPoint& local);
    void DragIcon(CWidget* area, const gCPoint* local);
    void OpenChoices(CWidget* area);
    void ReportSelection();
    [[nodiscard]] int32_t MakeIcon(int32_t iconListId);

    CTZ3ChoiceMenus* menus = nullptr;
};
