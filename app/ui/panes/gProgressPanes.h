#pragma once
// What the panes that follow progress reports share: showing for reports of one mode with the
// report's title, the standard title for an untitled report, and the frozen picture of the window
// that lies behind such a pane while the operation blocks the message loop.
#include <cstdint>

#include "framework/core/gCString.h"

class CBackdrop;
class CStaticWidget;
class CTZ2Pane;

// Shows pane, without a fade, for the report of a begin notice (a gCProgress*) when its mode is mode;
// the pane gets a gCString* of the report's title as its showing parameter.
void gShowForProgress(CTZ2Pane& pane, int64_t report, int32_t mode);

// The title a showing parameter (a gCString*, or null) carries; the standard title when it is empty.
gCString gProgressPaneTitle(int64_t param);

// Lays a picture of the whole window at the front of backdrop; null when there is none.
CStaticWidget* gTakeWindowSnapshot(CBackdrop* backdrop);
// Takes the picture out of its tree, frees it and clears the pointer.
void gDropWindowSnapshot(CStaticWidget*& snapshot);
