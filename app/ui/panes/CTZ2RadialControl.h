#pragma once
// CTZ2RadialControl: the dial, the value control of the tool and tracing panels. A disc drawn at run
// time (CTZ2PieWidget), a read-out under it and a name label. The value (0..1, or -1..1 when signed)
// is set by dragging around the disc, by dragging the read-out up and down, or by clicking the
// read-out and typing a percentage.
#include <cstdint>

#include "app/ui/panes/CTZ2DiscControl.h"
#include "framework/core/gTextIds.h"

class CTZ2PieWidget;
class CTZ2ValuePrompt;

// Child widgets of the dial's (and the radial selector's) sub-tree.
constexpr int32_t kDialPressAreaId = 4141; // under the read-out; takes presses
constexpr int32_t kDialNameId = 4143;      // the name label
constexpr int32_t kDialReadoutId = 4144;   // the value read-out

// The set-up record of the dial and the radial selector. The dial reads the name; the selector reads
// the last three.
struct CTZ2DialSetup {
    int32_t nameTextId = 0;
    int32_t second = 0; // not read by these controls
    int32_t third = 0;  // not read by these controls
    int32_t segmentCount = 5;
    int32_t menuId = 0;
    int32_t iconListId = 0;
};

class CTZ2RadialControl : public CTZ2DiscControl {
public:
    static constexpr int32_t kDiscSide = 50;
    static constexpr int32_t kDiscTop = 14;
    static constexpr int32_t kMinimumWidth = 54;

    CTZ2RadialControl() { kind = kControlDial; }
    ~CTZ2RadialControl() override = default;

    // Setup: a CTZ2DialSetup or null. 24 when the disc or its effect cannot be made.
    [[nodiscard]] int32_t Setup(const void* setup) override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
    // Range -1..1 when signed, else 0..1 with the value made positive. Nothing without a disc.
    virtual void SetSigned(bool isSigned, int32_t flush);

    // The name label's text; the dial is 54 wide unless the label is wider than 54.
    int32_t SetLabel(const gCString& text, int32_t flush);
    // The read-out: the value as a whole percentage and the unit sign.
    void UpdateValueText(float value, int32_t flush);
    // Where a click on the read-out asks for a typed value; not owned.
    void SetPrompt(CTZ2ValuePrompt* valuePrompt) { prompt = valuePrompt; }

    CTZ2PieWidget* pie = nullptr;
    int32_t liveUpdates = 1;
    int32_t nameTextId = 0;
    int32_t signedRange = 0;

private:
    static int32_t OnPieDrag(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
    static int32_t OnPieHeartbeat(int64_t user, CWidget* w);
    static int32_t OnValueTextPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);

    // The turn and the read-out's drag, from the press (local: its point in the pressed widget).
    void DragAround(const gCPoint* local);
    void DragReadout(CWidget* pressed, const gCPoint* local);
    void AskForValue(CWidget* pressed);
    // Sends the disc's value to the owner as changed.
    void ReportValue();

    CTZ2ValuePrompt* prompt = nullptr;
};
