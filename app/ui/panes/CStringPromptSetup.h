#pragma once
// What a requester hands the string prompt for one Show call: the label (a text, or a text id when
// the text is empty; -1 for none), where to put the prompt, the text to edit, and whether the field
// takes whole numbers only. Built on the requester's stack; the prompt does not keep it.
#include <cstdint>
#include <utility>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"

class CStringPromptSetup : public gCBaseObject {
public:
    CStringPromptSetup() = default;
    CStringPromptSetup(int32_t labelTextId, gCPoint at, gCString initial, int32_t wholeNumbersOnly, gCString label)
        : textId(labelTextId), position(at), initialText(std::move(initial)), digitsOnly(wholeNumbersOnly),
          labelText(std::move(label))
    {
    }

    int32_t textId = -1;       // label text id; -1 = none
    gCPoint position{-1, -1};  // the prompt root's place in the backdrop; -1 in either = leave it
    gCString initialText;      // placed in the field
    int32_t digitsOnly = 0;    // non-zero: whole numbers only
    gCString labelText;        // used instead of textId when not empty
};
