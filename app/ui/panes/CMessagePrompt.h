#pragma once
// CMessagePrompt: the program's own message box inside the main window, in the string prompt's look:
// a title over the message and the buttons the question needs (OK; OK and Cancel; Yes and No; Yes,
// No and Cancel). It is modal while up. Enter gives the default answer (OK or Yes), Escape the safe
// one, the answer that changes nothing (OK for a notice, Cancel where there is one, else No). The
// answer is kept in `answer` for whoever waits for it; nothing is sent.
#include <cstdint>

#include "app/ui/panes/CPromptButtons.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCString.h"

class CMessagePrompt : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 101100;
    static constexpr int32_t kTitleId = 101105;
    static constexpr int32_t kTextId = 101106;
    static constexpr int32_t kOkId = 101115;
    static constexpr int32_t kCancelId = 101116;
    static constexpr int32_t kYesId = 101117;
    static constexpr int32_t kNoId = 101118;

    // The prompt's sizes, as the string prompt's: narrowest (two buttons; three need more) and
    // widest, the margin around the texts, the gap above the buttons and the buttons' own.
    static constexpr int32_t kMinWidth = 240;
    static constexpr int32_t kMaxWidth = 400;
    static constexpr int32_t kMargin = 20;
    static constexpr int32_t kButtonGap = 14;
    static constexpr int32_t kButtonWidth = 80;
    static constexpr int32_t kButtonHeight = 24;

    // What one Show asks; Show's param points to it (built on the asker's stack).
    struct CQuestion {
        gCString caption;
        gCString text;
        uint32_t style = 0; // a platform::MessageBoxes style
    };

    CMessagePrompt();

    [[nodiscard]] int32_t OnCreate() override;
    // param: the CQuestion (null: 6).
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    // param: the button answered; anything else closes with the safe answer.
    [[nodiscard]] int32_t OnHiding(int64_t param) override;

    // The root's key handler; the user value is the prompt.
    static int32_t OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);

    // The answers of a style (platform::MessageBoxes answers): Enter's and Escape's.
    static int32_t DefaultAnswer(uint32_t style);
    static int32_t SafeAnswer(uint32_t style);

    // The answer of the last question (a platform::MessageBoxes answer); 0 while it is open.
    int32_t answer = 0;
    uint32_t style = 0;
    CPromptButtons buttons{this, 80.0f, kGlowOnRoot};

private:
    // The button ids of a style, the default one last (right-most).
    static int32_t ButtonsOf(uint32_t style, int32_t (&ids)[3]);
    // Sizes the root to the texts and lays out the buttons the style shows.
    [[nodiscard]] int32_t Arrange(CWidget* title, CWidget* text);
};
