#pragma once
// CTZ2ToolPicker: the pane in which the user chooses the painting tool and sets its size: twelve slot
// buttons, a preview in which a sample stroke of the current tool is painted at the current size, the
// size in percent and two step buttons. It keeps no tool state of its own: a click asks the document
// to select the tool, and the pane mirrors the selection and the size from the commands that come
// back through the backdrop, whoever sent them.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gTextIds.h"

class CProxyCanvas;
class CTZ2Control;
class CTxWidget;
class CWidget;
class gCString;

class CTZ2ToolPicker : public CTZ2Pane {
public:
    static constexpr int32_t kPaneId = 100700;
    static constexpr int32_t kTabId = 100703;
    static constexpr int32_t kFirstSlotId = 100731; // slot n is widget kFirstSlotId + n
    static constexpr int32_t kSlotCount = 12;
    static constexpr int32_t kPreviewId = 100770;
    static constexpr int32_t kSizeUpId = 100775;
    static constexpr int32_t kSizeDownId = 100776;
    static constexpr int32_t kSizeLabelId = 100779;
    // The stock pointer shown over the preview, where a press sizes the tool.
    static constexpr int32_t kPreviewCursor = 31;

    CTZ2ToolPicker();
    ~CTZ2ToolPicker() override;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    // The slot table both ways; -1 for an empty slot, an index outside the slots or a tool without one.
    static int32_t ToolForSlot(int32_t slot);
    static int32_t SlotForTool(int32_t toolId);

    // A released slot button: asks the document to select its tool. 0 for an empty slot.
    [[nodiscard]] int32_t OnSlotClicked(CTZ2Control* control);
    // Shows the tool's slot button pressed and every other button released.
    void HighlightTool(int32_t toolId, bool flush);
    // Shows the size label and enables the step buttons when the current tool has properties.
    void UpdateSizeControls();
    // Paints the sample stroke again with the backdrop's screen updates held back.
    [[nodiscard]] int32_t RefreshPreview(bool flush);
    // Writes size (kAskSize: the current tool's) into the label.
    [[nodiscard]] int32_t ShowSizeLabel(float size, bool flush);
    // 2 when the press is the pane's (the preview and the step buttons), 0 for the slot buttons;
    // local: the press's point in the control's widget (null: the pointer now).
    [[nodiscard]] int32_t OnControlPressed(CTZ2Control* control, const gCPoint* local = nullptr);
    // A press on the preview (local: its point in the preview, null: the pointer now): a horizontal
    // drag sizes the tool, a click opens the size prompt.
    [[nodiscard]] int32_t TrackSizeDrag(const gCPoint* local = nullptr);
    // A held step button: one step at the press, then repeats that come faster and faster.
    [[nodiscard]] int32_t RepeatSizeStep(bool larger, CWidget* widget);
    // The prompt's answer: whole percentages set the size, clamped; other texts change nothing.
    [[nodiscard]] int32_t ApplyTypedSize(const gCString& text);

    // The label's text for a size (1.0 is "100%"; anything below 1 % reads "1%").
    static gCString SizeText(float size);
    // The size a drag gives: start size s0 moved 4 % per 2 px from the drag's origin, within 0 to 1.
    static float DragSize(float s0, int32_t dx);

    static constexpr float kAskSize = -1.0f;
    // A press that stays within this many pixels horizontally is a click.
    static constexpr int32_t kDragDeadZone = 2;
    static constexpr int32_t kTypedMaximum = 500; // percent
    // The step repeat: the first wait, the second one and how much each later one shortens.
    static constexpr float kFirstRepeatWait = 340.0f;
    static constexpr int32_t kRepeatWait = 260;
    static constexpr int32_t kRepeatSpeedUp = 20;

    // The twelve slot buttons in slot order (null where a button could not be bound), then the two
    // step buttons; owned.
    gCArray<CTZ2Control*> slotControls;
    gCArray<CTZ2Control*> previewControls; // the preview's button; owned
    CProxyCanvas* previewCanvas = nullptr; // owned
    CWidget* previewWidget = nullptr;      // the tree's
    CTxWidget* sizeLabel = nullptr;        // the tree's

private:
    // The current tool's size (0 or the query's code).
    [[nodiscard]] int32_t QuerySize(float* out);
    [[nodiscard]] int32_t SendSize(float size);
    // The control bound to widget id of the step buttons, or null.
    CTZ2Control* StepControl(int32_t id) const;
    bool IsStepControl(const gCCmdTarget* sender) const;
    // The open size prompt, at the preview's top-left corner, preset with percent.
    void OpenSizePrompt(float size);
};
