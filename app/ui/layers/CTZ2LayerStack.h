#pragma once
// CTZ2LayerStack: the docked panel that lists the painting's layers from the top of the stack down.
// It keeps no layer data: every entry is built from queries to the document target, and the
// notifications that come back through the user-interface target rebuild or refresh the entries.
// Clicks, menus and group dragging live in CTZ2LayerStackClicks.cpp; scrolling, the tab and the
// panel's size and place in CTZ2LayerStackScroll.cpp.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"

class CImage;
class CImWidget;
class CTZ2Button;
class CTZ2PopupMenu;
class CTZ3ChoiceMenus;
class CWidget;
struct LayerGroupState;

class CTZ2LayerStack : public CTZ2Pane {
public:
    // Widget and resource ids of the panel and its entry templates.
    static constexpr int32_t kPaneId = 9000;
    static constexpr int32_t kTabId = 53010;
    static constexpr int32_t kViewId = 9010;
    static constexpr int32_t kListId = 9011;
    static constexpr int32_t kMarkerId = 9012;
    static constexpr int32_t kTrackId = 9040;
    static constexpr int32_t kTrackImageId = 9041;
    static constexpr int32_t kThumbId = 9042;
    static constexpr int32_t kThumbImageId = 9043;
    static constexpr int32_t kMenuHolderId = 9051;
    static constexpr int32_t kMenuButtonId = 9052;
    static constexpr int32_t kTopImageId = 53000;
    static constexpr int32_t kBottomImageId = 53001;
    static constexpr int32_t kEntryId = 9015;
    static constexpr int32_t kThumbnailId = 9016;
    static constexpr int32_t kThumbnailFrameId = 9017;
    static constexpr int32_t kVisibilityId = 53112;
    static constexpr int32_t kInfoId = 53113;
    static constexpr int32_t kNameId = 53090;
    static constexpr int32_t kBlendIndicatorId = 50200;
    static constexpr int32_t kHighlightId = 53120;
    static constexpr int32_t kGroupHeaderId = 53040;
    static constexpr int32_t kGroupPressId = 53041;
    static constexpr int32_t kGroupEndId = 53042;
    static constexpr int32_t kGroupEndBackId = 53043;
    static constexpr int32_t kGroupHeaderImageId = 53044;
    static constexpr int32_t kGroupEndImageId = 53045;
    static constexpr int32_t kGroupNameId = 53047;
    static constexpr int32_t kGroupArrowId = 53050;
    static constexpr int32_t kGroupEndPressId = 53055;
    static constexpr int32_t kGroupInfoId = 53058;
    static constexpr int32_t kGhostId = 53100;
    static constexpr int32_t kGhostImageId = 53101;
    // Menus: the panel menu, the blend modes with their further modes, and the relief setting.
    static constexpr int32_t kPanelMenuId = 9054;
    static constexpr int32_t kBlendMenuId = 9037;
    static constexpr int32_t kMoreBlendMenuId = 9038;
    static constexpr int32_t kReliefMenuId = 9039;
    // The user value of entries and rows that holds their layer index; the thumbnail's own.
    static constexpr uint32_t kRowIndexSlot = 7;
    static constexpr uint32_t kThumbnailIndexSlot = 0;

    // Entry sizes around the thumbnail.
    static constexpr int32_t kEntryExtraWidth = 60;
    static constexpr int32_t kEntryExtraHeight = 12;
    static constexpr int32_t kNamedEntryExtraHeight = 23;
    static constexpr int32_t kThumbnailHeight = 60;
    static constexpr int32_t kMinThumbnailWidth = 60;
    static constexpr int32_t kMaxThumbnailWidth = 400;
    // Panel size limits.
    static constexpr int32_t kMinPanelHeight = 120;
    static constexpr int32_t kWindowMargin = 55;
    static constexpr int32_t kListMargin = 44;
    static constexpr int32_t kPanelExtraWidth = 21;

    CTZ2LayerStack();
    ~CTZ2LayerStack() override;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidden() override { return 0; }
    [[nodiscard]] int32_t OnLayout(gCPoint oldSize, int32_t flush) override;

    // ---- The entry list ----
    [[nodiscard]] int32_t Rebuild(int32_t flush);
    [[nodiscard]] int32_t ClearEntries();
    int32_t LayoutEntries(int32_t first, int32_t flush);
    CWidget* FindEntryWidget(int32_t index) const;
    int32_t SetEntryName(int32_t index, const gCString& name, int32_t flush, CWidget* entry);
    // How much of an entry that wide shows left of the scroll track.
    int32_t ShownEntryWidth(int32_t entryWidth) const;
    int32_t RefreshThumbnail(int32_t index, int32_t flush);
    [[nodiscard]] int32_t CopyLayerPreview(int32_t index, int32_t flush);
    int32_t UpdateVisibilityIcons(int32_t index, int32_t flush);
    int32_t UpdateBlendIndicator(int32_t index, int32_t flush, CWidget* indicator);
    int32_t UpdateSelection(int32_t index);
    [[nodiscard]] int32_t PaintBackground();
    [[nodiscard]] int32_t ShowCurrentLayer(int32_t flush);
    [[nodiscard]] int32_t OnEntryClicked(int32_t index, int32_t flush);
    // The thumbnail size a painting of width x height gets (height 60, the width clamped).
    static gCPoint ThumbnailSizeFor(int32_t width, int32_t height);

