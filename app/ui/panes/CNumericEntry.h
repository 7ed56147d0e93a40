#pragma once
// CNumericEntry: the modal prompt that sets a number with a dial and OK and Cancel. It reports the
// value to the pane that asked (kMsgNumericEntryValue, value: a float* alive during the call): on OK,
// or on every turn of the dial when asked to report live. Cancel after a live change reports the
// value it started from, so that the asker can undo it. The dial's range and read-out are the
// dial's own; values travel as floats and the set-up record carries them in hundredths.
#include <cstdint>

#include "app/ui/panes/CPromptButtons.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCPoint.h"

class CTZ2RadialControl;

// What a requester hands the numeric entry for one Show call; built on the requester's stack.
class CNumericEntrySetup : public gCBaseObject {
public:
    CNumericEntrySetup() = default;
    CNumericEntrySetup(int32_t captionTextId, gCPoint at, int32_t hundredths, int32_t reportLive)
        : textId(captionTextId), position(at), value(hundredths), live(reportLive)
    {
    }

    int32_t textId = -1;      // the dial's caption; -1 = none
    gCPoint position{-1, -1}; // the prompt root's place in the backdrop; -1 in either = leave it
    int32_t value = 0;        // hundredths
    int32_t live = 0;         // 1 = report every change
};

class CNumericEntry : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 105000;
    static constexpr int32_t kOkId = 105010;
    static constexpr int32_t kCancelId = 105011;
    static constexpr int32_t kDialId = 105020;
    // The dial's name text until a Show gives the caption.
    static constexpr int32_t kDialNameTextId = 100753;
    static constexpr int32_t kMinWidth = 70;

    CNumericEntry();
    ~CNumericEntry() override;

    [[nodiscard]] int32_t OnCreate() override;
    // The dial's live changes; answers 0 to every message.
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // param: the CNumericEntrySetup (null: 6).
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHiding(int64_t param) override;

    // Every key that reaches the root stops there; Enter confirms and Escape cancels, fading out.
    static int32_t OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);

    CTZ2RadialControl* dial = nullptr; // owned
    int32_t live = 0;
    int32_t startValue = 0; // hundredths, as given at Show
    CPromptButtons buttons{this, 80.0f, kGlowOnRoot};

private:
    float DialValue() const;
    void Report(float value);

    // What the dial took of the start value (the dial keeps to its range): Cancel without a change
    // finds the dial there.
    float shownValue = 0.0f;
};
