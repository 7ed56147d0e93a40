#pragma once
// CTZ2ValuePrompt: what the dial needs of the text prompt through which a value is typed. The
// program's string prompt implements it; the prompt sends the confirmed text back to the asker as
// kMsgPromptTextEntered.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"
#include "framework/core/gMessages.h"

// The prompt's set-up: the caption (text, or the string captionTextId when the text is empty, -1 for
// none), the place of the prompt in root coordinates ((-1, -1) leaves it where it is), the text to
// edit, and whether the field takes whole numbers only.
struct CTZ2PromptSetup {
    int32_t captionTextId = -1;
    gCPoint position{-1, -1};
    gCString text;
    int32_t numeric = 0;
    gCString caption;
};

class CTZ2ValuePrompt {
public:
    virtual ~CTZ2ValuePrompt() = default;
    // Shows the prompt (animated) with the set-up; the answer goes to asker. 0 or a result code.
    [[nodiscard]] virtual int32_t ShowPrompt(const CTZ2PromptSetup& setup, gCCmdTarget* asker) = 0;
};
