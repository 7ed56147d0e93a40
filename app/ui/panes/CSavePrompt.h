#pragma once
// CSavePrompt: the modal question before an action that would throw away unsaved changes: save
// first (Yes), discard (No) or give the action up (Cancel). Its texts and layout come from its
// resource; some languages get other font sizes and text places. The answer goes to the
// user-interface target as kMsgSaveAnswerSave, kMsgSaveAnswerDiscard or kMsgSaveAnswerCancel with the
// value the prompt was shown with.
#include <cstdint>

#include "app/ui/panes/CPromptButtons.h"
#include "app/ui/panes/CTZ2Pane.h"

class CSavePrompt : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 1000;
    static constexpr int32_t kFirstLineId = 1005;
    static constexpr int32_t kSecondLineId = 1007;
    static constexpr int32_t kYesId = 1031;
    static constexpr int32_t kNoId = 1032;
    static constexpr int32_t kCancelId = 1033;

    CSavePrompt();

    [[nodiscard]] int32_t OnCreate() override;
    // param: the value handed back with the answer (its low 32 bits).
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    // param: the button answered (1031 to 1033); anything else closes without an answer.
    [[nodiscard]] int32_t OnHiding(int64_t param) override;

    // The root's key handler; the user value is the prompt.
    static int32_t OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);

    // Whether the prompt asks its question: from the start of its showing (its fade-in too) until
    // it closes.
    bool IsAsking() const { return asking || IsShown(); }

    int32_t contextValue = -1;
    int32_t asking = 0;
    CPromptButtons buttons{this, 50.0f, kGlowOnRoot};

private:
    // Font sizes and places of the question lines and the captions for the interface language.
    void AdjustForLanguage();
};
