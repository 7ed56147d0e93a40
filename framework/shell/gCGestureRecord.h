#pragma once
// A touch gesture as the window hands it to the widget tree: scale, rotation (turns) and pan,
// accumulated since the gesture began. The tree passes it through unread.
#include "framework/core/gCPoint.h"

struct gCGestureRecord {
    float scale = 1.0f;
    float rotation = 0.0f;
    float panX = 0.0f;
    float panY = 0.0f;
};

// Phases of a gesture: the begin phase searches the tree for a taker; later phases go to it.
enum eGesturePhase : int32_t { kGestureBegin = 0, kGestureUpdate = 1, kGestureEnd = 2 };
