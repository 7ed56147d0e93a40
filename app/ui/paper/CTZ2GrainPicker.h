#pragma once
// CTZ2GrainPicker: the small modal pane that offers the paper grains. The pane that opens it (the
// new-painting dialog or the paper settings pane) shows it at its grain button; a click on a grain
// closes it and hands the grain's name to the opener (kMsgGrainChosen). Enter, Escape or a click on
// the close area close it without a choice, and the opener hears nothing.
//
// Grain item i shows image resource kFirstGrainImage + i; the image's resource name is the grain's
// name, kept as the name of the item's button widget.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"

class CTZ2Control;
class CTimeStep;
class CWidgetEffectBase;
class gCString;

class CTZ2GrainPicker : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 100950;
    static constexpr int32_t kCloseAreaId = 100957;
    static constexpr int32_t kShiftedTextId = 100959; // moved down in the Japanese interface
    static constexpr int32_t kFirstItemId = 100960;   // grain item i is widget kFirstItemId + i
    static constexpr int32_t kItemCount = 3;
    static constexpr int32_t kPictureId = 100743; // inside each item
    static constexpr int32_t kLabelId = 100744;
    static constexpr int32_t kButtonId = 100746;
    static constexpr int32_t kFirstGrainImage = 80;
    static constexpr int32_t kPanelTextureId = 4151;
    static constexpr int32_t kHoverEffect = 2; // the root's overlay lighting the close area
    static constexpr int32_t kJapaneseShift = 5;
    // The close area's light: its opacity under the pointer and the milliseconds per step up and down.
    static constexpr float kHoverOpacity = 80.0f;
    static constexpr float kRiseInterval = 2.6f;
    static constexpr float kFallInterval = 3.6f;

    CTZ2GrainPicker();
    // Deletes the controls; the widgets belong to the tree.
    ~CTZ2GrainPicker() override;

    // Hooks the keys and the close area, frames the root and binds the grain items. 22 without the
    // close area or an item's button widget, 24 without memory or the panel texture, else a drawing
    // or binding code. Controls made before a failure stay and go with the pane.
    [[nodiscard]] int32_t OnCreate() override;
    // Item clicks choose; every other message is answered 0.
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // Plays the opening sound, resets the highlights and, when param points to a gCPoint (root
    // coordinates), places the picker there. Answers 0.
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    // param is the chosen grain's gCString, or 0 without a choice; the owner hears only of a choice.
    [[nodiscard]] int32_t OnHiding(int64_t param) override;
    [[nodiscard]] int32_t OnShown() override { return 0; }

    // A click on an item button hides the picker with that item's grain; other controls do nothing.
    [[nodiscard]] int32_t OnControlClick(CTZ2Control* control);
    [[nodiscard]] int32_t HideWithChoice(const gCString& grain);
    // The close area's light at rest, every button in its normal state.
    void ResetHighlights();

    // Widget callbacks; the user value is the picker.
    static int32_t OnRootKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
    static int32_t OnCloseAreaPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
    static int32_t OnCloseAreaHeartbeat(int64_t user, CWidget* widget);

    // The item buttons in creation order; owned.
    gCArray<CTZ2Control*> controls;

private:
    // Binds the button of one grain item and shows its grain; 0 or the failing code.
    [[nodiscard]] int32_t BuildItem(CWidget* item, int32_t index);
    CWidget* CloseArea() const;
    CTimeStep* CloseAreaTween() const;
    CWidgetEffectBase* HoverLight() const;
};
