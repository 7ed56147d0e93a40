#pragma once
// The layout the dial and the radial selector share: the disc centred 14 pixels down in the control's
// widget behind its other children, its cut-out shadow, the width that fits the name label, and the
// press loop that follows the pointer while the button is held.
#include <cstdint>
#include <functional>

#include "framework/core/gCPoint.h"

class CTimeStep;
class CWidget;
class gCString;

namespace diallayout {

// Sizes the disc, centres it horizontally, shows it and inserts it into parent behind its siblings.
// An insertion error is returned and the disc deleted.
[[nodiscard]] int32_t PlaceDisc(CWidget* parent, CWidget* disc, int32_t side, int32_t top);
// The disc's hover tween (user object 0, not started) and its black cut-out overlay; 24 when either
// cannot be made.
[[nodiscard]] int32_t DressDisc(CWidget* disc);
// Sets the name label's text (when given) and makes the control as wide as the label, at least
// minimum.
void FitToName(CWidget* widget, const gCString* text, int32_t minimum);
// Retargets the tween when its target differs and answers its value now, rounded.
int32_t FollowTween(CTimeStep* tween, float target);
// Captures the pointer for the widget (shared: the widget's capture flag set), calls sample with the
// pointer in screen coordinates after each heartbeat tick while the primary button is held (at least
// once when atLeastOnce), then releases the capture.
void TrackPointer(CWidget* widget, bool shared, bool atLeastOnce, const std::function<void(const gCPoint&)>& sample);

// The up-and-down drag of the read-out and the icon: a press that moves the pointer more than 4
// pixels up or down becomes a drag, after which drag is called with the pixels moved up since then
// at every movement. Answers whether it became a drag (else it was a click).
bool TrackVerticalDrag(CWidget* pressed, const std::function<void(int32_t up)>& drag);

} // namespace diallayout
