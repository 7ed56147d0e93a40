#pragma once
// CTZ3FrisketPicker: the floating pane from which the user takes stencils onto the canvas. On its
// left the collection list: two fixed rows (the stencils on the canvas now, the recently used stencil
// files) above a scrolling list of collection folders; on its right a scrolling grid of cells for the
// chosen collection. The collections are folders kept beside the program and in the user's support
// folder. The backdrop makes the pane on first use and toggles it; the pane reads the stencils on the
// canvas through the stencil manager's queries and follows their notices.
//
// The pane is spread over several files: the pane itself (CTZ3FrisketPicker.cpp), the rows and cells
// (CTZ3FrisketPickerCells.cpp), the two scroll lists (CTZ3FrisketPickerScroll.cpp), the collection
// folders (CTZ3FrisketPickerFolders.cpp), the message handler and menus
// (CTZ3FrisketPickerCommands.cpp) and adding a stencil from a cell (CTZ3FrisketPickerAdd.cpp).
#include <cstdint>
#include <vector>

#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/CStencilThumbCache.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"
#include "framework/core/gTextIds.h"

class CFrisketWidget;
class CImage;
class CImWidget;
class CTZ2Button;
class CTZ2Control;
class CTZ2PopupMenu;
class CWidget;
class gCFolderRef;
class gCFPath;
class gCFRef;

class CTZ3FrisketPicker : public CTZ2Pane {
public:
    // ---- Resource ids: the pane's tree (52000) and its row and cell resources ----
    static constexpr int32_t kRootId = 52000;
    static constexpr int32_t kTabId = 52001;
    static constexpr int32_t kTabInnerId = 51008;   // made inactive: the tab's own child
    static constexpr int32_t kFolderStripId = 52041;
    static constexpr int32_t kFolderTrackId = 52048;
    static constexpr int32_t kItemStripId = 52051;
    static constexpr int32_t kItemTrackId = 52065;
    static constexpr int32_t kThumbId = 9042;       // the thumb inside each track
    static constexpr int32_t kHintTextId = 52068;   // shown while the item grid is empty
    static constexpr int32_t kFixedRowsId = 52070;
    static constexpr int32_t kCloseButtonId = 51050;
    static constexpr int32_t kMenuButtonId = 51051;
    static constexpr int32_t kGripTopId = 51055;
    static constexpr int32_t kGripBottomId = 51056;
    // Rows (fixed and folder): the row, its label and its selection mark.
    static constexpr int32_t kRowId = 52042;
    static constexpr int32_t kRowLabelId = 52044;
    static constexpr int32_t kRowMarkId = 52045;
    // File cell: the cell, its thumbnail (a mask widget), its name and the hint holder.
    static constexpr int32_t kFileCellId = 52052;
    static constexpr int32_t kFileThumbId = 52056;
    static constexpr int32_t kFileNameId = 52055;
    static constexpr int32_t kHintHolderId = 52053;
    static constexpr int32_t kHintCellTextId = 52059;  // the text widget of the hint cell (and its text)
    // Cell of a stencil on the canvas: thumbnail, show/hide button with its label, menu button.
    static constexpr int32_t kStencilCellId = 52080;
    static constexpr int32_t kStencilThumbId = 52082;
    static constexpr int32_t kShowHideButtonId = 52083;
    static constexpr int32_t kShowHideLabelId = 52089;
    static constexpr int32_t kStencilMenuButtonId = 52084;
    static constexpr int32_t kRulerThumbId = 52090;   // the built-in ruler's thumbnail
    // Images: the background, the thumbs' source, the item track, the folder track.
    static constexpr int32_t kFrameImageId = 4151;
    static constexpr int32_t kThumbImageId = 9043;
    static constexpr int32_t kItemTrackImageId = 51026;
    static constexpr int32_t kFolderTrackImageId = 52049;
    // Popup menus: the picker's (menu button) and a stencil's (a stencil cell's menu button).
    static constexpr int32_t kPickerMenuId = 50295;
    static constexpr int32_t kStencilMenuId = 51200;

