#pragma once
// The records of the stencil messages (framework/core/gMessages.h): kMsgStencilAdded,
// kMsgStencilMode and kMsgStencilRotation.
#include <cstdint>

class CFrisketWidget;

struct StencilAddedNotice {
    int32_t index = 0;
    CFrisketWidget* stencil = nullptr;
};

struct StencilModeRecord {
    CFrisketWidget* stencil = nullptr; // null: every stencil
    int32_t mode = 0;
};

struct StencilRotationRecord {
    CFrisketWidget* stencil = nullptr;
    float turns = 0.0f;
};
