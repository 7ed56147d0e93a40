#pragma once
// Everything that moves by the clock (tweens, time tracks) is listed here while it exists, so that the
// message loop can tell whether any animation still needs heartbeat ticks and let the heartbeat sleep
// while none does. The list belongs to the UI thread; a mutex keeps objects made elsewhere safe.
#include <cstdint>

class gCAnimated {
public:
    // Whether the animation still changes at the millisecond tick now (gGetMilliseconds), or has just
    // reached its end and its owner has yet to see that on a tick.
    [[nodiscard]] virtual bool IsMoving(uint32_t now) const = 0;

    // Whether any listed animation is moving.
    [[nodiscard]] static bool AnyMoving(uint32_t now);

    // Ticks an animation is given after its last change, for its owner to see the end.
    static constexpr uint32_t kEndGraceMs = 250;

protected:
    gCAnimated();
    gCAnimated(const gCAnimated&);
    gCAnimated& operator=(const gCAnimated&) { return *this; }
    virtual ~gCAnimated();

private:
    gCAnimated* prev_ = nullptr;
    gCAnimated* next_ = nullptr;
};