    // ---- Collection indices ----
    static constexpr int32_t kInitialCollection = -4;
    static constexpr int32_t kLastFolderCollection = -3;
    static constexpr int32_t kCanvasCollection = -2;
    static constexpr int32_t kRecentCollection = -1;

    // ---- Numbers ----
    static constexpr int32_t kMaxRecent = 10;
    // The show value the pane's own ShowAnimated/HideAnimated pass: keep the lists as they are.
    static constexpr int64_t kKeepLists = 1;
    static constexpr int32_t kTrackMargin = 5;   // thumbs keep this far from each end of a track
    static constexpr int32_t kMinThumbLength = 20;
    static constexpr int32_t kMinPaneHeight = 200;  // a resize below 201 gives this
    static constexpr int32_t kTabKeepVisible = 20;  // what a dragged pane keeps inside the backdrop
    static constexpr int32_t kCellMargin = 3;       // cells: left margin and the wrap margin
    static constexpr int32_t kCellTop = 4;
    static constexpr int32_t kClickSlop = 4;        // a press that moves more starts a drag
    // The hints' text widgets size themselves to their lines and stay centred where they are put.
    static constexpr int32_t kHintFitsText = 1;

    // The record of RefreshCanvasStencils: a stencil by its index (-1: look it up) and widget.
    struct StencilRef {
        int32_t index = -1;
        CFrisketWidget* stencil = nullptr;
    };

    CTZ3FrisketPicker();
    ~CTZ3FrisketPicker() override;

    // ---- Pane overrides ----
    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
    // Rescans the folders and rebuilds the lists, unless param is kKeepLists.
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    // Releases folders, extraFolders and items, unless param is kKeepLists.
    [[nodiscard]] int32_t OnHiding(int64_t param) override;
    [[nodiscard]] int32_t OnShown() override { return 0; }
    [[nodiscard]] int32_t ShowAnimated(int32_t animate, int32_t redraw, int64_t param, gCCmdTarget* newOwner) override;
    [[nodiscard]] int32_t HideAnimated(int32_t animate, int32_t redraw, int64_t param) override;

    // ---- The pane (CTZ3FrisketPicker.cpp) ----
    // Background and both scroll bars: 0, or 24 without the background image.
    [[nodiscard]] int32_t LayoutPane(int32_t redraw);
    // The tab's left-button handler (user value: the pane): drags the pane. 0.
    static int32_t OnTabDrag(int64_t user, CWidget* tab, CWidget** handledBy, const gCPoint* local);
    // Resizes the pane vertically while a grip is held, from where the button went down on it (press,
    // in the grip; null: the pointer now) to where it came up: 2 after a grip's drag, 0 for other
    // controls.
    [[nodiscard]] int32_t OnResizeGrip(CTZ2Control* control, const gCPoint* press = nullptr);
    // Adds a file to recentStencils (exact-case duplicates ignored, at most kMaxRecent). 0.
    int32_t RememberStencil(const gCFPath* path);
    // Appends the full path of every recent stencil, oldest first. 0.
    int32_t GetStencilNames(std::vector<gCString>* names) const;
    int32_t GetStencilNames(gCArray<gCString>& names) const;
    // Where the tab drag puts the root: x clamped to 0 .. parentW - rootW and y to
    // 0 .. parentH - kTabKeepVisible, the upper bound first (a negative range gives 0).
    static gCPoint ClampPanePosition(gCPoint wanted, gCPoint rootSize, gCPoint parentSize);
    // The height a grip drag asks for, given the root's top and the backdrop's height.
    static int32_t ClampPaneHeight(int32_t wanted, int32_t rootTop, int32_t backdropHeight);

