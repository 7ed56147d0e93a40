#pragma once
// CTZ2FreeButton: a labelled button whose two looks (normal and highlighted) are built at run time at
// the widget's size from two image resources drawn three-sliced; the pointer cross-fades between
// them. The widget is an image widget; its child 4123 is the label.
#include <cstdint>

#include "app/ui/panes/CTZ2Control.h"

class CImWidget;
class CTxWidget;
class gCString;

// The set-up record of a free button: the image resources of its two looks.
struct CTZ2FreeButtonImages {
    int32_t normalImageId = 4121;
    int32_t highlightImageId = 4122;
};

class CTZ2FreeButton : public CTZ2Control {
public:
    CTZ2FreeButton() { kind = kControlFreeButton; }

    // setup: null, or a CTZ2FreeButtonImages.
    [[nodiscard]] int32_t Setup(const void* setup) override;
    [[nodiscard]] int32_t BuildImages(int32_t flush) override;
    int32_t ResetState() override;
    [[nodiscard]] int32_t Relayout(int32_t flush) override { return BuildImages(flush); }
    int32_t AnimatePress(int32_t highlight, int32_t apply, int32_t flush) override;
    int32_t ClearPress() override;
    int32_t SetEnabled(int32_t enabled, int32_t apply, int32_t flush) override;
    int32_t IsEnabled() const override;

    // Sets the label's text and widens the button to it: 6 without a widget, 22 without the label
    // child, else 0 or the error of setting the text or rebuilding the looks.
    [[nodiscard]] int32_t SetLabel(const gCString& text, int32_t flush);
    // Rebuilds the looks (flush passed on).
    [[nodiscard]] int32_t Refresh(int32_t flush) { return BuildImages(flush); }

    static int32_t OnLeftPress(int64_t user, CWidget* w, CWidget** handledBy, const gCPoint* local);
    static int32_t OnHeartbeat(int64_t user, CWidget* w);

    float restBlend = 0.0f;
    float hoverBlend = 1.0f;
    float stepInterval = 25.0f; // milliseconds per blend step
    int32_t normalImageId = 4121;
    int32_t highlightImageId = 4122;

private:
    CImWidget* ImageWidget() const;
    CTxWidget* Label() const;
    // The button becomes as wide as its label + 20 when it is narrower; true when the width changed.
    bool WidenToLabel(CTxWidget* label);
    // Shows the blend between the two looks when it differs from the one shown (user value 7 keeps
    // the fraction x 65000).
    void ApplyBlend(float fraction, int32_t flush);
};