    // ---- Clicks, menus and dragging groups ----
    [[nodiscard]] int32_t OnControlClicked(CTZ2Button* button);
    [[nodiscard]] int32_t OnMenuChoice(CTZ2PopupMenu* menu, int64_t item);
    // The layer commands of the layer menus (delete, move up, merge down, flatten, paper, add, clear)
    // on the layer tag; the menu bar's layer items come here with the current layer.
    [[nodiscard]] int32_t RunLayerCommand(int64_t item, int64_t tag);
    [[nodiscard]] int32_t DragGroup(CTZ2Button* button, const gCPoint& press);
    int32_t DropIndexAt(int32_t y, CWidget* ghost, CWidget** out) const;
    int32_t UpdateDropMarker(CWidget* marker, CWidget* ghost, CWidget* listWidget, int32_t flush, int32_t g,
                             int32_t e);
    // The index the group from g (end row e) is moved to for a drop at index drop, or g when the drop
    // leaves it in place.
    static int32_t MoveTarget(int32_t g, int32_t e, int32_t drop);

    // ---- Scrolling, tab and size ----
    int32_t ScrollToLayer(int32_t index, int32_t flush, int32_t reveal);
    int32_t UpdateScrollThumbSize(int32_t flush);
    int32_t UpdateScrollThumbPosition(int32_t flush);
    int32_t FitToContent(int32_t flush);
    void RefreshOverlayEffect();
    int32_t RestorePanelBottom(int32_t bottom);
    // The list's y for a thumb at thumbY on a track whose last thumb place is trackEnd; the list
    // stays at listY when the thumb fills the track.
    static int32_t ListYForThumb(int32_t thumbY, int32_t trackEnd, int32_t viewHeight, int32_t listHeight,
                                 int32_t listY);
    // The next autoscroll step after count steps of size step.
    static int32_t NextAutoscrollStep(int32_t count, int32_t step);

    static int32_t OnScrollThumbPressed(int64_t user, CWidget* thumb, CWidget** handledBy, const gCPoint* local);
    static int32_t OnListRightPressed(int64_t user, CWidget* listWidget, CWidget** handledBy, const gCPoint* local);
    static int32_t OnThumbnailRightPressed(int64_t user, CWidget* thumbnail, CWidget** handledBy,
                                           const gCPoint* local);
    static int32_t OnTabPressed(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local);

    CImage* topImage = nullptr;
    CImage* bottomImage = nullptr;
    gCArray<CTZ2Button*> entryControls;
    gCArray<CTZ2Button*> rowControls;
    gCArray<CTZ2Button*> panelControls;
    CWidget* list = nullptr;
    CImWidget* scrollThumb = nullptr;
    CImage* thumbImage = nullptr;
    int32_t trackLength = 0;
    int32_t thumbnailWidth = -1;
    int32_t thumbnailHeight = -1;
    // The tag of the menu last opened (the layer index, or the menu holder's id).
    int64_t menuTag = 0;
    // The menus the panel opens: the backdrop's popup manager unless set (tests set their own).
    CTZ3ChoiceMenus* menus = nullptr;

protected:
    // The colour picker pane's root, which the panel stays above; null without one.
    virtual CWidget* ColourPickerRoot() const;

private:
    // One entry per kind; 24 on a failure after deleting what was made.
    int32_t AddPaintEntry(int32_t index, int32_t current, gCPoint size);
    int32_t AddGroupRow(int32_t index, int32_t kind, gCPoint size);
    // Attaches a new button to widget with id into array; 24 on failure.
    int32_t AttachButton(CWidget* widget, int32_t id, gCArray<CTZ2Button*>* array, CTZ2Button** made);
    // Thumbnail sizes that are still -1 count as 0.
    int32_t ThumbWidth() const { return thumbnailWidth < 0 ? 0 : thumbnailWidth; }
    int32_t ThumbHeight() const { return thumbnailHeight < 0 ? 0 : thumbnailHeight; }
    // The window's height and the colour picker's top (the window height without one).
    int32_t WindowHeight() const;
    int32_t PickerTop() const;
    // Places the root at top y (and keeps it there through later layouts).
    void PlaceTop(int32_t y, int32_t flush);
    // Opens a menu of the backdrop's popup manager at the point in root coordinates.
    int32_t OpenMenu(int32_t menuId, int64_t tag, gCPoint at, const gCArray<int64_t>* disabled,
                     const gCArray<int64_t>* ticked);
    // Shows the backdrop's paper controls for the layer.
    int32_t ShowPaperControls(int64_t layer);
    // The group end row's index of the group starting at g, or -1.
    int32_t FindGroupEnd(int32_t g) const;
    int32_t Count(int32_t* count) const;
    int32_t Current(int32_t* current) const;
    // The layer's group state record (kind, enclosing group, shown in the list).
    int32_t LayerState(int32_t index, LayerGroupState* state) const;
    // The application's pointer (screen coordinates), for the press loops.
    static gCPoint PointerPosition();
};