    // ---- Collections and cells (CTZ3FrisketPickerCells.cpp) ----
    [[nodiscard]] int32_t SelectCollection(int32_t index, int32_t redraw);
    int32_t BuildFolderRows(int32_t redraw);
    int32_t LabelFolderRows(int32_t redraw);
    int32_t BuildItemCells(int32_t index, int32_t redraw);
    int32_t ShowFileThumbnail(CTZ2Control* control);
    int32_t ShowStencilThumbnail(CTZ2Control* control);
    int32_t UpdateShowHideLabel(CFrisketWidget* stencil, int32_t index, CTZ2Control* control, int32_t redraw);
    int32_t ToggleStencilShown(int32_t index);
    int32_t ScrollToFolder(int32_t index, int32_t redraw);
    int32_t FindFolderByName(gCString name) const;
    int32_t ResetFolderButtons();
    // The y of a folder label after its font shrank to size (4 when it kept 18 points).
    static int32_t LabelYForSize(float size);
    // Whether a collection's file may be shown: it opens, holds an image and no side is larger than a
    // stencil's (CFrisketWidget::kMaxImageSide; read from the header, nothing decoded).
    static bool IsUsableStencilFile(const gCFRef& file, int32_t* width = nullptr, int32_t* height = nullptr);
    // The stencil count on the canvas (0 when the query fails) / the stencil at an index, or null.
    int32_t StencilCount();
    CFrisketWidget* StencilAt(int32_t index);
    // A stencil's index in its stencil manager's list, -1 when it is not listed (or no host).
    int32_t IndexOfStencil(const CFrisketWidget* stencil) const;
    // What the thumbnail cache knows of a collection file (looked at afresh when it changed), or null
    // when the file cannot be looked at.
    CStencilThumbCache::Entry* StencilFileEntry(const gCFRef& file);
    // Tells the pictures the collection just shown left out for their size (leftOutPictures, a line
    // each), once.
    void TellLeftOutPictures();

    // ---- Scroll lists (CTZ3FrisketPickerScroll.cpp) ----
    int32_t UpdateScrollThumbSize(int32_t list, int32_t redraw);
    int32_t UpdateScrollThumbPosition(int32_t list, int32_t redraw);
    static int32_t OnThumbDrag(int64_t user, CWidget* thumb, CWidget** handledBy, const gCPoint* local);
    [[nodiscard]] int32_t ClampScrollStrips(int32_t redraw);
    // The numbers of the thumbs: its length for strip height S, viewport V and track length T (0 when
    // the strip fits); its top for thumb height H and scroll offset Y; the strip's y for a dragged
    // thumb top in 5 .. R (the strip stays at currentY when R leaves no room to move).
    static int32_t ThumbLength(int32_t S, int32_t V, int32_t T);
    static int32_t ThumbTop(int32_t S, int32_t V, int32_t T, int32_t H, int32_t Y);
    static int32_t StripYForThumb(int32_t top, int32_t R, int32_t S, int32_t V, int32_t currentY);

    // ---- Collection folders (CTZ3FrisketPickerFolders.cpp) ----
    int32_t ScanCollectionFolders();
    int32_t CreateCollectionFolder(gCString name);

    // ---- Commands (CTZ3FrisketPickerCommands.cpp) ----
    int32_t RefreshCanvasStencils(const StencilRef* record, int32_t redraw);
    int32_t OnButtonClick(CTZ2Control* control);
    int32_t OnMenuItem(CTZ2PopupMenu* menu, int64_t item);

    // ---- Adding a stencil (CTZ3FrisketPickerAdd.cpp) ----
    // press: where the button went down in the cell (null: the pointer now).
    int32_t OnItemPress(CTZ2Control* control, const gCPoint* press = nullptr);

