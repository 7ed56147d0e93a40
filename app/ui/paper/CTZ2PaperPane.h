#pragma once
// CTZ2PaperPane: what the new-painting dialog (CNewFile) and the paper settings pane
// (CTZ2PaperControls) share. Both edit one paper record with the same controls (colour and grain
// buttons, four dials, the invert-grain mark), list the stored papers as pages of thumbnail cells,
// cover the main window with a frosted copy of it and close through a two-half confirm bar (left
// half cancels, right half confirms). The subclasses add what differs: the number of cell rows, what
// confirming and cancelling do, and their own controls.
#include <cstdint>
#include <vector>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"

class CCanvasInfo;
class CImage;
class CProxyCanvas;
class CTZ2Control;
class CTZ3ChoiceMenus;
class CWidget;
class gCFolderRef;

// How the grain button shows the paper's grain: in its colours, falling back to white (the
// new-painting dialog), or in grey, falling back to the layer's own paper texture and then to white
// (the paper settings pane).
enum eGrainSwatchStyle : int32_t {
    kGrainSwatchColour = 0,
    kGrainSwatchGreyLayerFallback = 1,
};

class CTZ2PaperPane : public CTZ2Pane {
public:
    // Widget, resource, menu and text ids both panes use.
    static constexpr int32_t kPaperBoxId = 100720;
    static constexpr int32_t kPreviousPageId = 100730;
    static constexpr int32_t kNextPageId = 100731;
    static constexpr int32_t kSavePaperId = 100732;
    static constexpr int32_t kCellResourceId = 100740;
    static constexpr int32_t kCellThumbnailId = 100743; // also the paper preview widget in the paper box
    static constexpr int32_t kCellLabelId = 100744;
    static constexpr int32_t kCellButtonId = 100746;
    static constexpr int32_t kCellMenuId = 100747;
    static constexpr int32_t kSettingsBoxId = 100750;
    static constexpr int32_t kGrainAmountDialId = 100751;
    static constexpr int32_t kGrainScaleDialId = 100752;
    static constexpr int32_t kOpacityDialId = 100753;
    static constexpr int32_t kSecondMaterialDialId = 100754;
    static constexpr int32_t kColourButtonId = 100755;
    static constexpr int32_t kGrainButtonId = 100757;
    static constexpr int32_t kInvertButtonId = 50000;
    static constexpr int32_t kInvertMarkId = 50003;
    static constexpr int32_t kConfirmBarId = 100510;
    static constexpr int32_t kPanelTextureId = 4151;
    static constexpr int32_t kCellColumns = 3;
    static constexpr int32_t kCellPitchX = 130;
    static constexpr int32_t kCellPitchY = 108;
    static constexpr int32_t kCellCanvasWidth = 120;
    static constexpr int32_t kCellCanvasHeight = 82;
    static constexpr uint32_t kSampleStrokeColour = 0xFF6060FF;
    static constexpr int32_t kCellCountLeft = 390;  // three columns of cells, centred in the paper box
    static constexpr int32_t kCellTop = 18;
    static constexpr int32_t kSwatchId = 100762;    // the grain button's first child
    static constexpr int32_t kColourChipId = 100761; // the colour button's first child
    static constexpr int32_t kColourLabelId = 100756;
    static constexpr int32_t kGrainLabelId = 100758;
    static constexpr int32_t kInvertLookNormal = 50001;
    static constexpr int32_t kInvertLookLit = 50002;
    static constexpr int32_t kConfirmCancelTextId = 100515;
    static constexpr int32_t kConfirmOkTextId = 100517;
    static constexpr int32_t kJapaneseShift = 10;
    static constexpr int32_t kHighlightOpacity = 80;
    static constexpr int32_t kCellHoverOpacity = 72;
    static constexpr float kFrostRadius = 40.0f;
    // How far below the top edge of a thumbnail the sample stroke starts: more than the crayon's
    // first dabs reach up, grain included, so that none is cut off at the edge.
    static constexpr int32_t kSampleTopMargin = 24;
    // Paper files are a few hundred bytes; anything far larger is not read.
    static constexpr int64_t kMaxPaperFileBytes = int64_t(1) << 20;

    // The lists and controls grow as they need.
    CTZ2PaperPane();
    // Deletes paper, the canvases, every control and every listed record; the cell widgets belong to
    // the widget tree.
    ~CTZ2PaperPane() override;

    // Paper lists: the paper files of the program's and the user's paper folders.
    [[nodiscard]] int32_t LoadPaperList();
    // Brings the cells to TargetPaperRows() rows of three; 24 when a cell cannot be made.
    [[nodiscard]] int32_t BuildPaperCells();
    // Deletes the paper file of entry index (the user's copy first) and the entry; errors are shown.
    [[nodiscard]] int32_t DeletePaper(int32_t index);
    [[nodiscard]] int32_t ClearPaperList();

    // The paper settings.
    [[nodiscard]] int32_t ShowPaperInControls(int32_t flush);
    [[nodiscard]] int32_t OnDialChanged(CTZ2Control* control, float value);
    [[nodiscard]] int32_t SetPaperColour(uint32_t colour, int32_t flush);
    [[nodiscard]] int32_t SetGrainName(const gCString& grain, int32_t flush);
    [[nodiscard]] int32_t DrawGrainSwatch(int32_t flush);
    [[nodiscard]] int32_t RefreshPreview(int32_t flush);
    // The colour button opens the floating colour well, which follows the press from its point in
    // the button (local; null: the pointer now): 3, else 0.
    [[nodiscard]] int32_t OnControlPress(CTZ2Control* control, const gCPoint* local = nullptr);

