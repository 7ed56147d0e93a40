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
// Captures the pointer for the widget while the primary button is held, the heartbeat ticking, then
// releases the capture: for a press that only waits for its release.
void HoldUntilReleased(CWidget* widget);

// Follows the pointer from the press (start, on the screen) while the primary button is held, with
// the capture for the widget (shared: the widget's capture flag set): sample gets each new position on
// the screen, the queued moves and where the button came up among them. With atLeastOnce one round
// runs though the button is up already, and a round in which the pointer stayed samples it again.
void FollowPointer(CWidget* widget, gCPoint start, bool shared, bool atLeastOnce,
                   const std::function<void(const gCPoint&)>& sample);

// The up-and-down drag of the read-out and the icon, from the press (local: its point in pressed,
// null: the pointer now): a press whose way goes more than 4 pixels up or down from it becomes a drag,
// after which drag is called at every movement with the pixels moved up since the way left those 4
// pixels. Answers whether it became a drag (else it was a click).
bool TrackVerticalDrag(CWidget* pressed, const gCPoint* local, const std::function<void(int32_t up)>& drag);

} // namespace diallayout
