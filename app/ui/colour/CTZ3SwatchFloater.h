#pragma once
// CTZ3SwatchFloater: the floating panel of the document's swatches, as a grid of colour chips (four
// to a row) or a list of named rows. The swatch list lives in the document controller: the floater
// reads it through queries, changes it through commands and rebuilds its widgets when those commands
// come back to the user interface. It scrolls its list with a thumb or a right-button drag, moves by
// its tab, changes its height with two grips and parks at the bottom edge of the window between the
// tool picker, the toolbox and the colour picker.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gTextIds.h"

class CImage;
class CImWidget;
class CTZ2Button;
class CTZ2Control;
class CWidget;
class gCString;

// How the swatches are shown.
enum eSwatchView : int32_t { kSwatchGrid = 0, kSwatchList = 1 };

class CTZ3SwatchFloater : public CTZ2Pane {
public:
    // Widget and image ids of the floater's resources.
    static constexpr int32_t kRootId = 51000;
    static constexpr int32_t kTabId = 51001;
    static constexpr int32_t kListId = 51011;
    static constexpr int32_t kRowId = 51015;
    static constexpr int32_t kChipId = 51016;
    static constexpr int32_t kChipImageId = 51017;
    static constexpr int32_t kRowNameId = 51018;
    static constexpr int32_t kRenameId = 51020;
    static constexpr int32_t kTrackImageId = 51026;
    static constexpr int32_t kThumbId = 51027;
    static constexpr int32_t kThumbImageId = 51028;
    static constexpr int32_t kGridButtonId = 51031;
    static constexpr int32_t kListButtonId = 51032;
    static constexpr int32_t kListButtonLeftId = 51035;
    static constexpr int32_t kListButtonRightId = 51036;
    static constexpr int32_t kAddId = 51040;
    static constexpr int32_t kAddLeftId = 51041;
    static constexpr int32_t kAddRightId = 51042;
    static constexpr int32_t kSwatchMenuHolderId = 51050;
    static constexpr int32_t kFloaterMenuHolderId = 51051;
    static constexpr int32_t kMenuButtonId = 51052;
    static constexpr int32_t kGripTopId = 51055;
    static constexpr int32_t kGripBottomId = 51056;
    static constexpr int32_t kTrackId = 510125;
    static constexpr int32_t kCloseId = 8051;
    static constexpr int32_t kFrameImageId = 4151;
    // Popup menus: on a swatch, and from the menu button.
    static constexpr int32_t kSwatchMenuId = 51050;
    static constexpr int32_t kFloaterMenuId = 51051;

    // Layout.
    static constexpr int32_t kGridLeft = 8;
    static constexpr int32_t kGridTop = 5;
    static constexpr int32_t kChipsPerRow = 4;
    static constexpr int32_t kChipGap = 10;
    static constexpr int32_t kListBottomMargin = 5;
    static constexpr int32_t kTrackMargin = 5;
    static constexpr int32_t kMinThumbHeight = 20;
    static constexpr int32_t kMinPaneHeight = 180;
    static constexpr int32_t kFrameBand = 10;
    // What stays of the pane above the window's bottom edge (moving, parking, window resizes).
    static constexpr int32_t kVisibleStrip = 20;
    // Root user value: 1 once the floater was placed on its first showing.
    static constexpr uint32_t kPlacedValue = 3;
    // Chip user values: 1 once it shows a colour, and that colour.
    static constexpr uint32_t kChipTintedValue = 0;
    static constexpr uint32_t kChipColourValue = 1;
    // Rename field user value: the swatch being renamed.
    static constexpr uint32_t kRenameIndexValue = 0;

    CTZ3SwatchFloater();
    ~CTZ3SwatchFloater() override;

    // ---- Pane overrides ----
    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
    [[nodiscard]] int32_t OnCollapsing(int32_t collapse, int32_t animate) override;
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override { return 0; }
    [[nodiscard]] int32_t OnHidden() override { return 0; }
    [[nodiscard]] int32_t OnLayout(gCPoint previousSize, int32_t flush) override;
    // Shown this way the floater is not rebuilt on showing (show value 1).
    [[nodiscard]] int32_t ShowAnimated(int32_t animate, int32_t redraw, int64_t param, gCCmdTarget* newOwner) override;
    [[nodiscard]] int32_t HideAnimated(int32_t animate, int32_t redraw, int64_t param) override;

