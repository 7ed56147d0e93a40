#pragma once
// CStringPrompt: the modal prompt that asks for one line of text (a layer's new name, a preset's
// name, a number typed for a dial). It shows a label, a text field and OK and Cancel, takes the size
// its label needs, and sends the entered text to the asker when the user confirms (kMsgPromptTextEntered,
// value: the gCString, alive during the call). Cancel sends nothing.
#include <cstdint>

#include "app/ui/panes/CPromptButtons.h"
#include "app/ui/panes/CStringPromptSetup.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2ValuePrompt.h"

class CTZ2TextEdit;
class CTxEdWidget;

class CStringPrompt : public CTZ2Pane, public CTZ2ValuePrompt {
public:
    using CStringPromptSetup = ::CStringPromptSetup;

    static constexpr int32_t kResourceId = 101000;
    static constexpr int32_t kLabelId = 101005;
    static constexpr int32_t kFieldId = 101006;
    static constexpr int32_t kOkId = 101015;
    static constexpr int32_t kCancelId = 101016;
    static constexpr int32_t kOkCaptionId = 100517;
    static constexpr int32_t kCancelCaptionId = 100518;

    // The prompt's sizes: its narrowest and most it may take, the margin around the label and field,
    // its height for one line, and what a wrapped label adds below itself.
    static constexpr int32_t kMinWidth = 240;
    static constexpr int32_t kMaxWidth = 400;
    static constexpr int32_t kMargin = 20;
    static constexpr int32_t kHeight = 96;
    static constexpr int32_t kBelowLabel = 76;

    CStringPrompt();
    ~CStringPrompt() override;

    [[nodiscard]] int32_t OnCreate() override;
    // param: the CStringPromptSetup (null: 6).
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnShown() override;
    [[nodiscard]] int32_t OnHiding(int64_t param) override;

    // The dial's typed value: an animated Show with the set-up, answering asker.
    [[nodiscard]] int32_t ShowPrompt(const CStringPromptSetup& setup, gCCmdTarget* asker) override;

    // Key handlers of the root and of the entry; the user value is the prompt.
    static int32_t OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
    static int32_t OnEntryKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);

    CTZ2TextEdit* field = nullptr; // owned
    CPromptButtons buttons{this, 80.0f, kGlowOnButtonParent};

private:
    CTxEdWidget* Entry() const;
    // Enter confirms, Escape cancels (both fading out); answers whether the key was one of them.
    bool CloseByKey(int32_t key, int32_t* result);
    // The label's text for the set-up: its own text, else the text of its id (empty when missing).
    static gCString LabelText(const CStringPromptSetup& setup);
    // Sizes the root and the label to the label's text.
    [[nodiscard]] int32_t FitToLabel(CWidget* label);
};
