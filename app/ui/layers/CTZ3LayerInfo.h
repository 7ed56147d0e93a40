#pragma once
// CTZ3LayerInfo: the small modal pane that opens beside an entry of the layer stack and shows one
// layer: its name in an editable field, its opacity as a bar, its blend mode, and a column of layer
// commands below them. Mode 0 serves a paint layer, mode 1 a layer group. The pane never changes a
// layer itself: it asks and tells the document target, and closes after most actions.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"

class CTZ2Control;

// Which layer entries the pane serves (chosen once, before the pane is built).
enum eLayerInfoMode : int32_t {
    kLayerInfoPaintLayer = 0,
    kLayerInfoGroup = 1,
};

class CTZ3LayerInfo : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 54000;
    static constexpr int32_t kNameRowId = 54011;
    static constexpr int32_t kOpacityRowId = 54012;
    static constexpr int32_t kBlendRowId = 54013;
    static constexpr int32_t kNameLabelId = 54020;
    static constexpr int32_t kOpacityLabelId = 54021;
    static constexpr int32_t kBlendLabelId = 54022;
    static constexpr int32_t kNameFieldId = 54030;
    static constexpr int32_t kOpacityBarId = 54040;
    static constexpr int32_t kOpacityHandleId = 54041;
    static constexpr int32_t kValueLabelId = 54042;
    static constexpr int32_t kBlendBarId = 54050;
    static constexpr int32_t kBlendButtonId = 54051;
    static constexpr int32_t kItemId = 6010;
    static constexpr int32_t kItemTextId = 6011;
    static constexpr int32_t kSeparatorId = 6030;
    static constexpr int32_t kBarImageId = 4132;
    static constexpr int32_t kFrameImageId = 4151;
    static constexpr int32_t kPaintLayerItems = 9035;
    static constexpr int32_t kGroupItems = 54052;
    static constexpr int32_t kBlendMenuId = 54053;
    static constexpr int32_t kMoreBlendMenuId = 54054;
    static constexpr int32_t kMinimumWidth = 180;
    // A press on the opacity handle becomes a drag once the pointer moved this far sideways.
    static constexpr int32_t kDragThreshold = 5;

    CTZ3LayerInfo();
    ~CTZ3LayerInfo() override;

    // Moves the root so that its right edge is at x and the opacity row's middle at y. 0.
    int32_t PlacePane(int32_t x, int32_t y, bool animate);

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
    // param: the layer index.
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnShown() override;

    void ShowName(const gCString& name, int32_t flush);
    void ShowOpacity(int32_t percent, int32_t flush);
    void ShowBlendMode(int64_t textId, int32_t flush);
    // Renames the layer (the empty-name text stands for an empty name).
    void CommitName(const gCString& name);
    // Commits the name field's text when it differs from the shown name.
    void CommitChangedName();
    // local: the press's point in the control's widget (null: the pointer now).
    [[nodiscard]] int32_t OnControlPressed(CTZ2Control* control, const gCPoint* local = nullptr);
    [[nodiscard]] int32_t OnControlClicked(CTZ2Control* control);
    void OnPopupChoice(int32_t menuId, int64_t itemId);
    // The command column's row text: cut at the first ">" and then at the first "~" when either
    // stands after the first character.
    static gCString ItemLabel(const gCString& text);
    // Takes the paint layer at index layer out of its group: it goes just above the group's start
    // marker, into the group around it or to the top level. asker asks the document and sender is the
    // command's first argument (the layer panel). 0, also for an entry in no group.
    static int32_t TakeOutOfGroup(gCCmdTarget& asker, gCCmdTarget* sender, int32_t layer);
    // A typed opacity: its leading number in the C locale (0 without one), 0 to 100, as 0 to 1.
    static float ParseOpacity(const gCString& typed);

    // Widget handlers; the user value is the pane.
    static int32_t OnRootKeyDown(int64_t user, CWidget* w, CWidget** handledBy, int32_t key);
    static int32_t OnNameKeyDown(int64_t user, CWidget* w, CWidget** handledBy, int32_t key);
    static int32_t OnRootMessage(int64_t user, CWidget* w, uint32_t message, int64_t a, int64_t b);

    gCArray<CTZ2Control*> controls;
    int32_t mode = kLayerInfoPaintLayer;
    int32_t layerIndex = -1;
    gCString shownName;

private:
    // Places a separator at y; the next y (y unchanged when none could be made).
    int32_t AddSeparator(int32_t y);
    // Adds one command item at y; 0 with the next y, or the failure.
    int32_t AddItem(int64_t id, const gCString& text, int32_t* y, int32_t* width);
    // Dresses one bar of the opacity and blend rows: the frame three-sliced into it and a button on
    // its first child. 0, or 24 when the button cannot be made.
    int32_t DressBar(CWidget* bar);
    static void SetItemEnabled(CWidget* item, bool enabled);
    void UpdateItems();
    CTZ2Control* FindControl(int64_t id) const;
    gCCmdTarget* StackTarget();
    // The name field's text widget, or null.
    CWidget* NameEntry() const;
    void ShowOpacityPrompt(CTZ2Control* handle);
    void OpenBlendMenu(CTZ2Control* button);
    int32_t MoveGroupUp();
};