    // ---- Swatches (CTZ3SwatchFloater.cpp) ----
    // Makes the missing swatch widgets and refreshes all of them from the document's list.
    [[nodiscard]] int32_t RebuildSwatches(int32_t flush);
    [[nodiscard]] int32_t SetViewMode(int32_t mode, int32_t flush);
    [[nodiscard]] int32_t ClearSwatchWidgets(int32_t flush);
    [[nodiscard]] int32_t BeginRename(int32_t index, int32_t flush);
    [[nodiscard]] int32_t EndRename(int32_t commit, int32_t flush);
    [[nodiscard]] int32_t LayoutFrame(int32_t flush);
    [[nodiscard]] int32_t PlaceHoverOverlay(CWidget* widget);
    [[nodiscard]] int32_t OnButtonClick(CTZ2Control* control);
    [[nodiscard]] int32_t OpenSwatchMenu(CTZ2Control* control);
    [[nodiscard]] int32_t OpenFloaterMenu();
    [[nodiscard]] static int32_t ResetChipImage(CWidget* chip, int32_t redraw);
    [[nodiscard]] static int32_t TintChip(CWidget* chip, uint32_t colour, int32_t redraw);

    // ---- Scrolling, moving, resizing and placement (CTZ3SwatchFloaterScroll.cpp) ----
    [[nodiscard]] int32_t UpdateThumbSize(int32_t flush);
    [[nodiscard]] int32_t UpdateThumbPosition(int32_t flush);
    [[nodiscard]] int32_t SetListHeight(int32_t height, int32_t flush);
    [[nodiscard]] int32_t ScrollIntoView(CWidget* row, int32_t flush);
    [[nodiscard]] int32_t ClampListAfterResize(int32_t flush);
    // The resize drag of a grip: the answer of the press message (2, the button does no more).
    [[nodiscard]] int32_t ResizeDrag(CWidget* grip, const gCPoint* local = nullptr);
    // Moves both slide animators to stand at p (x, y of the root).
    void SetSlideTargets(gCPoint p);

    // ---- Widget callbacks; the user value is the floater ----
    static int32_t DragScrollList(int64_t user, CWidget* list, CWidget** handledBy, const gCPoint* local);
    static int32_t DragThumb(int64_t user, CWidget* thumb, CWidget** handledBy, const gCPoint* local);
    static int32_t DragByTab(int64_t user, CWidget* tab, CWidget** handledBy, const gCPoint* local);
    static int32_t AddButtonHeartbeat(int64_t user, CWidget* widget);
    static int32_t RenameKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
    static int32_t RenameOutsidePress(int64_t user, CWidget* widget, uint32_t message, int64_t a, int64_t b);

    // The swatch control whose id is index, or null; the rename control, or null.
    CTZ2Button* SwatchControl(int32_t index) const;
    CTZ2Control* RenameControl() const;

    gCArray<CTZ2Control*> controls;
    gCArray<CTZ2Button*> swatchControls;
    CWidget* list = nullptr;
    CImWidget* thumb = nullptr;
    CImage* thumbImage = nullptr;
    int32_t trackLength = 0;
    int32_t viewMode = kSwatchGrid;
    int32_t ownChange = 0;

private:
    // Binds a push button to widget (control id: its own id, or controlId) and keeps it in controls:
    // 0, or 24 when it cannot be made or attached.
    [[nodiscard]] int32_t AddButton(CWidget* widget, int32_t controlId, CTZ2Button** made);
    // One more swatch widget of the current view at the end of the list; null when it cannot be made.
    CWidget* MakeSwatchWidget(gCPoint* next, int32_t* column, int32_t n);
    // Shows a name in a list row: the default name, faint, for an unnamed swatch.
    void ShowRowName(CWidget* row, const gCString& name) const;
};

// Lays out the children a and b of a button side by side, centred (a missing one is skipped).
void gLayoutButtonPair(CWidget* button, int32_t aId, int32_t bId);
