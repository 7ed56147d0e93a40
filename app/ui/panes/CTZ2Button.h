#pragma once
// CTZ2Button: the push button. Its widget comes from the pane's resource; a widget that is not fully
// opaque there fades between its own (rest) opacity and the hover opacity as the pointer passes.
#include <cstdint>

#include "app/ui/panes/CTZ2Control.h"

class CTZ2Button : public CTZ2Control {
public:
    CTZ2Button() { kind = kControlButton; }

    [[nodiscard]] int32_t Setup(const void* setup) override;
    int32_t ResetState() override;
    int32_t AnimatePress(int32_t highlight, int32_t apply, int32_t flush) override;
    int32_t ClearPress() override;
    int32_t SetEnabled(int32_t enabled, int32_t apply, int32_t flush) override;
    int32_t IsEnabled() const override;

    // The widget's callbacks (user value: the button).
    static int32_t OnLeftPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
    static int32_t OnRightPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
    static int32_t OnHeartbeat(int64_t user, CWidget* w);

    float restOpacity = 255.0f;
    float hoverOpacity = 240.0f;
    float stepInterval = 1.0f; // milliseconds per opacity step
    int32_t hoverEnabled = 1;

private:
    void ApplyOpacity(float value, int32_t flush);
};
