#pragma once
// CNewFile: the modal new-painting dialog. Above the shared paper half (CTZ2PaperPane: colour, grain,
// dials, stored papers, preview, confirm bar) it holds the painting's size: width, height and
// resolution fields, the unit button, the size buttons with their menu of built-in sizes and size
// presets, and an optional tracing image. Creating sends the new-painting request to the document
// controller; cancelling puts the document's modified flag back.
//
// The operations live in one file per concern:
//   CNewFile.cpp           construction, building the controls, showing, layout, hiding
//   CNewFileSize.cpp       the number fields, the unit, focus and keys of the fields
//   CNewFileSizeMenu.cpp   the size menu: built-in sizes and size presets
//   CNewFileTracing.cpp    the tracing image
//   CNewFileCreate.cpp     create, cancel, the root's keys
//   CNewFileEvents.cpp     the controls' messages, clicks and menu choices
#include <cstdint>

#include "app/ui/paper/CTZ2PaperPane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"
#include "framework/core/gTextIds.h"

class CTextList;
class CTZ2TextEdit;
class CTZ3ChoiceMenus;
class CTZ3SizePreset;
class gCFRef;

class CNewFile : public CTZ2PaperPane {
public:
    // Resource, widget, menu and text ids of the dialog.
    static constexpr int32_t kResourceId = 2000;
    static constexpr int32_t kSizeBoxId = 2100;
    static constexpr int32_t kWidthLabelId = 2110;
    static constexpr int32_t kHeightLabelId = 2111;
    static constexpr int32_t kTracingRowId = 2200;
    static constexpr int32_t kTracingButtonId = 2205;
    static constexpr int32_t kTracingTextId = 2206;
    static constexpr int32_t kWidthFieldId = 51501;
    static constexpr int32_t kHeightFieldId = 51502;
    static constexpr int32_t kResolutionFieldId = 51503;
    static constexpr int32_t kResolutionLabelId = 51504;
    static constexpr int32_t kResolutionUnitTextId = 51505;
    static constexpr int32_t kWindowSizeButtonId = 51506;
    static constexpr int32_t kTracingSizeButtonId = 51507;
    static constexpr int32_t kSizeMenuButtonId = 51508;
    static constexpr int32_t kSizeMenuMaskId = 51509;
    static constexpr int32_t kUnitMenuId = 51500;
    static constexpr int32_t kBuiltInSizesId = 51511;
    static constexpr int32_t kSizeMenuId = 51512;
    static constexpr int32_t kUnitButtonId = 51520;
    static constexpr int32_t kWidthUnitLabelId = 51521;
    static constexpr int32_t kHeightUnitLabelId = 51522;
    static constexpr int32_t kUnitMarkId = 51523;
    static constexpr int32_t kBarTextLeftId = 100515;
    static constexpr int32_t kBarTextRightId = 100517;
    static constexpr int32_t kPaperBoxHeight = 367;
    // Below this window height the stored papers are left out.
    static constexpr int32_t kPaperBoxMinWindowHeight = 700;

    // The sizes and resolutions a painting can have; typed values are held to them.
    static constexpr int32_t kMinSide = 50;
    static constexpr int32_t kMaxSide = 32000;
    static constexpr float kMinResolution = 10.0f;
    static constexpr float kMaxResolution = 6000.0f;

    CNewFile();
    ~CNewFile() override;