    // Pages of paper cells.
    [[nodiscard]] int32_t ShowPaperPage(int32_t flush);
    [[nodiscard]] int32_t TurnPaperPage(int32_t forward, int32_t flush);
    [[nodiscard]] int32_t UpdatePageButtons(int32_t flush);
    [[nodiscard]] int32_t ChooseListedPaper(CTZ2Control* control);
    // Saves paper as a paper file and lists the papers again.
    [[nodiscard]] int32_t SavePaperAs();
    // The clicks on the paper controls (page buttons, cells, grain button, invert mark, save): *handled
    // becomes 1 when the control was one of them, 0 otherwise, so that a subclass handles its own
    // controls. The answer is the click's result code (0: these clicks report their own failures).
    [[nodiscard]] int32_t OnPaperControlClick(CTZ2Control* control, int32_t* handled);
    // A right click on a cell opens the cell menu with the paper's index.
    [[nodiscard]] int32_t OnControlRightClick(CTZ2Control* control);
    // The answers of the floating colour well and the grain picker: the paper takes the colour or
    // the grain and the preview follows. 1 when the message was one of them.
    int32_t OnPaperChoice(uint32_t message, int64_t value);
    // The cell menu's delete item.
    [[nodiscard]] int32_t OnPaperMenuItem(int32_t menuId, int64_t itemId);

    // Building: the panel rule (texture 4151 as nine slices), the paper settings controls, the paper
    // box's buttons, the confirm bar; each returns 0 or its code.
    [[nodiscard]] int32_t DrawPanel(CWidget* panel);
    [[nodiscard]] int32_t BuildPaperSettingControls();
    [[nodiscard]] int32_t BuildPaperListButtons();
    [[nodiscard]] int32_t SetUpConfirmBar();
    // Remakes previewCanvas (the preview widget's size) and cellCanvas (120 x 82).
    [[nodiscard]] int32_t MakePreviewCanvases();
    // Sizes the root to its parent and draws the frosted copy of the window image into it.
    [[nodiscard]] int32_t DrawFrostedBackground();
    [[nodiscard]] int32_t ResetHighlights();

    // Confirm bar and root key handlers; the user value is the pane.
    static int32_t OnConfirmBarPress(int64_t user, CWidget* bar, CWidget** handledBy, const gCPoint* local);
    static int32_t OnConfirmBarHeartbeat(int64_t user, CWidget* bar);

    CWidget* paperBox = nullptr;
    CWidget* confirmBar = nullptr;
    CWidget* paperSettingsBox = nullptr;
    CCanvasInfo* paper = nullptr;
    int32_t layerIndex = -1;
    gCArray<CCanvasInfo*> paperList;
    gCArray<CWidget*> paperCells;
    int32_t paperPage = 0;
    int32_t paperRows = 0;
    gCArray<CTZ2Control*> controls;
    CWidget* paperPreviewWidget = nullptr;
    CProxyCanvas* previewCanvas = nullptr;
    CProxyCanvas* cellCanvas = nullptr;
    eGrainSwatchStyle swatchStyle = kGrainSwatchColour;
    // The full path of the file each paperList entry was read from, in the same order.
    std::vector<gCString> paperFiles;
    // The menus the pane opens: the backdrop's popup manager unless set (tests set their own).
    CTZ3ChoiceMenus* menus = nullptr;

    // The two paper folders: the program's (relative to the program folder) and the user's (in the
    // support folder). 0 or the code of the failing step; the folders need not exist.
    [[nodiscard]] static int32_t GetProgramPaperFolder(gCFolderRef* out);
    [[nodiscard]] static int32_t GetUserPaperFolder(gCFolderRef* out);
    // The file name of a paper called name: name and the extension, unless it already ends with it.
    static gCString PaperFileName(const gCString& name);

protected:
    // Binds a new control of type T to widget (under the widget's own id) and keeps it in controls:
    // 0 with the control in *made, or the binding's code with nothing kept (*made null).
    template <class T>
    [[nodiscard]] int32_t BindControl(CWidget* widget, const void* setup, T** made = nullptr)
    {
        if (made) *made = nullptr;
        auto* control = new T();
        int32_t rc = control->Attach(widget, this, setup, -1);
        if (rc == kResultSuccess && controls.Add(control) != kResultSuccess) rc = kResultNoMemory;
        if (rc != kResultSuccess) {
            delete control;
            return rc;
        }
        if (made) *made = control;
        return kResultSuccess;
    }

    // The rows of cells the pane shows (2 in the dialog; from the paper box's height in the pane).
    [[nodiscard]] virtual int32_t TargetPaperRows() = 0;
    // A release on the confirm bar: right half 1 confirms, 0 cancels.
    [[nodiscard]] virtual int32_t OnConfirmBar(int32_t rightHalf) = 0;

    // The position in paperCells of the cell whose button control is control; -1 for none.
    int32_t CellIndexOf(const CTZ2Control* control) const;
    // The first paint layer of a preview canvas takes record; false when the canvas has none.
    static bool ApplyToPreview(CProxyCanvas* canvas, CCanvasInfo* record);
    // A sample stroke of canvas painted into an image widget; false when nothing could be painted.
    static bool PaintSample(CProxyCanvas* canvas, CWidget* target);
};

// Draws the frosted copy of a window image into target (both of the same size): the image shrunk to
// half its width and a third of its height, blurred with radius 40 and stretched back. 0, 5, 6.
[[nodiscard]] int32_t gDrawFrostedImage(const CImage* windowImage, CImage* target);
