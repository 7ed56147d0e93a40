#pragma once
// The records of the stencil messages (framework/core/gMessages.h): kMsgStencilAdded,
// kMsgStencilMode, kMsgStencilOption1..3 (kMsgStencilRotation's is CFrisketWidget::RotationRecord).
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

struct StencilOptionRecord {
    CFrisketWidget* stencil = nullptr;
    int32_t value = 0;
};