    // ---- Folders, menus and adding: helpers ----
    // A name typed for a new collection may nest levels with ':' but holds no '/', '\\' or control
    // character and no "." or ".." level, so the folder stays inside the user's collection folder.
    static bool IsAcceptableCollectionName(const gCString& name);
    // Opens the user's collection folder in the file browser (made first when missing); every failure
    // reports 24. 0.
    int32_t OpenUserCollectionFolder();
    // The picker menu at the menu button / a stencil's menu at its cell's menu button. 0.
    int32_t OpenPickerMenu(CTZ2Control* button);
    int32_t OpenStencilMenu(CTZ2Control* button);
    // The name prompt of a new collection, at the pointer. 0.
    int32_t ShowNamePrompt();
    // The mode a stencil made from a file of the shown collection starts in: 1 in the default
    // collection, else 0.
    int32_t StencilModeForItems() const;
    // Whether the pointer moved from start far enough to start a drag.
    static bool IsDragMove(gCPoint start, gCPoint now)
    {
        return now.x - start.x > kClickSlop || start.x - now.x > kClickSlop || now.y - start.y > kClickSlop ||
               start.y - now.y > kClickSlop;
    }

    // ---- Fields ----
    gCArray<CTZ2Button*> buttons;          // owned: close, menu, the two grips
    gCArray<gCFolderRef*> folders;         // owned: one per folder row
    gCArray<gCFolderRef*> extraFolders;    // owned, parallel to folders, entries may be null
    gCArray<gCFRef*> items;                // owned, entries may be null (the hint cell)
    gCString lastFolderName;
    gCArray<gCFRef*> recentStencils;       // owned, oldest first
    gCArray<CTZ2Button*> folderButtons;    // owned
    gCArray<CTZ2Button*> fixedButtons;     // owned
    CWidget* folderStrip = nullptr;
    int32_t currentCollection = kRecentCollection;
    gCArray<CTZ2Button*> itemButtons;      // owned
    CWidget* itemStrip = nullptr;
    gCArray<CTZ2Button*> stencilButtons;   // owned
    CImWidget* itemThumb = nullptr;
    CImage* thumbImage = nullptr;          // the resource pool's
    int32_t itemTrackLength = 0;
    CImWidget* folderThumb = nullptr;
    int32_t folderTrackLength = 0;
    // Decoded thumbnails of stencil files, kept across shows while a file stays the same.
    CStencilThumbCache thumbCache;
    // The pictures of the collection being shown that were left out for their size, a line each, until told.
    gCString leftOutPictures;

    // The text id's part from the application's string table ("" without one); its first parts
    // joined by line breaks.
    static gCString Text(int64_t id, int32_t part = 0);
    // What a folder row shows for a collection folder: the shipped folders (the program's own
    // collections folder and the default collection in it, known by where they lie, not by their
    // names) show their names in the painter's language, any other its own name.
    static gCString FolderLabel(const gCFolderRef& folder);
    // What a stencil's cell shows for its picture file: the shipped collection's pictures (those
    // lying in the program's default collection) show their names in the painter's language.
    static gCString StencilLabel(const gCFRef& file);
    static gCString JoinedText(int64_t id, int32_t parts);
    // The pointer's screen position, for the pane's press loops.
    static gCPoint CursorPosition();

private:
    // Deletes the objects of an owned array and empties it.
    template <class T>
    static void DeleteAll(gCArray<T*>& array);
    // A new push button bound to widget (its own id) with the pressed opacity; null on failure.
    CTZ2Button* MakeButton(CWidget* widget, float pressedOpacity);
    // Makes a row from resource 52042 in parent below the row at *nextY; null when it cannot.
    CWidget* MakeRow(CWidget* parent, int32_t* nextY);
    // A button for a stencil cell's child (show/hide or menu) holding the stencil index; null when
    // the child is missing or the control cannot be made.
    CTZ2Button* MakeStencilButton(CWidget* cell, int32_t childId, int32_t index);
    // A cell's name label, or the hint text of the cell after a collection's files.
    void LabelCell(CWidget* cell, int32_t index);
    // The strip and thumb of a list id; false for another id.
    bool ListParts(int32_t list, CWidget** strip, CImWidget** thumb, int32_t* trackLength) const;
};

template <class T>
void CTZ3FrisketPicker::DeleteAll(gCArray<T*>& array)
{
    for (T* object : array) delete object;
    array.Release();
}
