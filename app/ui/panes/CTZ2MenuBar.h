#pragma once
// CTZ2MenuBar: the pane along the top edge of the main window: the menu titles, the zoom group (out,
// in, and a read-out that turns into an edit field when clicked), undo and redo, and the window
// buttons. A pressed title opens its drop-down through the popup manager; the chosen item comes back
// to HandleMessage and is carried out by the program's command executor.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"

class CImage;
class CTextList;
class CTZ2Control;
class CTZ2MenuBar;

// A menu item to carry out: the id of the list it was chosen from, and its id.
struct CMenuCommand {
    int32_t listId = 0;
    int64_t itemId = 0;
};

// The program's command executor (the backdrop installs it); it gets the bar the item was chosen in.
// Ids it does not know do nothing and answer 0; so does a bar without one.
using CMenuCommandExecutor = int32_t (*)(CTZ2MenuBar* bar, int32_t listId, int64_t itemId);
void gSetMenuCommandExecutor(CMenuCommandExecutor executor);

class CTZ2MenuBar : public CTZ2Pane {
public:
    CTZ2MenuBar();
    ~CTZ2MenuBar() override;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    [[nodiscard]] int32_t OnLayout(gCPoint previousSize, int32_t flush) override;
    // x moved right of the host's pane in the top-left corner, where the window is wide enough.
    int32_t KeptClear(int32_t x, int32_t windowWidth) const;
    // The width the bar may take: the window's right of the host's corner pane; 0 without a window.
    int32_t RoomForBar() const;

    // The id of the title under a point of the main window's root, or -1.
    int32_t TitleAt(gCPoint point) const;
    [[nodiscard]] int32_t UpdateZoomReadout(int32_t flush, float zoom);
    [[nodiscard]] int32_t UpdateUndoRedo(int32_t flush);
    [[nodiscard]] int32_t OnButtonClick(CTZ2Control* controller);
    [[nodiscard]] int32_t BeginZoomEdit();
    [[nodiscard]] int32_t EndZoomEdit(int32_t apply);
    // Rebuilds the recent-paintings list 9034; the number of recent paintings.
    int32_t BuildRecentFilesList();
    // Opens the drop-down of a pressed title: 2 when one was opened, else 0.
    [[nodiscard]] int32_t BuildDropDown(CTZ2Control* title);
    // Lets go of the pressed title and hands a chosen item to the program's command executor.
    [[nodiscard]] int32_t ExecuteCommand(int32_t listId, int64_t itemId);
    // No title stays highlighted while a command runs or after a popup closed.
    void ClearTitlePresses();

    // The popup manager the drop-downs open through (the backdrop's); not owned.
    void SetPopupManager(CTZ2PopupManager* manager) { popups = manager; }

    static int32_t OnTabPress(int64_t user, CWidget* tab, CWidget** handledBy, const gCPoint* local);
    static int32_t OnZoomEditKey(int64_t user, CWidget* w, CWidget** handledBy, int32_t key);
    static int32_t OnZoomEditMessage(int64_t user, CWidget* w, uint32_t message, int64_t a, int64_t b);

    CImage* leftImage = nullptr;
    CImage* rightImage = nullptr;
    CImage* centreImage = nullptr;
    gCArray<CTZ2Control*> titles;
    gCArray<CTZ2Control*> buttons;
    CWidget* zoomReadout = nullptr;
    CWidget* zoomEditField = nullptr;
    CTextList* titleList = nullptr;

    // The common width of the titles for the widest label.
    static int32_t TitleWidth(int32_t widestLabel);
    // The title width narrowed, where needed, so that a bar of titleCount titles around the centre
    // image fits into room (the window right of the corner pane; 0 or less: no limit). Only the
    // padding goes: a title stays a little wider than its widest label.
    static int32_t TitleWidthWithin(int32_t widestLabel, int32_t titleCount, int32_t centreWidth, int32_t room);
    // The zoom an edit field's text asks for (percent / 100, clamped to 0.05 .. 8.0); false when the
    // text is not a number.
    static bool ParseZoomText(const gCString& text, float* zoom);

private:
    [[nodiscard]] int32_t BuildTitles();
    [[nodiscard]] int32_t FitWidth();
    [[nodiscard]] int32_t AddDivider(int32_t x);
    [[nodiscard]] int32_t BuildControls();
    [[nodiscard]] int32_t PaintBackground();
    // Binds a new push button to widget (id -1: the widget's own) and appends it to list; 24 when it
    // cannot be made or bound.
    [[nodiscard]] int32_t AddButton(CWidget* widget, int32_t id, float hoverOpacity, gCArray<CTZ2Control*>& list);
    // The zoom the document shows (1.0 = 100 %); 1.0 when nobody answers.
    [[nodiscard]] int32_t QueryZoom(float* zoom);

    CTZ2PopupManager* popups = nullptr;
    // The title whose drop-down was opened last.
    int32_t openTitle = 0;
};
