#pragma once
// The records of the stencil messages (framework/core/gMessages.h): kMsgStencilAdded,
// kMsgStencilMode, kMsgStencilOption1..3 (kMsgStencilRotation's is CFrisketWidget::RotationRecord),
// and the messages only the stencils and their manager send.
#include <cstdint>

// User-interface target, command posted by a stencil that asks for its own removal (its menu's delete,
// an Alt+Shift right drag): the stencil manager removes the stencil with that serial as 0xFF00107C
// does, after the handler that asked has returned. Value: the serial. Answer: 0 or a result code.
constexpr uint32_t kMsgRemoveStencilLater = 0xFF0010A8;
// Document target, command from a stencil's menu: one of its three options toggled. Value:
// StencilOptionRecord* {stencil, new state}. Answer: 0.
constexpr uint32_t kMsgStencilOption1 = 0xFF001080;
constexpr uint32_t kMsgStencilOption2 = 0xFF001081;
constexpr uint32_t kMsgStencilOption3 = 0xFF001082;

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
