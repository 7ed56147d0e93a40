#pragma once
// What the tool controls and the toolbox share as side panes: the press on the tab (the pane nudges,
// the backdrop captures the tab, and once the pointer has moved more than 4 pixels along the pane's
// free axis the pane follows it along that axis, kept within limits, until the button goes up), and
// the root's picture made ready to be drawn anew.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"

class CImageBase;
class CTZ2Control;
class CImWidget;
class CTZ2Pane;
class CWidget;

enum class ePaneDragAxis : int32_t { kHorizontal = 0, kVertical = 1 };

// How the limits hold while the pane moves toward larger coordinates: the upper limit alone, or
// the upper limit and then the lower one (the lower wins when they cross).
enum class ePaneDragClamp : int32_t { kUpperOnly = 0, kUpperThenLower = 1 };

struct CPaneDragLimits {
    int32_t low = 0;
    int32_t high = 0;
    ePaneDragClamp growing = ePaneDragClamp::kUpperOnly;
};

// Runs the press loop on tab for pane, from where the press went down on the tab (local, in the tab;
// null: the pointer now) to where the button came up; answers whether the press became a drag. The
// capture is released before it returns; the caller ends a press that did not drag.
bool gTrackPaneTabDrag(CTZ2Pane* pane, CWidget* tab, ePaneDragAxis axis, const CPaneDragLimits& limits,
                       const gCPoint* local);

// The picture of an image-widget root, at the root's size, uncompressed and cleared to transparent;
// null with *code set (22 no image-widget root, 24 no picture) when there is none.
CImageBase* gClearedRootImage(CWidget* root, CImWidget** target, int32_t* code);

// The pane base's settings of a side pane: resource and tab, an image-widget root that is not
// modal, the expanded and collapsed places; controls grow as needed.
void gSetUpSidePane(CTZ2Pane* pane, int32_t resourceId, int32_t tabId, const float expanded[2],
                    const float collapsed[2], gCArray<CTZ2Control*>* controls);
// Deletes every control and empties the array; the widgets stay with their tree.
void gDeleteControls(gCArray<CTZ2Control*>* controls);
