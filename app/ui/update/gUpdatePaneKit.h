#pragma once
// What the update pane and the download pane share: their texts, the framing pictures, the areas of
// their shade effects and the press that counts only when released over the pressed widget.
#include <cstdint>
#include <functional>

#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"

class CWidget;
class CWidgetEffectBase;

namespace updatepane {

// Part part of the application's text id (ids above 2^31 are the program's texts); empty without an
// application.
gCString Text(int64_t id, int32_t part = 0);

// Draws image resource imageId into the image widget's own image, nine-sliced (threeSlice false) or
// three-sliced along its height, tiled. 0, 24 when the widget has no image or the image is missing,
// or the drawing's code.
[[nodiscard]] int32_t DrawFrame(CWidget* widget, int32_t imageId, bool threeSlice = false);

// Lets the effect draw only inside area (owner-local) of an owner of width x height: the rest of the
// owner is hidden from it. An empty area hides it everywhere.
void DrawOnlyIn(CWidgetEffectBase* effect, const gCRect& area, int32_t width, int32_t height);

// Holds widget on the backdrop's capture stack (shared: the whole tree keeps its heartbeats) and runs
// heartbeat ticks while the primary button is held. abandon (may be empty) is asked after each tick;
// true ends the press at once. Answers whether the press counts: not abandoned and released over the
// widget.
bool TrackPress(CWidget* widget, bool shared, const std::function<bool()>& abandon);

} // namespace updatepane
