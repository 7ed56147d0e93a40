#pragma once
// CTZ2DiscControl: what the dial and the radial selector share as controls: no press look of their
// own, and enabling that only switches the widget's active flag.
#include <cstdint>

#include "app/ui/panes/CTZ2Control.h"

class CTZ2DiscControl : public CTZ2Control {
public:
    CTZ2DiscControl() = default;
    ~CTZ2DiscControl() override = default;

    int32_t ResetState() override { return 0; }
    // Sets the widget's active flag when it changes; flushes when asked.
    int32_t SetEnabled(int32_t enabled, int32_t apply, int32_t flush) override;
    // The widget's active flag; 0 without a widget.
    int32_t IsEnabled() const override;
};
