#pragma once
// CTZ2Control: the controller a pane binds to one widget of its tree. It hooks the widget's event
// callbacks, animates the widget and reports what the user did to its owner (the pane) as
// application messages (kMsgControl... in gMessages.h). The pane owns its controls; the widget
// belongs to the pane's widget tree.
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/core/gCResourceObject.h"

class CBackdrop;
class CTimeStep;
class CWidget;
class gCString;

// Type codes of the concrete controls.
enum eControlKind : int32_t {
    kControlCheckBox = 0,
    kControlButton = 1,
    kControlFreeButton = 3,
    kControlTextEdit = 4,
    kControlDial = 5,
    kControlToggle = 6,
    kControlRadialSelector = 8,
};

// Press state of the buttons.
enum eControlPress : int32_t {
    kPressIdle = 0,
    kPressHeldHighlighted = 1,
    kPressHeldAtRest = 2,
};

// Child widget ids of the controls' sub-trees.
constexpr int32_t kControlLabelId = 4131;    // an editable label (CTxEdWidget)
constexpr int32_t kFreeButtonLabelId = 4123; // the free button's label (CTxWidget)

class CTZ2Control : public gCResourceObject {
public:
    CTZ2Control() = default;
    ~CTZ2Control() override = default;
    CTZ2Control(const CTZ2Control&) = delete;
    CTZ2Control& operator=(const CTZ2Control&) = delete;

    // Binds the control to widget and owner (id -1: the widget's own id) and runs Setup. 22 when the
    // widget or the owner is null, else Setup's result.
    [[nodiscard]] int32_t Attach(CWidget* widget, gCCmdTarget* owner, const void* setup, int32_t id);

    // The handler of the target road: HandleMessage, with its 2 (not mine) answered as 0.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    // ---- The control's operations; the base does nothing and answers 0 (IsEnabled: 1) ----
    [[nodiscard]] virtual int32_t Setup(const void* setup) { return 0; }
    [[nodiscard]] virtual int32_t BuildImages(int32_t flush) { return 0; }
    virtual int32_t ResetState() { return 0; }
    [[nodiscard]] virtual int32_t Relayout(int32_t flush) { return 0; }
    virtual int32_t AnimatePress(int32_t highlight, int32_t apply, int32_t flush) { return 0; }
    virtual int32_t ClearPress() { return 0; }
    virtual int32_t SetEnabled(int32_t enabled, int32_t apply, int32_t flush) { return 0; }
    virtual int32_t IsEnabled() const { return 1; }
    [[nodiscard]] virtual int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                                int32_t isCommand)
    {
        return 0;
    }

    // The label child 4131 of the bound widget, or null.
    CWidget* GetLabelWidget() const;
    // Makes the label child 4131 take numbers only (decimals unless integersOnly).
    void SetLabelNumeric(int32_t numeric, bool integersOnly);

    int32_t GetKind() const { return kind; }
    int32_t GetControlId() const { return id; }
    CWidget* GetWidget() const { return widget; }
    gCCmdTarget* GetOwner() const { return owner; }
    int32_t GetState() const { return state; }

    // Sends message to the owner as a command from this control; 0 without an owner.
    [[nodiscard]] int32_t SendToOwner(uint32_t message, int64_t value);
    [[nodiscard]] int32_t SendToOwner(uint32_t message, const void* record) { return SendToOwner(message, gMessageValue(record)); }

    // The root of the bound widget's tree when it is a backdrop, else null.
    CBackdrop* GetBackdrop() const;
    // The hover tween of the bound widget (its user object 0), or null.
    CTimeStep* GetTween() const;

    // The synchronous press of the controls: captures the pointer for the widget, runs heartbeat
    // ticks while the button is held, releases the capture and answers whether the pointer ended
    // over the widget; release then receives the pointer in the widget's coordinates.
    enum ePressButton : int32_t { kPrimaryButton = 0, kSecondaryButton = 1 };
    bool TrackPress(ePressButton button, gCPoint* release);
    // The same loop for any widget of a backdrop's tree: answers whether the button went up over it.
    static bool TrackWidgetPress(CWidget* pressed, ePressButton button);

    int32_t kind = kControlButton;
    int32_t id = -1;
    gCCmdTarget* owner = nullptr;
    CWidget* widget = nullptr;
    int32_t state = kPressIdle;

protected:
    // The steps of a press on the widget: the widget handles the event; pressMessage (0: none) goes
    // to the owner with the press point, and an answer of 2 ends the press there; otherwise the press
    // is tracked. Answers whether the button went up over the widget (release: where).
    bool RunPress(uint32_t pressMessage, const gCPoint* local, ePressButton button, CWidget** handledBy,
                  gCPoint* release);
    // RunPress, then releaseMessage to the owner with the release point when the button went up
    // over the widget: 0 or the owner's answer.
    int32_t ClickPress(uint32_t pressMessage, uint32_t releaseMessage, ePressButton button, CWidget** handledBy,
                       const gCPoint* local);
    // The hover logic of the idle state: turns the tween toward hover while the pointer is over the
    // widget (when hoverEnabled) and back toward rest when it is not. Answers +1 when it turned toward
    // hover, -1 toward rest, 0 when nothing changed.
    int32_t FollowPointer(CTimeStep* tween, float hover, float rest, bool hoverEnabled);
    // The tween's value now: its stepped value while it runs, else where it stands.
    static float TweenValue(CTimeStep* tween);
    // The text of the string whose id is the bound widget's id, unless it is missing ("%%...").
    bool WidgetText(gCString* out) const;
};