    // ---- CTZ2Pane ----------------------------------------------------------------------------------
    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t flush, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t flush, int64_t param) override;

    // ---- Building (CNewFile.cpp) --------------------------------------------------------------------
    [[nodiscard]] int32_t BuildSizeControls();
    [[nodiscard]] int32_t BuildTracingImageRow();
    // Stacks the panels in the middle of the root; the paper box only in a window 700 px high or more.
    void LayOutPanels();

    // ---- Size entry (CNewFileSize.cpp) --------------------------------------------------------------
    [[nodiscard]] int32_t ShowSize(int32_t flush);
    [[nodiscard]] int32_t CommitSize(int32_t widgetId, int32_t flush);
    [[nodiscard]] int32_t CommitResolution(int32_t flush);
    // Sets the unit (from the unit menu's item), remembers it as the backdrop's preference and shows it.
    [[nodiscard]] int32_t ChooseUnit(int64_t itemId);
    // A size in pixels held to 50..32000.
    static int32_t ClampSide(int32_t pixels);
    // The text a size in pixels shows in the unit at the resolution: "%d" in pixels, two decimals else.
    static gCString SizeText(int32_t pixels, float resolution, int32_t unit);
    // The text id naming a unit (3000000023 ...), or 0 for an unknown unit.
    static int64_t UnitTextId(int32_t unit);
    // Root message handler (focus lost) and the number fields' press and key handlers.
    static int32_t OnFocusLost(int64_t user, CWidget* widget, uint32_t message, int64_t a, int64_t b);
    static int32_t OnEditPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
    static int32_t OnEditKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);

    // ---- Size menu (CNewFileSizeMenu.cpp) -----------------------------------------------------------
    [[nodiscard]] int32_t BuildSizeMenu();
    [[nodiscard]] int32_t ApplyBuiltInSize(int64_t textId);
    [[nodiscard]] int32_t ApplyPreset(int32_t index);
    [[nodiscard]] int32_t SavePreset();
    void ClearPresets();

    // ---- Tracing image (CNewFileTracing.cpp) --------------------------------------------------------
    [[nodiscard]] int32_t ChooseTracingImage();
    [[nodiscard]] int32_t UseTracingImageSize();
    [[nodiscard]] int32_t ShowTracingImage(int32_t flush);
    // Lets go of the tracing image and shows the row without one.
    [[nodiscard]] int32_t DropTracingImage();

    // ---- Create and cancel (CNewFileCreate.cpp) -----------------------------------------------------
    [[nodiscard]] int32_t CreatePainting();
    [[nodiscard]] int32_t Cancel();
    static int32_t OnRootKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);

    // ---- Events (CNewFileEvents.cpp) ----------------------------------------------------------------
    [[nodiscard]] int32_t OnControlClick(CTZ2Control* control);
    [[nodiscard]] int32_t OnPopupItem(gCCmdTarget* menu, int64_t itemId);

    // ---- Fields, beside those of the paper half -----------------------------------------------------
    CWidget* sizeBox = nullptr;
    CWidget* tracingRow = nullptr;
    gCFRef* tracingImageFile = nullptr;
    int32_t tracingImageSize[2] = {-1, -1};
    CTZ2TextEdit* widthEdit = nullptr;
    CTZ2TextEdit* heightEdit = nullptr;
    CTZ2TextEdit* resolutionEdit = nullptr;
    int32_t unit = 0;
    float resolution = 72.0f;
    float width = -1.0f;
    float height = -1.0f;
    CTextList* builtInSizes = nullptr;
    CTextList* sizeMenu = nullptr; // the application's resource pool owns it
    gCArray<CTZ3SizePreset*> presets;
    // The menus the dialog opens: the backdrop's popup manager unless set (tests set their own).
    CTZ3ChoiceMenus* menus = nullptr;

protected:
    [[nodiscard]] int32_t TargetPaperRows() override { return 2; }
    [[nodiscard]] int32_t OnConfirmBar(int32_t rightHalf) override { return rightHalf ? CreatePainting() : Cancel(); }

private:
    CTZ2TextEdit* EditFor(int32_t widgetId) const;
    // The text of a number field's text widget ("" without one).
    gCString FieldText(int32_t widgetId) const;
    void SetFieldText(int32_t widgetId, const gCString& text);
    // Writes "%d" of the resolution, rounded, into the resolution field.
    void ShowResolution();
    // The unit label 51521 or 51522 for a size shown as f in the current unit.
    void FitUnitLabel(int32_t labelId, float shown);
    [[nodiscard]] int32_t OpenMenu(int32_t menuId, gCPoint at, const gCArray<int64_t>* ticked);
};
