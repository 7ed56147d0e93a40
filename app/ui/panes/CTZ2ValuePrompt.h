#pragma once
// CTZ2ValuePrompt: what the dial needs of the text prompt through which a value is typed. The
// program's string prompt implements it; the prompt sends the confirmed text back to the asker as
// kMsgPromptTextEntered.
#include <cstdint>

#include "app/ui/panes/CStringPromptSetup.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"

class CTZ2ValuePrompt {
public:
    virtual ~CTZ2ValuePrompt() = default;
    // Shows the prompt (animated) with the set-up; the answer goes to asker. 0 or a result code.
    [[nodiscard]] virtual int32_t ShowPrompt(const CStringPromptSetup& setup, gCCmdTarget* asker) = 0;
};
